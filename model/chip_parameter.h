// A chip parameter that a model variable can drive, named by indices rather than by address, so that a
// binding never outlives or points past the chips it names. Joint parameters name the parent chip and
// its joint slot: the slot keeps its place when the child breaks off.
#pragma once

#include <cstdint>

enum class ChipParameter : std::uint8_t { Angle, Spring, Damper, Brake, Power, Color, Effect, User1 };

struct ParameterRef {
  std::int16_t chip = -1;  // chip index; for a joint parameter, the parent's
  std::int8_t slot = -1;   // joint slot of the parent; -1 for a chip parameter
  ChipParameter parameter = ChipParameter::Power;

  friend bool operator==(const ParameterRef&, const ParameterRef&) = default;
};

struct Chip;
struct ModelTables;

constexpr bool IsJointParameter(ChipParameter p) { return p <= ChipParameter::Brake; }

// The parameter of the chip itself (POWER, COLOR, EFFECT, USER1).
ParameterRef ChipParameterRef(int chip, ChipParameter parameter);
// The parameter of the joint in the parent's slot (ANGLE, SPRING, DAMPER, BRAKE).
ParameterRef JointParameterRef(int parentChip, int slot, ChipParameter parameter);

// The float behind a reference among the chips of `tables`, or nullptr when the chip or slot is not
// there.
float* ResolveParameter(ModelTables& tables, const ParameterRef& ref);
