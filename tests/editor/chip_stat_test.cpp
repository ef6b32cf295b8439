// The chip tree: numbering, key amounts, deleting, cloning and searching.
#include "editor/chip_stat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vte {
namespace {

// The counter numbers chips in creation order: core 1, the four markers 2 to 5, so the first
// attached chip is 6.
TEST(ChipStatTest, StartNumbersCoreMarkersThenFirstChip) {
  ChipCounter counter;
  ChipRef core = MakeChip(counter, kTypeCore);
  for (int i = 0; i < 4; ++i) MakeChip(counter, kTypeMarker);  // the view's markers
  ChipRef chip = core->AddChild(counter, kTypeWheel, kVecEast);
  EXPECT_EQ(core->Num, 1);
  EXPECT_EQ(chip->Num, 6);
  EXPECT_EQ(chip->ChipType, kTypeWheel);
  EXPECT_EQ(chip->Vec, kVecEast);
  // ChildNum is the highest child index, so one child gives 0 and none gives −1.
  EXPECT_EQ(core->ChildNum, 0);
  EXPECT_EQ(core->GetChild(0), chip);
}

// Rounding goes half to even and saturates to the 16-bit range. NaN gives 0 and +infinity gives
// 32767.
TEST(ChipStatTest, RoundingIsToTheEvenNeighbourAndSaturates) {
  const struct {
    double in;
    int out;
  } cases[] = {{2.5, 2},         {3.5, 4},         {-2.5, -2},      {2.4999, 2},  {-0.5, 0},
               {32767.4, 32767}, {1e9, 32767},     {-1e9, -32768},  {std::nan(""), 0},
               {std::numeric_limits<double>::infinity(), 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(RoundToInteger(c.in), c.out);
  }
  ChipStat chip;
  // Key amounts are stored raw; GetKeyAngle and GetKeyPower round on read, so 2.5 gives 2 and 3.5
  // gives 4.
  chip.SetKeyAngle(3, 2.5);
  chip.SetKeyPower(3, 3.5);
  EXPECT_EQ(chip.RawKeyAngle(3), 2.5);
  EXPECT_EQ(chip.GetKeyAngle(3), 2);
  EXPECT_EQ(chip.GetKeyPower(3), 4);
}

// Del keeps the deleted chip in its parent's slot, so b stays at index 1 and ChildNum stays 1. It
// resets the chip's fields but keeps its number, and deletes its descendants too.
TEST(ChipStatTest, DeleteKeepsPlacesAndNumbers) {
  ChipCounter counter;
  ChipRef core = MakeChip(counter, kTypeCore);
  ChipRef a = core->AddChild(counter, kTypeChip, kVecNorth);
  ChipRef b = core->AddChild(counter, kTypeJet, kVecEast);
  ChipRef grandchild = a->AddChild(counter, kTypeWheel, kVecWest);
  a->Angle = 30;
  a->Color = 255;
  a->SetKeyAngle(0, 5);
  const std::int32_t num = a->Num;
  a->Del();
  EXPECT_EQ(core->ChildNum, 1);
  EXPECT_EQ(core->GetChild(0), a);
  EXPECT_EQ(core->GetChild(1), b);
  EXPECT_TRUE(a->IsDeleted());
  EXPECT_EQ(a->Num, num);
  EXPECT_EQ(a->ChildNum, -1);
  EXPECT_EQ(a->Vec, kVecNone);
  EXPECT_EQ(a->Color, -1);
  EXPECT_EQ(a->Angle, 0);
  EXPECT_EQ(a->GetKeyAngle(0), 0);
  EXPECT_TRUE(grandchild->IsDeleted());
  EXPECT_FALSE(b->IsDeleted());
}

TEST(ChipStatTest, CloneIsDeepWithNewNumbers) {
  ChipCounter counter;
  ChipRef core = MakeChip(counter, kTypeCore);
  ChipRef chip = core->AddChild(counter, kTypeChip, kVecNorth);
  chip->AddChild(counter, kTypeJet, kVecEast)->Power = 500;
  chip->AddChild(counter, kTypeTrim, kVecWest);
  chip->SetKeyPower(2, 2.5);
  const std::int32_t before = counter.last;
  // CloneObject copies the whole subtree with fresh numbers from the counter.
  ChipRef copy = chip->CloneObject(counter);
  // One number for the copy, two for the placeholders, two for the cloned children.
  EXPECT_EQ(counter.last, before + 5);
  EXPECT_NE(copy, chip);
  EXPECT_EQ(copy->ChildNum, 1);
  EXPECT_EQ(copy->RawKeyPower(2), 2.5);
  EXPECT_EQ(copy->GetChild(0)->Power, 500);
  EXPECT_NE(copy->GetChild(0), chip->GetChild(0));
  EXPECT_GT(copy->GetChild(0)->Num, before);
  // Changing the copy's child leaves the original's child alone, so the copy shares no chips with
  // it.
  copy->GetChild(0)->Power = 7;
  EXPECT_EQ(chip->GetChild(0)->Power, 500);

  ChipStat set;
  // SetChip takes the source's number, not a new one, and copies the children too.
  set.SetChip(counter, *chip);
  EXPECT_EQ(set.Num, chip->Num);
  EXPECT_EQ(set.RawKeyPower(2), 2);  // SetChip copies key amounts rounded
  EXPECT_EQ(set.GetChild(1)->ChipType, kTypeTrim);
}

// SerchChip checks the chip itself before its children, and among children a later one wins a
// duplicate number. The core therefore beats b, and b beats a.
TEST(ChipStatTest, SearchPrefersTheChipThenLaterChildren) {
  ChipCounter counter;
  ChipRef core = MakeChip(counter, kTypeCore);
  ChipRef a = core->AddChild(counter, kTypeChip, kVecNorth);
  ChipRef b = core->AddChild(counter, kTypeChip, kVecSouth);
  ChipRef c = a->AddChild(counter, kTypeChip, kVecSouth);
  EXPECT_EQ(core->SerchChip(c->Num), c.get());
  // A number that no chip has gives nullptr.
  EXPECT_EQ(core->SerchChip(999), nullptr);
  b->Num = a->Num;  // duplicate numbers only come from files
  EXPECT_EQ(core->SerchChip(a->Num), b.get());
  core->Num = a->Num;
  EXPECT_EQ(core->SerchChip(a->Num), core.get());
}

// The low byte is red, the middle byte green and the high byte blue.
TEST(ChipStatTest, ColourSplitsIntoRedGreenBlue) {
  const Rgb blue = SplitColor(0xFF0000);
  EXPECT_EQ(blue.red, 0);
  EXPECT_EQ(blue.blue, 255);
  const Rgb mixed = SplitColor(0x123456);
  EXPECT_EQ(mixed.red, 0x56);
  EXPECT_EQ(mixed.green, 0x34);
  EXPECT_EQ(mixed.blue, 0x12);
  // Beyond 0xFFFFFF (and below -1) only the low 24 bits make the colour.
  const Rgb wide = SplitColor(0x7F123456);
  EXPECT_EQ(wide.red, 0x56);
  EXPECT_EQ(wide.green, 0x34);
  EXPECT_EQ(wide.blue, 0x12);
  // −2 has the low 24 bits 0xFFFFFE, so red is 0xFE and green and blue are 0xFF.
  EXPECT_EQ(SplitColor(-2).red, 0xFE);
  EXPECT_EQ(SplitColor(-2).blue, 0xFF);
  // The input is a double; a huge value saturates and NaN gives 0.
  EXPECT_EQ(SplitColor(1e300).red, 255);  // saturated, not undefined
  EXPECT_EQ(SplitColor(std::nan("")).red, 0);
}

}  // namespace
}  // namespace vte
