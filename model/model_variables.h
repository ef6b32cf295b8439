// The model's named variables and its 17 keys: the two tables that the model reader fills, that keys and
// scripts write, and whose values are pushed into the chip parameters bound to them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "model/chip_parameter.h"

inline constexpr int kMaxVariables = 256;
inline constexpr int kMaxKeys = 17;
inline constexpr int kMaxKeyEntries = 256;
// A variable keeps at most 255 bindings: the 256th slot takes every later one and is never pushed.
inline constexpr int kMaxBindings = 256;
inline constexpr int kMaxVariableName = 255;
// The largest finite 32-bit float: a variable without MAX.
inline constexpr float kNoMaximum = 3.4028235e38f;

struct ModelVariable {
  std::uint8_t changed;  // written by a key, a script or a reset this frame; 0 lets the value drift
  std::array<char, kMaxVariableName + 1> name;  // NUL-terminated, upper case as the reader made it
  float minimum;
  float maximum;
  float defaultValue;  // restored by resets; untouched values drift toward it
  float value;
  float step;        // drift per frame toward defaultValue (absolute value used; 0: no drift)
  float startValue;  // value when the current recording started
  std::array<ParameterRef, kMaxBindings> bindings;
  std::array<std::uint8_t, kMaxBindings> negated;  // 1: that parameter receives -value
  std::int32_t display;   // non-zero: listed on the HUD
  std::int32_t chipName;  // 1: made by a chip's NAME (defaultValue is the chip's index); not written out
  std::int32_t bindingCount;

  std::string_view Name() const { return name.data(); }
  // Stores at most 255 bytes of the text.
  void SetName(std::string_view text);
};

struct KeyBinding {
  std::array<std::int32_t, kMaxKeyEntries> variableIndex;  // -1: the file named no variable
  std::array<float, kMaxKeyEntries> step;                   // added per frame while the key is down
  std::uint8_t down;      // model view (the replayed state during playback)
  std::uint8_t pressed;   // model view; 1 in every held frame while locked
  std::uint8_t released;  // model view; never 1 while locked
  std::int32_t entryCount;
  std::int32_t locked;  // set by the scenario script; survives model builds
  std::uint8_t systemDown;  // system view: the live key, whatever the lock or playback
  std::uint8_t systemPressed;
  std::uint8_t systemReleased;
};

extern std::array<ModelVariable, kMaxVariables> g_Variables;
extern int g_VariableCount;
extern std::array<KeyBinding, kMaxKeys> g_Keys;

// Index of the first variable in use whose name is exactly this text (case-sensitive), or -1.
int FindVariable(std::string_view name);

// A value clamped to the variable's range: above maximum gives maximum, then below minimum gives minimum
// (so minimum wins when the range is inverted); NaN passes unchanged.
float ClampToRange(const ModelVariable& variable, float value);

// Writes value (or -value where negated) into every bound parameter of one variable; never clamps.
void PushVariable(const ModelVariable& variable);

// Pushes every record of the table, in index order.
void ApplyVariables();

// g_StartTick := g_Ticks; startValue := value for every variable in use.
void SnapshotVariables();

// Every variable in use: value := its default clamped to its range, changed := 1, pushed.
void ResetVariablesToDefaults();

// Appends a binding to a variable (the model reader's only); see kMaxBindings for the 256th.
void BindVariable(int variable, ParameterRef parameter, bool negated);
