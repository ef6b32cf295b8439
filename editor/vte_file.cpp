// Reading and writing the editor's own model file.
#include "editor/vte_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "base/bounded_file.h"
#include "editor/number_text.h"

namespace vte {

namespace {

constexpr const char* kEol = "\r\n";

// A number as the toolkit's print writes it: a blank (or the minus sign), the number, a blank.
std::string PrintedNumber(const std::string& digits) {
  if (!digits.empty() && digits.front() == '-') return digits + " ";
  return " " + digits + " ";
}

void WriteInteger(std::string& out, long long value) { out += PrintedNumber(std::to_string(value)) + kEol; }
void WriteDouble(std::string& out, double value) { out += PrintedNumber(FormatStoredNumber(value)) + kEol; }

void WriteChipRecord(std::string& out, const ChipStat& c) {
  WriteInteger(out, c.ChipType);
  for (double v : {c.Angle, c.Power, c.MaxAngle, c.MinAngle, c.MaxPower, c.MinPower, c.StepAngle, c.StepPower})
    WriteDouble(out, v);
  WriteDouble(out, c.Color);
  WriteInteger(out, c.ChildNum);
  WriteInteger(out, c.Vec);
  WriteInteger(out, c.Num);
  for (int i = 0; i < kKeyAmountCount; ++i) {
    WriteInteger(out, c.GetKeyAngle(i));
    WriteInteger(out, c.GetKeyPower(i));
  }
  for (const ChipRef& child : c.ChildList()) WriteChipRecord(out, *child);
}

// The fields of the toolkit's input statement: leading blanks skipped, a field ends at a comma or
// at the line end. It counts lines, so that a refusal can say where the file went wrong, and keeps
// why the last field could not be read.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  std::optional<std::string_view> Next() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    fieldLine_ = line_;
    if (pos_ >= text_.size()) {
      failure_ = VteRefusal::EndsEarly;
      return std::nullopt;
    }
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
    const std::string_view field = text_.substr(start, pos_ - start);
    if (pos_ >= text_.size()) {
      ++line_;  // the last line without its line end
    } else {
      if (text_[pos_] != ',') ++line_;
      if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
      ++pos_;
    }
    return field;
  }

  std::optional<double> Double() {
    const auto field = Next();
    if (!field) return std::nullopt;
    return ValNumber(*field);
  }

  // An integer field: nearest, halves to the even one; nothing when it ends early or does not fit.
  std::optional<long long> Integer(long long low, long long high) {
    const auto value = Double();
    if (!value) return std::nullopt;
    const double rounded = std::nearbyint(*value);
    if (!(rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high))) {
      failure_ = VteRefusal::BadNumber;
      return std::nullopt;
    }
    return static_cast<long long>(rounded);
  }

  // The line of the last field asked for (of the line after the end when the file ended early).
  int FieldLine() const { return fieldLine_; }
  // The next field's line.
  int Line() const { return line_; }
  VteRefusal Failure() const { return failure_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int fieldLine_ = 1;
  VteRefusal failure_ = VteRefusal::None;
};

class VteReader {
 public:
  VteReader(FieldReader& fields, ChipCounter& counter) : fields_(fields), counter_(counter) {}

  VteRefusal Refusal() const { return refusal_; }
  int Line() const { return line_; }

  bool ReadChipRecord(ChipStat& chip, int depth, bool root) {
    if (depth > kMaxVteDepth) return Refuse(VteRefusal::TooDeep, fields_.Line());
    if (++chips_ > kMaxVteChips) return Refuse(VteRefusal::TooManyChips, fields_.Line());
    const auto type = fields_.Integer(-32768, 32767);
    if (!type) return FieldFailed();
    // Types above 10 are read as 10; below the deleted mark they are deleted chips.
    chip.ChipType = static_cast<int>(std::clamp<long long>(*type, kTypeDeleted, 10));
    double* values[] = {&chip.Angle, &chip.Power, &chip.MaxAngle, &chip.MinAngle,
                        &chip.MaxPower, &chip.MinPower, &chip.StepAngle, &chip.StepPower, &chip.Color};
    for (double* value : values) {
      const auto v = fields_.Double();
      if (!v) return FieldFailed();
      *value = *v;
    }
    // The index of the last child, an Integer: beyond it a chip would have more children than it
    // can count.
    const auto lastChild = fields_.Double();
    if (!lastChild) return FieldFailed();
    const double childNum = std::nearbyint(*lastChild);
    if (!(childNum <= 32767)) return Refuse(VteRefusal::TooManyChildren, fields_.FieldLine());
    if (childNum < -32768) return Refuse(VteRefusal::BadNumber, fields_.FieldLine());
    const auto vec = fields_.Integer(-32768, 32767);
    if (!vec) return FieldFailed();
    const int vecLine = fields_.FieldLine();
    const auto num = fields_.Integer(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    if (!num) return FieldFailed();
    const int numLine = fields_.FieldLine();
    chip.Vec = static_cast<int>(*vec);
    chip.Num = static_cast<std::int32_t>(*num);
    for (int i = 0; i < kKeyAmountCount; ++i) {
      const auto angle = fields_.Double();
      const auto power = angle ? fields_.Double() : std::nullopt;
      if (!angle || !power) return FieldFailed();
      chip.SetKeyAngle(i, *angle);
      chip.SetKeyPower(i, *power);
    }
    if (root) {
      // The root is always the core.
      chip.ChipType = kTypeCore;
      chip.Vec = kVecNone;
    } else if (!chip.IsDeleted()) {
      // A live chip needs a side and a number that names its variables in the export.
      if (chip.Vec < kVecEast || chip.Vec > kVecNorth) return Refuse(VteRefusal::BadChip, vecLine);
      if (chip.Num < 0) return Refuse(VteRefusal::BadChip, numLine);
    }
    for (int i = 0; i <= static_cast<int>(childNum); ++i) {
      ChipRef child = chip.AddChild(counter_, kTypeDeleted, kVecNone);
      if (!ReadChipRecord(*child, depth + 1, false)) return false;
    }
    return true;
  }

 private:
  bool Refuse(VteRefusal refusal, int line) {
    refusal_ = refusal;
    line_ = line;
    return false;
  }
  bool FieldFailed() { return Refuse(fields_.Failure(), fields_.FieldLine()); }

  FieldReader& fields_;
  ChipCounter& counter_;
  int chips_ = 0;
  VteRefusal refusal_ = VteRefusal::None;
  int line_ = 0;
};

}  // namespace

std::string WriteVteText(const ChipStat& root, std::int32_t chipNum) {
  std::string out = std::string(kFileTag) + kEol;
  WriteInteger(out, chipNum);
  WriteChipRecord(out, root);
  return out;
}

VteModel ReadVteText(std::string_view text) {
  VteModel result;
  FieldReader fields(text);
  auto refuse = [&result](VteRefusal refusal, int line) {
    result.refusal = refusal;
    result.line = line;
    return result;
  };
  auto tag = fields.Next();
  if (!tag) return refuse(VteRefusal::EndsEarly, fields.FieldLine());  // an empty file ends before its tag
  while (!tag->empty() && (tag->back() == ' ' || tag->back() == '\t')) tag->remove_suffix(1);
  if (*tag != kFileTag) {
    result.status = VteStatus::WrongTag;
    return refuse(VteRefusal::None, 1);
  }
  // Room for one number per chip the file may hold, so the counter cannot wrap.
  const auto chipNum = fields.Integer(0, std::numeric_limits<std::int32_t>::max() - kMaxVteChips - 1);
  if (!chipNum) return refuse(fields.Failure(), fields.FieldLine());
  ChipCounter counter{static_cast<std::int32_t>(*chipNum)};
  ChipRef root = MakeChip(counter, kTypeCore);
  VteReader reader(fields, counter);
  if (!reader.ReadChipRecord(*root, 0, true)) return refuse(reader.Refusal(), reader.Line());
  result.status = VteStatus::Ok;
  result.refusal = VteRefusal::None;
  result.root = std::move(root);
  result.chipNum = counter.last;
  return result;
}

VteModel ReadVteFile(const std::string& path) {
  VteModel refused;  // Unreadable, CannotOpen
  std::string text;
  switch (ReadFileBounded(path, kMaxVteFileBytes, text)) {
    case FileRead::kOk:
      break;
    case FileRead::kTooLarge:
      refused.refusal = VteRefusal::TooLarge;
      return refused;
    case FileRead::kCannotOpen:
      return refused;
  }
  return ReadVteText(text);
}

std::string VteRefusalText(const VteModel& model) {
  if (model.status == VteStatus::WrongTag) return kWrongVersionMessage;
  std::string why;
  switch (model.refusal) {
    case VteRefusal::None: return "";
    case VteRefusal::CannotOpen: why = "ファイルが開けません。"; break;
    case VteRefusal::TooLarge: why = "ファイルが" + std::to_string(kMaxVteFileBytes >> 20) + "MBを越えています。"; break;
    case VteRefusal::EndsEarly: why = "ファイルが途中で終わっています。"; break;
    case VteRefusal::BadNumber: why = "数値が範囲を越えています。"; break;
    case VteRefusal::TooManyChildren: why = "子チップが32768個を越えています。"; break;
    case VteRefusal::TooManyChips: why = "チップが" + std::to_string(kMaxVteChips) + "個を越えています。"; break;
    case VteRefusal::TooDeep: why = "チップのつながりが" + std::to_string(kMaxVteDepth) + "段を越えています。"; break;
    case VteRefusal::BadChip: why = "チップの向きか番号が正しくありません。"; break;
  }
  std::string text = std::string(kVteRefusedMessage) + "\n";
  if (model.line > 0) text += std::to_string(model.line) + "行目: ";
  return text + why;
}

}  // namespace vte
