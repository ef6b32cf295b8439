// ChipStat: one chip of the model being edited, with its values, key amounts and children. The root
// of the tree is the core; children are appended and never removed (a deleted chip stays in its
// parent's list with ChipType -1), so a child's index never changes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vte {

// Chip types of the editor. 8 and 10 have no tool and no shape of their own (the view draws a
// placeholder); they only come from files.
enum : int {
  kTypeDeleted = -1,
  kTypeChip = 0,
  kTypeFrame = 1,
  kTypeWheel = 2,
  kTypeJet = 3,
  kTypeTrim = 4,
  kTypeTrimFrame = 5,
  kTypeRudder = 6,
  kTypeRudderFrame = 7,
  kTypeCore = 9,
  kTypeMarker = 11,
};

// Sides of the parent a chip hangs on; the root has none.
enum : int { kVecNone = -1, kVecEast = 0, kVecWest = 1, kVecSouth = 2, kVecNorth = 3 };

inline constexpr int kKeyAmountCount = 10;  // the model keys 0..9 have amounts per chip

// Gives chip numbers. The numbers only grow while the program runs; 32 bits so that a long session
// cannot wrap them into numbers that are in use.
struct ChipCounter {
  std::int32_t last = 0;
  std::int32_t Next() { return ++last; }
};

// The toolkit's conversion to a 16-bit integer: nearest, halves to the even one, saturated at the
// limits of -32768..32767 (NaN gives 0).
std::int16_t RoundToInteger(double value);

// A colour value 0x00BBGGRR split into its components (the value is taken as a 32-bit integer,
// rounded half to even and saturated, as the toolkit's bit operations take it). Each component is
// masked to a byte, so a value beyond 0xFFFFFF from a file keeps only its low 24 bits.
struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};
Rgb SplitColor(double color);

class ChipStat;
using ChipRef = std::shared_ptr<ChipStat>;

class ChipStat {
 public:
  int ChipType = kTypeDeleted;
  double Angle = 0;
  double Power = 0;
  double MaxAngle = 0;
  double MinAngle = 0;
  double MaxPower = 0;
  double MinPower = 0;
  double StepAngle = 0;
  double StepPower = 0;
  double Color = -1;  // -1: no colour of its own; else 0x00BBGGRR
  int ChildNum = -1;  // index of the last child
  int Vec = kVecNone;
  std::int32_t Num = 0;

  // Resets every value and takes the next number.
  void init(ChipCounter& counter);

  // Appends a new initialised chip of that type on that side and returns it.
  ChipRef AddChild(ChipCounter& counter, int type, int vec);
  // Appends the given chip itself (not a copy) and returns it.
  ChipRef AddChildChip(ChipRef chip);
  // Makes the children ChildNum + 1 new initialised chips.
  void InitChildStat(ChipCounter& counter);

  const ChipRef& GetChild(int i) const { return Children.at(static_cast<std::size_t>(i)); }
  const std::vector<ChipRef>& ChildList() const { return Children; }

  // Key amounts: stored as typed, read back rounded to a whole number.
  int GetKeyAngle(int i) const { return RoundToInteger(KeyAngles.at(static_cast<std::size_t>(i))); }
  int GetKeyPower(int i) const { return RoundToInteger(KeyPowers.at(static_cast<std::size_t>(i))); }
  double RawKeyAngle(int i) const { return KeyAngles.at(static_cast<std::size_t>(i)); }
  double RawKeyPower(int i) const { return KeyPowers.at(static_cast<std::size_t>(i)); }
  void SetKeyAngle(int i, double value) { KeyAngles.at(static_cast<std::size_t>(i)) = value; }
  void SetKeyPower(int i, double value) { KeyPowers.at(static_cast<std::size_t>(i)) = value; }

  // The chip of this subtree with that number (the chip itself before its descendants, a later
  // child before an earlier one), or null.
  ChipStat* SerchChip(std::int32_t num);
  // Marks this subtree deleted; numbers and places stay.
  void Del();
  // A deep copy of the subtree with new numbers.
  ChipRef CloneObject(ChipCounter& counter) const;
  // Makes this chip a deep copy of another subtree (numbers included, key amounts rounded).
  void SetChip(ChipCounter& counter, const ChipStat& source);

  // depth + 1 tab characters.
  static std::string GetTab(int depth) { return std::string(static_cast<std::size_t>(depth) + 1, '\t'); }

  bool IsDeleted() const { return ChipType == kTypeDeleted; }

 private:
  void ClearValues();
  ChipRef Append(ChipRef chip);

  std::array<double, kKeyAmountCount> KeyAngles{};
  std::array<double, kKeyAmountCount> KeyPowers{};
  std::vector<ChipRef> Children;
};

// A new initialised chip of a type (the core at start, a child placeholder).
ChipRef MakeChip(ChipCounter& counter, int type);

}  // namespace vte
