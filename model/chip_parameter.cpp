// Model chips and the parameters that variables drive.
#include "model/chip_parameter.h"

#include "model/model_chips.h"
#include "model/model_tables.h"
#include "physics/chip.h"

ParameterRef ChipParameterRef(int chip, ChipParameter parameter) {
  // Slot -1 marks a chip parameter; the chip index is narrowed to 16 bits.
  return {static_cast<std::int16_t>(chip), -1, parameter};
}

ParameterRef JointParameterRef(int parentChip, int slot, ChipParameter parameter) {
  return {static_cast<std::int16_t>(parentChip), static_cast<std::int8_t>(slot), parameter};
}

float* ResolveParameter(ModelTables& tables, const ParameterRef& ref) {
  // The index must lie below chipCount and name a chip that is there; otherwise nullptr, never an
  // address past the table.
  if (ref.chip < 0 || ref.chip >= tables.chipCount || tables.chips[ref.chip] == nullptr) return nullptr;
  Chip& chip = *tables.chips[ref.chip];
  if (IsJointParameter(ref.parameter)) {
    // The slot must be one of the parent's childCount joints.
    if (ref.slot < 0 || ref.slot >= chip.childCount) return nullptr;
    JointSlot& joint = chip.joints[ref.slot];
    switch (ref.parameter) {
      case ChipParameter::Angle: return &joint.angle;
      case ChipParameter::Spring: return &joint.spring;
      case ChipParameter::Damper: return &joint.damper;
      // Brake is the only joint parameter left here, since IsJointParameter takes Angle through
      // Brake.
      default: return &joint.brake;
    }
  }
  switch (ref.parameter) {
    case ChipParameter::Power: return &chip.power;
    case ChipParameter::Color: return &chip.color;
    case ChipParameter::Effect: return &chip.effect;
    case ChipParameter::User1: return &chip.user1;
    // Joint parameters were answered above; a value outside the enum gives nullptr.
    default: return nullptr;
  }
}
