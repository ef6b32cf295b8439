// Writes the editor's chip tree as model text.
#include "editor/model_export.h"

#include <array>
#include <cstdio>

#include "base/file_replace.h"
#include "editor/number_text.h"

namespace vte {

namespace {

// Walks the chip tree three times in pre-order to build the Val, Key and Body blocks of one text
// whose lines end with CR LF, skipping each deleted chip together with its subtree. Exporter
// appends to out_, gathers the Key entries per key in keyLines_ during the second walk, and counts
// the simulator's chips in chipSum_ during the third. A chip with a nonzero minimum or maximum
// gets a variable, and its Body attribute and key entries refer to that name instead of a literal
// value.
constexpr const char* kEol = "\r\n";

bool HasAngleVariable(const ChipStat& c) { return c.MaxAngle != 0 || c.MinAngle != 0; }
bool HasPowerVariable(const ChipStat& c) { return c.MaxPower != 0 || c.MinPower != 0; }

std::string VariableName(char prefix, const ChipStat& c) { return prefix + std::to_string(c.Num); }

class Exporter {
 public:
  // Any style but 2 becomes style 1, so an unexpected setting still gives one of the two layouts.
  explicit Exporter(int codeStyle) : style_(codeStyle == kCodeStyleOwnLine ? kCodeStyleOwnLine : kCodeStyleSameLine) {}

  ExportedModel Run(const ChipStat& root) {
    Head("Val{", "Val");
    WriteVal(root);
    Line("}");
    Head("Key{", "Key");
    SetStrKey(root);
    for (int k = 0; k < kKeyAmountCount; ++k) {
      std::string& entries = keyLines_[static_cast<std::size_t>(k)];
      if (entries.empty()) continue;
      // Each entry starts with a comma, which substr(1) drops: the entries
      // ",a7(step=2),p7(step=-1)" of key 3 become "3:a7(step=2),p7(step=-1)". A key with no
      // entries writes no line.
      Line(std::to_string(k) + ":" + entries.substr(1));
      entries.clear();
    }
    Line("}");
    Head("Body {", "Body");
    WriteChip(root, 0, true);
    Line("}");
    Head("Script {", "Script");
    Line("}");
    return {std::move(out_), chipSum_};
  }

 private:
  void Line(const std::string& text) {
    out_ += text;
    out_ += kEol;
  }

  void Head(const char* sameLine, const char* word) {
    if (style_ == kCodeStyleSameLine) {
      Line(sameLine);
    } else {
      Line(word);
      Line("{");
    }
  }

  void VariableLine(char prefix, const ChipStat& c, double value, double minimum, double maximum, double step) {
    Line(VariableName(prefix, c) + "(default=" + FormatNumber(value) + ",min=" + FormatNumber(minimum) +
         ",max=" + FormatNumber(maximum) + ",step=" + FormatNumber(step) + ")");
  }

  // The Val block: one line per variable, in pre-order.
  void WriteVal(const ChipStat& c) {
    // The return also skips the children, which Del has marked deleted as well.
    if (c.IsDeleted()) return;
    if (HasAngleVariable(c)) VariableLine('a', c, c.Angle, c.MinAngle, c.MaxAngle, c.StepAngle);
    if (HasPowerVariable(c)) VariableLine('p', c, c.Power, c.MinPower, c.MaxPower, c.StepPower);
    for (const ChipRef& child : c.ChildList()) WriteVal(*child);
  }

  // The Key block's entries, collected per key: the chip's angle entry, then its power entry.
  void SetStrKey(const ChipStat& c) {
    if (c.IsDeleted()) return;
    for (int k = 0; k < kKeyAmountCount; ++k) {
      std::string& entries = keyLines_[static_cast<std::size_t>(k)];
      // Key amounts count only for a chip that has the variable, and they are read rounded, so an
      // amount of 0.4 gives 0 and writes no entry.
      if (HasAngleVariable(c) && c.GetKeyAngle(k) != 0)
        entries += ",a" + std::to_string(c.Num) + "(step=" + std::to_string(c.GetKeyAngle(k)) + ")";
    }
    for (int k = 0; k < kKeyAmountCount; ++k) {
      std::string& entries = keyLines_[static_cast<std::size_t>(k)];
      if (HasPowerVariable(c) && c.GetKeyPower(k) != 0)
        entries += ",p" + std::to_string(c.Num) + "(step=" + std::to_string(c.GetKeyPower(k)) + ")";
    }
    for (const ChipRef& child : c.ChildList()) SetStrKey(*child);
  }

  static const char* TypeWord(int type) {
    switch (type) {
      case kTypeFrame: return "Frame(";
      case kTypeWheel: return "Wheel(";
      case kTypeJet: return "Jet(";
      case kTypeTrim: return "Trim(";
      case kTypeTrimFrame: return "Trimf(";
      case kTypeRudder: return "Rudder(";
      case kTypeRudderFrame: return "Rudderf(";
      // A core below the root (a pasted copy of the whole model) is joined as a plain chip: written
      // as a core it would start a tree of its own in the simulator. Types 8 and 10 have no word of
      // their own either.
      default: return "Chip(";
    }
  }

  static const char* SidePrefix(int vec) {
    switch (vec) {
      case kVecEast: return "E:";
      case kVecWest: return "W:";
      case kVecSouth: return "S:";
      case kVecNorth: return "N:";
      default: return "";
    }
  }

  static std::string ColorText(double color) {
    const Rgb rgb = SplitColor(color);
    char buffer[16];
    // The components are packed red-high, the reverse of the stored 0x00BBGGRR: stored 0x0000FF
    // (red 255) writes "FF0000". %X drops leading zeros, so pure blue writes "FF".
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>((rgb.red << 16) | (rgb.green << 8) | rgb.blue));
    return buffer;
  }

  static std::string Attributes(const ChipStat& c) {
    std::string text;
    // With a variable, the name replaces the literal: chip 7 with an angle range writes angle=a7
    // whatever its angle is.
    if (c.Angle != 0 || HasAngleVariable(c))
      text += "angle=" + (HasAngleVariable(c) ? VariableName('a', c) : FormatNumber(c.Angle)) + ",";
    if (c.Color != -1) text += "color=#" + ColorText(c.Color) + ",";
    if (c.Power != 0 || HasPowerVariable(c))
      text += "power=" + (HasPowerVariable(c) ? VariableName('p', c) : FormatNumber(c.Power)) + ",";
    // This drops the last comma; a chip with no attributes writes "Chip()".
    if (!text.empty()) text.pop_back();
    return text;
  }

  void WriteChip(const ChipStat& c, int depth, bool root) {
    if (c.IsDeleted()) return;
    std::string text;
    if (root) {
      // The root's own angle, colour and power are not written here, though WriteVal and SetStrKey
      // still list its variables.
      text = "Core()";
    } else {
      text = std::string(SidePrefix(c.Vec)) + TypeWord(c.ChipType) + Attributes(c) + ")";
    }
    // ChildNum indexes the last child in the list including deleted ones, so a chip whose children
    // are all deleted still gets braces, with nothing between them.
    const bool hasChildren = c.ChildNum >= 0;
    if (!hasChildren) {
      text += "{}";
    } else if (style_ == kCodeStyleSameLine) {
      text += "{";
    }
    Line(ChipStat::GetTab(depth) + text);
    // In the own-line style the opening brace stands on its own line, at the chip's indent.
    if (hasChildren && style_ == kCodeStyleOwnLine) Line(ChipStat::GetTab(depth) + "{");
    for (const ChipRef& child : c.ChildList()) WriteChip(*child, depth + 1, false);
    // The simulator makes a wheel of two chips: its hub and the wheel.
    chipSum_ += c.ChipType == kTypeWheel && !root ? 2 : 1;
    if (hasChildren) Line(ChipStat::GetTab(depth) + "}");
  }

  int style_;
  std::string out_;
  std::array<std::string, kKeyAmountCount> keyLines_;
  int chipSum_ = 0;
};

}  // namespace

// A fresh Exporter per call, since out_, keyLines_ and chipSum_ only accumulate.
ExportedModel ExportModel(const ChipStat& root, int codeStyle) { return Exporter(codeStyle).Run(root); }

bool WriteTextFile(const std::string& path, const std::string& text) {
  // Only ReplaceFile's kOk result counts as success.
  return ReplaceFile(path, text) == FileWrite::kOk;
}

}  // namespace vte
