// The model's tables and counters: the chip table, the variables and keys, the script text the reader
// kept, and the tick and break-grace counters. The reader fills them, keys, scripts and the frame update
// change them. The operations on them sit beside their concern: the chip table's bound in
// model_chips.h, the variables and keys in model_variables.h, the reader in model_reader.h, the resets
// and the break grace in model_reset.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/chip_parameter.h"

struct Chip;

inline constexpr int kChipTableSize = 512;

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

inline constexpr int kModelScriptKindScript = 0;  // a SCRIPT block
inline constexpr int kModelScriptKindLua = 1;     // a LUA block

struct ModelTables {
  std::array<Chip*, kChipTableSize> chips{};  // the world's chips in creation order
  int chipCount = 0;
  std::array<ModelVariable, kMaxVariables> variables{};
  int variableCount = 0;
  std::array<KeyBinding, kMaxKeys> keys{};
  std::string scriptText;  // the model's script, empty when it has none; made anew by every build
  int scriptKind = kModelScriptKindScript;  // set only by a build whose file has a script block
  int line = 0;  // line at which the last read stopped (0 when the file did not open); errors quote it
  // The model tick counter: the frame update advances it, scripts read and set it, resets clear it.
  int ticks = 0;
  int startTick = 0;  // ticks when the current recording started
  // The system tick counter: the frame update advances it with ticks, but nothing ever resets it. The
  // scenario reads it (_STICKS) to time what a model reset must not restart.
  int systemTicks = 0;
  int breakGraceFrames = 0;

  // Back to how the program starts: no chips, variables, keys or script, the counters 0. The chips
  // themselves belong to the world, which frees them.
  void Reset();
};

extern ModelTables g_ModelTables;
