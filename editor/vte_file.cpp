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
// at the line end.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  std::optional<std::string_view> Next() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    if (pos_ >= text_.size()) return std::nullopt;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
    const std::string_view field = text_.substr(start, pos_ - start);
    if (pos_ < text_.size()) {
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
    if (!(rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high))) return std::nullopt;
    return static_cast<long long>(rounded);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

class VteReader {
 public:
  VteReader(FieldReader& fields, ChipCounter& counter) : fields_(fields), counter_(counter) {}

  bool ReadChipRecord(ChipStat& chip, int depth, bool root) {
    if (depth > kMaxVteDepth || ++chips_ > kMaxVteChips) return false;
    const auto type = fields_.Integer(-32768, 32767);
    if (!type) return false;
    // Types above 10 are read as 10; below the deleted mark they are deleted chips.
    chip.ChipType = static_cast<int>(std::clamp<long long>(*type, kTypeDeleted, 10));
    double* values[] = {&chip.Angle, &chip.Power, &chip.MaxAngle, &chip.MinAngle,
                        &chip.MaxPower, &chip.MinPower, &chip.StepAngle, &chip.StepPower, &chip.Color};
    for (double* value : values) {
      const auto v = fields_.Double();
      if (!v) return false;
      *value = *v;
    }
    const auto childNum = fields_.Integer(-32768, 32767);
    const auto vec = fields_.Integer(-32768, 32767);
    const auto num = fields_.Integer(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    if (!childNum || !vec || !num) return false;
    chip.Vec = static_cast<int>(*vec);
    chip.Num = static_cast<std::int32_t>(*num);
    for (int i = 0; i < kKeyAmountCount; ++i) {
      const auto angle = fields_.Double();
      const auto power = fields_.Double();
      if (!angle || !power) return false;
      chip.SetKeyAngle(i, *angle);
      chip.SetKeyPower(i, *power);
    }
    if (root) {
      // The root is always the core.
      chip.ChipType = kTypeCore;
      chip.Vec = kVecNone;
    } else if (!chip.IsDeleted()) {
      // A live chip needs a side and a number that names its variables in the export.
      if (chip.Vec < kVecEast || chip.Vec > kVecNorth || chip.Num < 0) return false;
    }
    for (long long i = 0; i <= *childNum; ++i) {
      if (chips_ >= kMaxVteChips) return false;
      ChipRef child = chip.AddChild(counter_, kTypeDeleted, kVecNone);
      if (!ReadChipRecord(*child, depth + 1, false)) return false;
    }
    return true;
  }

 private:
  FieldReader& fields_;
  ChipCounter& counter_;
  int chips_ = 0;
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
  auto tag = fields.Next();
  if (!tag) return result;  // an empty file ends before its tag
  while (!tag->empty() && (tag->back() == ' ' || tag->back() == '\t')) tag->remove_suffix(1);
  if (*tag != kFileTag) {
    result.status = VteStatus::WrongTag;
    return result;
  }
  // Room for one number per chip the file may hold, so the counter cannot wrap.
  const auto chipNum = fields.Integer(0, std::numeric_limits<std::int32_t>::max() - kMaxVteChips - 1);
  if (!chipNum) return result;
  ChipCounter counter{static_cast<std::int32_t>(*chipNum)};
  ChipRef root = MakeChip(counter, kTypeCore);
  VteReader reader(fields, counter);
  if (!reader.ReadChipRecord(*root, 0, true)) return result;
  result.status = VteStatus::Ok;
  result.root = std::move(root);
  result.chipNum = counter.last;
  return result;
}

VteModel ReadVteFile(const std::string& path) {
  std::string text;
  if (ReadFileBounded(path, kMaxVteFileBytes, text) != FileRead::kOk) return {};
  return ReadVteText(text);
}

}  // namespace vte
