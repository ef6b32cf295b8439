// Writing the model back as text. Numbers are plain decimals that read back as exactly the same float.
// A chip that broke off is written under the parent it was built on, so that a saved model loads whole.
#include "model/model_writer.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>

#include "model/chip_factory.h"
#include "model/file_numbers.h"
#include "model/model_chips.h"
#include "model/model_variables.h"
#include "base/file_replace.h"
#include "base/float_to_int.h"

namespace {

// The joint slot a chip was built on: its own slot while attached, else the slot of the chip that
// still keeps it as its detached child; nullptr for a chip that was never joined.
const JointSlot* BuildSlot(const Chip& chip, const Chip** parent) {
  // An attached chip names its parent and slot directly; a detached chip costs a scan of every
  // joint of the whole chip table.
  if (chip.ownSlot != nullptr && chip.parent != nullptr) {
    *parent = chip.parent;
    return chip.ownSlot;
  }
  for (int i = 0; i < g_ModelTables.chipCount; ++i) {
    const Chip* candidate = g_ModelTables.chips[i];
    if (candidate == nullptr) continue;
    for (int k = 0; k < candidate->childCount; ++k) {
      const JointSlot& slot = candidate->joints[k];
      // A slot that now holds another child does not match a chip it once held: detachedChild
      // counts only while child is empty.
      if (slot.child == &chip || (slot.child == nullptr && slot.detachedChild == &chip)) {
        *parent = candidate;
        return &slot;
      }
    }
  }
  return nullptr;
}

// Prefers the attached child, so a chip that broke off is still written under the slot it came
// from.
const Chip* SlotChild(const JointSlot& slot) { return slot.child != nullptr ? slot.child : slot.detachedChild; }

bool IsWheel(const Chip& chip) { return chip.type == ChipType::kWheel || chip.type == ChipType::kRlw; }

// Builds the text in call order (Line for the header, then Variables, Keys and Body); Finish moves
// the text out, so the writer is spent after it.
class ModelTextWriter {
 public:
  std::string Finish() { return std::move(text_); }
  void Line(const std::string& s) { text_ += s + "\n"; }
  void Variables();
  void Keys();
  void Body();

 private:
  void WriteChip(const Chip& chip, int depth);
  void Attributes(const Chip& chip);
  // One attribute: the bound variable's name, or the number when it differs from a new chip's value.
  void Attribute(const char* name, const ParameterRef& ref, float value, float plain);
  // Called before each written attribute; Attributes clears firstAttribute_ so each chip's list
  // starts without a comma.
  void Separate() {
    if (!firstAttribute_) text_ += ",";
    firstAttribute_ = false;
  }

  std::string text_;
  bool firstAttribute_ = true;
};

void ModelTextWriter::Variables() {
  Line("Val {");
  for (int i = 0; i < g_ModelTables.variableCount; ++i) {
    const ModelVariable& v = g_ModelTables.variables[i];
    // These come from a chip's NAME, which Attributes writes as name= on that chip.
    if (v.chipName) continue;
    std::string line = "\t" + std::string(v.Name()) + "(default=" + FormatFileFloat(v.defaultValue) +
                       ", step=" + FormatFileFloat(v.step);
    // max only below kNoMaximum and min only when non-zero, so a variable with minimum 0 and no
    // MAX writes just default and step.
    if (v.maximum < kNoMaximum) line += ", max=" + FormatFileFloat(v.maximum);
    if (v.minimum != 0.0f) line += ", min=" + FormatFileFloat(v.minimum);
    // Any non-zero display writes no disp.
    line += v.display == 0 ? ", disp=0)" : ")";
    Line(line);
  }
  Line("}");
}

void ModelTextWriter::Keys() {
  Line("Key {");
  for (int k = 0; k < kMaxKeys; ++k) {
    const KeyBinding& key = g_ModelTables.keys[k];
    std::string entries;
    // Entries beyond kMaxKeyEntries are not written even when entryCount is larger.
    for (int e = 0; e < key.entryCount && e < kMaxKeyEntries; ++e) {
      const int index = key.variableIndex[e];
      if (index < 0 || index >= g_ModelTables.variableCount) continue;  // an entry naming no variable has no name to write
      if (!entries.empty()) entries += ", ";
      entries += std::string(g_ModelTables.variables[index].Name()) + "(step=" + FormatFileFloat(key.step[e]) + ")";
    }
    // A key with no writable entries gets no line; otherwise its index, a colon and the
    // comma-separated entries.
    if (!entries.empty()) Line("\t" + std::to_string(k) + ":" + entries);
  }
  Line("}");
}

void ModelTextWriter::Body() {
  Line("Body {");
  for (int i = 0; i < g_ModelTables.chipCount; ++i) {
    const Chip* parent = nullptr;
    // Only chips with no build slot start a tree at depth 1; every other chip is reached through
    // its parent's joints in WriteChip.
    if (g_ModelTables.chips[i] != nullptr && BuildSlot(*g_ModelTables.chips[i], &parent) == nullptr) WriteChip(*g_ModelTables.chips[i], 1);
  }
  Line("}");
}

void ModelTextWriter::Attribute(const char* name, const ParameterRef& ref, float value, float plain) {
  // A bound variable wins over the number even when the value equals plain; its name carries a
  // leading minus for a negated binding.
  const std::string variable = GetBoundVariableName(ref);
  if (!variable.empty()) {
    Separate();
    text_ += std::string(name) + "=" + variable;
  } else if (value != plain) {
    Separate();
    text_ += std::string(name) + "=" + FormatFileFloat(value);
  }
}

void ModelTextWriter::Attributes(const Chip& chip) {
  firstAttribute_ = true;
  const bool wheel = IsWheel(chip);
  // ANGLE, SPRING and DAMPER of a wheel live on its hub's hinge; a chip never joined has none.
  const Chip* jointChip = &chip;
  // For a wheel, angle, spring and damper come from its hub's slot on the hub's parent; a wheel
  // without a hub leaves jointChip nullptr and writes none of them.
  if (wheel) {
    const Chip* hub = nullptr;
    BuildSlot(chip, &hub);
    jointChip = hub;
  }
  const Chip* parent = nullptr;
  const JointSlot* joint = jointChip != nullptr ? BuildSlot(*jointChip, &parent) : nullptr;
  auto jointRef = [&](const Chip* owner, const JointSlot* slot, ChipParameter p) {
    return JointParameterRef(owner->index, slot->slotIndex, p);
  };
  auto chipRef = [&](ChipParameter p) { return ChipParameterRef(chip.index, p); };

  // Attribute order is fixed; values equal to angle 0, power 0, spring 1 and damper 0.5 are left
  // out unless a variable is bound.
  if (joint) Attribute("angle", jointRef(parent, joint, ChipParameter::Angle), joint->angle, 0.0f);
  Attribute("power", chipRef(ChipParameter::Power), chip.power, 0.0f);
  if (wheel) {
    const Chip* hub = nullptr;
    // The brake lives on the hub slot that holds the wheel, hence a second lookup with the wheel
    // itself.
    if (const JointSlot* axle = BuildSlot(chip, &hub))
      Attribute("brake", jointRef(hub, axle, ChipParameter::Brake), axle->brake, 0.0f);
  }
  if (joint) {
    Attribute("spring", jointRef(parent, joint, ChipParameter::Spring), joint->spring, 1.0f);
    Attribute("dumper", jointRef(parent, joint, ChipParameter::Damper), joint->damper, 0.5f);
  }
  const std::string colorVariable = GetBoundVariableName(chipRef(ChipParameter::Color));
  if (!colorVariable.empty()) {
    Separate();
    text_ += "color=" + colorVariable;
  } else if (chip.color != 16777215.0f) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "#%06X", static_cast<unsigned>(FloatToInt<std::int32_t>(chip.color)));
    Separate();
    text_ += std::string("color=") + hex;
  }
  // option and user2 have no variable form: they are written only as numbers, and only when
  // non-zero.
  if (chip.option != 0.0f) {
    Separate();
    text_ += "option=" + FormatFileFloat(chip.option);
  }
  Attribute("effect", chipRef(ChipParameter::Effect), chip.effect, 0.0f);
  if (chip.name[0] != '\0') {
    Separate();
    text_ += std::string("name=") + chip.name;
  }
  // Wheels write neither user1 nor user2.
  if (!wheel) {
    Attribute("user1", chipRef(ChipParameter::User1), chip.user1, 0.0f);
    if (chip.user2 != 0.0f) {
      Separate();
      text_ += "user2=" + FormatFileFloat(chip.user2);
    }
  }
}

// Recursive: each chip writes its line, then its joint children one tab deeper; a hub and its
// wheel share one line and one closing brace.
void ModelTextWriter::WriteChip(const Chip& chip, int depth) {
  const std::string tabs(static_cast<std::size_t>(depth), '\t');
  const char letter = DirectionLetter(chip.direction);
  const char* keyword = nullptr;
  switch (chip.type) {
    case ChipType::kCore: keyword = "Core"; break;
    case ChipType::kChip: keyword = "Chip"; break;
    case ChipType::kRudder: keyword = "Rudder"; break;
    case ChipType::kTrim: keyword = "Trim"; break;
    case ChipType::kJet: keyword = "Jet"; break;
    case ChipType::kWeight: keyword = "Weight"; break;
    case ChipType::kCowl: keyword = "Cowl"; break;
    case ChipType::kArm: keyword = "Arm"; break;
    case ChipType::kFrame: keyword = "Frame"; break;
    case ChipType::kRudderF: keyword = "RudderF"; break;
    case ChipType::kTrimF: keyword = "TrimF"; break;
    case ChipType::kWheel: keyword = "Wheel"; break;
    case ChipType::kRlw: keyword = "RLW"; break;
    case ChipType::kHub: break;
    default: return;  // no model chip (a loose object): nothing the reader could read back
  }
  if (chip.type == ChipType::kHub) {
    // The hub's line goes on with its wheel: "N:Wheel(...) {". A hub without its wheel is not written.
    const Chip* wheel = chip.childCount > 0 ? SlotChild(chip.joints[0]) : nullptr;
    if (wheel == nullptr || !IsWheel(*wheel)) return;
    // At depth 2 the hub writes two tabs, its letter and a colon, the wheel adds only keyword and
    // attributes with its children at depth 3, and the hub closes with two tabs and a brace.
    text_ += tabs + letter + ":";
    WriteChip(*wheel, depth + 1);
    Line(tabs + "}");
    return;
  }
  if (!IsWheel(chip)) text_ += tabs;
  if (chip.type == ChipType::kCore) {
    text_ += "Core() {\n";
  } else {
    if (!IsWheel(chip)) text_ += std::string(1, letter) + ":";
    text_ += keyword;
    text_ += "(";
    Attributes(chip);
    text_ += ") {\n";
  }
  // A wheel's children go at the depth the wheel got, one below its hub.
  const int childDepth = IsWheel(chip) ? depth : depth + 1;
  // Slots emptied by a break still give their detached child, so the tree is written as it was
  // built.
  for (int k = 0; k < chip.childCount; ++k)
    if (const Chip* child = SlotChild(chip.joints[k])) WriteChip(*child, childDepth);
  // A wheel's closing brace is written by its hub.
  if (!IsWheel(chip)) Line(tabs + "}");
}

std::string DateLine() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r is the POSIX reentrant form; the line reads month/day/year hour:minute:second,
  // with no zero padding.
  localtime_r(&now, &local);
  return "// " + std::to_string(local.tm_mon + 1) + "/" + std::to_string(local.tm_mday) + "/" +
         std::to_string(local.tm_year + 1900) + " " + std::to_string(local.tm_hour) + ":" +
         std::to_string(local.tm_min) + ":" + std::to_string(local.tm_sec);
}

}  // namespace

// The first match in variable order, then binding order, wins; an empty result means no variable
// is bound, and Attribute then writes the number.
std::string GetBoundVariableName(const ParameterRef& parameter) {
  for (int i = 0; i < g_ModelTables.variableCount; ++i) {
    const ModelVariable& v = g_ModelTables.variables[i];
    for (int j = 0; j < v.bindingCount; ++j)
      if (v.bindings[j] == parameter) return (v.negated[j] ? "-" : "") + std::string(v.Name());
  }
  return {};
}

std::string WriteModelText() {
  ModelTextWriter writer;
  // The text is a header comment, the date line, then the Val, Key and Body sections in that
  // order.
  writer.Line("// Vantor");
  writer.Line(DateLine());
  writer.Variables();
  writer.Keys();
  writer.Body();
  return writer.Finish();
}

// Returns 0 on success, 1 for a null path or a failed replace; the text is built before the path
// is checked.
int SaveModelFile(const char* path) {
  const std::string text = WriteModelText();
  return path != nullptr && ReplaceFile(path, text) == FileWrite::kOk ? 0 : 1;
}
