// The editor's chip tree operations.
#include "editor/chip_stat.h"

#include <algorithm>
#include <cmath>

namespace vte {

// Values at or beyond ±.5 past the int16 bounds clamp to the end; anything nearer rounds. For
// example, 32767.4 gives 32767, 40000 gives 32767, and NaN gives 0.
std::int16_t RoundToInteger(double value) {
  if (std::isnan(value)) return 0;
  if (value <= -32768.5) return -32768;
  if (value >= 32767.5) return 32767;
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  return static_cast<std::int16_t>(std::nearbyint(value));
}

// Finite values are clamped to the int32 range and rounded, then split into bytes: bits 0–7, 8–15
// and 16–23. For example, 0x123456 gives {86, 52, 18}. The default -1 gives {255, 255, 255}, and
// NaN or infinity gives {0, 0, 0}.
Rgb SplitColor(double color) {
  std::int64_t value = 0;
  if (std::isfinite(color)) value = static_cast<std::int64_t>(std::nearbyint(std::clamp(color, -2147483648.0, 2147483647.0)));
  return {static_cast<int>(value & 255), static_cast<int>((value >> 8) & 255), static_cast<int>((value >> 16) & 255)};
}

// Num and Children are left alone. ChildNum -1 marks the chip as having no children.
void ChipStat::ClearValues() {
  ChipType = kTypeDeleted;
  Angle = Power = MaxAngle = MinAngle = MaxPower = MinPower = StepAngle = StepPower = 0;
  Color = -1;
  ChildNum = -1;
  Vec = kVecNone;
  KeyAngles.fill(0);
  KeyPowers.fill(0);
}

void ChipStat::init(ChipCounter& counter) {
  ClearValues();
  Children.clear();
  Num = counter.Next();
}

ChipRef MakeChip(ChipCounter& counter, int type) {
  auto chip = std::make_shared<ChipStat>();
  chip->init(counter);
  chip->ChipType = type;
  return chip;
}

// Children is cut or padded to ChildNum+1 entries first, so the new chip always lands at index
// ChildNum+1. For example, ChildNum -1 with three stale entries ends with one entry and ChildNum
// 0.
ChipRef ChipStat::Append(ChipRef chip) {
  Children.resize(static_cast<std::size_t>(ChildNum + 1));
  Children.push_back(chip);
  ChildNum = static_cast<int>(Children.size()) - 1;
  return chip;
}

ChipRef ChipStat::AddChild(ChipCounter& counter, int type, int vec) {
  ChipRef chip = MakeChip(counter, type);
  chip->Vec = vec;
  return Append(std::move(chip));
}

ChipRef ChipStat::AddChildChip(ChipRef chip) { return Append(std::move(chip)); }

// Each placeholder is a deleted chip with its own number from the counter.
void ChipStat::InitChildStat(ChipCounter& counter) {
  Children.clear();
  if (ChildNum < 0) return;
  for (int i = 0; i <= ChildNum; ++i) Children.push_back(MakeChip(counter, kTypeDeleted));
}

// The search is depth-first, and a later hit replaces an earlier one. So the chip itself beats any
// descendant, and among descendants the last child's match wins. It returns nullptr when nothing
// matches.
ChipStat* ChipStat::SerchChip(std::int32_t num) {
  ChipStat* found = nullptr;
  for (const ChipRef& child : Children)
    if (ChipStat* hit = child->SerchChip(num)) found = hit;
  if (Num == num) found = this;
  return found;
}

// Children are emptied before their parent. Num survives deletion.
void ChipStat::Del() {
  for (const ChipRef& child : Children) child->Del();
  ClearValues();
  Children.clear();  // ChildNum is -1: the deleted children are out of every walk
}

ChipRef ChipStat::CloneObject(ChipCounter& counter) const {
  auto copy = std::make_shared<ChipStat>();
  copy->ChipType = ChipType;
  copy->ChildNum = ChildNum;
  copy->Angle = Angle;
  copy->Power = Power;
  copy->MaxAngle = MaxAngle;
  copy->MinAngle = MinAngle;
  copy->MaxPower = MaxPower;
  copy->MinPower = MinPower;
  copy->StepAngle = StepAngle;
  copy->StepPower = StepPower;
  copy->Color = Color;
  copy->Vec = Vec;
  copy->Num = counter.Next();
  copy->KeyAngles = KeyAngles;
  copy->KeyPowers = KeyPowers;
  // Placeholders first (each takes a number), then the clones replace them: the numbers of a clone
  // are unique but not consecutive.
  copy->InitChildStat(counter);
  // Placeholders beyond Children.size() stay as deleted chips.
  for (std::size_t i = 0; i < Children.size() && i < copy->Children.size(); ++i)
    copy->Children[i] = Children[i]->CloneObject(counter);
  return copy;
}

// Unlike CloneObject, this copies the source's Num. The child placeholders draw fresh numbers, but
// recursing replaces them with the source children's numbers, so the copy repeats the source's
// numbers.
void ChipStat::SetChip(ChipCounter& counter, const ChipStat& source) {
  ChipType = source.ChipType;
  Angle = source.Angle;
  Power = source.Power;
  MaxAngle = source.MaxAngle;
  MinAngle = source.MinAngle;
  MaxPower = source.MaxPower;
  MinPower = source.MinPower;
  StepAngle = source.StepAngle;
  StepPower = source.StepPower;
  Color = source.Color;
  ChildNum = source.ChildNum;
  Vec = source.Vec;
  Num = source.Num;
  for (int i = 0; i < kKeyAmountCount; ++i) {
    SetKeyAngle(i, source.GetKeyAngle(i));
    SetKeyPower(i, source.GetKeyPower(i));
  }
  InitChildStat(counter);
  for (std::size_t i = 0; i < Children.size() && i < source.Children.size(); ++i)
    Children[i]->SetChip(counter, *source.Children[i]);
}

}  // namespace vte
