// The export read by the simulator's own model reader: both passes accept it and build the tree the
// editor holds (types, a wheel as hub and wheel, sides, parents, values, bindings, keys), for a table
// of trees and for seeded random ones, also under a comma-decimal locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "editor/model_export.h"
#include "model/chip_factory.h"
#include "model/chip_parameter.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_variables.h"
#include "physics/chip.h"
#include "tests/support/comma_locale.h"

namespace vte {
namespace {

struct KeyEntry {
  std::string name;
  float step;
  bool operator==(const KeyEntry&) const = default;
};

// Maps an editor type to the type the reader should report; anything not listed falls to kChip,
// which covers a pasted core and the types 8 and 10 that only come from a file, since the export
// writes them as Chip. Wheels never reach here, because Collect checks them as a hub and a wheel.
ChipType SimulatorType(int editorType) {
  switch (editorType) {
    case kTypeFrame: return ChipType::kFrame;
    case kTypeJet: return ChipType::kJet;
    case kTypeTrim: return ChipType::kTrim;
    case kTypeTrimFrame: return ChipType::kTrimF;
    case kTypeRudder: return ChipType::kRudder;
    case kTypeRudderFrame: return ChipType::kRudderF;
    default: return ChipType::kChip;
  }
}

// Any side other than east, west or south maps to north.
int SimulatorDirection(int vec) {
  switch (vec) {
    case kVecEast: return kDirectionE;
    case kVecWest: return kDirectionW;
    case kVecSouth: return kDirectionS;
    default: return kDirectionN;
  }
}

// Does a linear search over the reader's variable table and returns nullptr when no variable has
// the name.
const ModelVariable* FindVariableNamed(const std::string& name) {
  for (int i = 0; i < g_ModelTables.variableCount; ++i)
    if (g_ModelTables.variables[i].Name() == name) return &g_ModelTables.variables[i];
  return nullptr;
}

// Holds when some binding of the variable resolves to the target slot and is not negated.
bool Binds(const ModelVariable& v, const float* target) {
  for (int j = 0; j < v.bindingCount; ++j)
    if (ResolveParameter(g_ModelTables, v.bindings[j]) == target && v.negated[j] == 0) return true;
  return false;
}

// Checks one variable quantity of a chip against the variable the reader made.
void CheckQuantity(char prefix, const ChipStat& c, double value, double minimum, double maximum, double step,
                   const float* target) {
  // With both limits zero the quantity is a constant: the reader writes the value straight into
  // the slot and makes no variable.
  if (minimum == 0 && maximum == 0) {
    EXPECT_EQ(*target, static_cast<float>(value)) << prefix << c.Num;
    return;
  }
  // The reader's variable is looked up upper-case, A or P followed by the chip number, so the
  // export's a6 is found as A6.
  const ModelVariable* v = FindVariableNamed(std::string(1, prefix == 'a' ? 'A' : 'P') + std::to_string(c.Num));
  ASSERT_NE(v, nullptr) << prefix << c.Num;
  float expected = static_cast<float>(value);
  // The default is the value clamped with the maximum applied first, so with the random range {5,
  // -5} any value ends at 5: for example, 30 becomes -5, then -5 <= 5 gives 5.
  if (expected >= static_cast<float>(maximum)) expected = static_cast<float>(maximum);
  if (expected <= static_cast<float>(minimum)) expected = static_cast<float>(minimum);
  EXPECT_EQ(v->minimum, static_cast<float>(minimum));
  EXPECT_EQ(v->maximum, static_cast<float>(maximum));
  EXPECT_EQ(v->defaultValue, expected);
  EXPECT_EQ(v->step, static_cast<float>(step));
  EXPECT_TRUE(Binds(*v, target)) << prefix << c.Num;
  // The slot must hold the variable's current value, which shows the binding was applied after
  // reading.
  EXPECT_EQ(*target, v->value);
}

// Walks the editor tree depth first, in the order the reader numbers its chips, checking each chip
// and gathering the key entries it expects along the way.
class TreeChecker {
 public:
  // Chip 0 must be the core; next_ counts the reader chips matched, so after the walk it must
  // equal chipCount, and any extra chip fails. Then each key's entries are compared in order.
  void Check(const ChipStat& root) {
    ASSERT_GT(g_ModelTables.chipCount, 0);
    EXPECT_EQ(g_ModelTables.chips[0]->type, ChipType::kCore);
    next_ = 1;
    Collect(root, 0);
    EXPECT_EQ(g_ModelTables.chipCount, next_);
    for (int k = 0; k < kKeyAmountCount; ++k) {
      std::vector<KeyEntry> read;
      for (int e = 0; e < g_ModelTables.keys[k].entryCount; ++e) {
        // A negative index is asserted away before it is used to index the variables.
        ASSERT_GE(g_ModelTables.keys[k].variableIndex[e], 0);
        read.push_back({std::string(g_ModelTables.variables[g_ModelTables.keys[k].variableIndex[e]].Name()), g_ModelTables.keys[k].step[e]});
      }
      EXPECT_EQ(read, keys_[k]) << "key " << k;
    }
  }

 private:
  void Collect(const ChipStat& c, int index) {
    // Key amounts give entries only for a variable quantity, one with a nonzero limit. For each
    // chip the angle entries come before the power entries, matching key lines such as
    // 0:a6(step=10),p8(step=-500).
    const bool angleVar = c.MaxAngle != 0 || c.MinAngle != 0;
    const bool powerVar = c.MaxPower != 0 || c.MinPower != 0;
    for (int k = 0; k < kKeyAmountCount; ++k) {
      if (angleVar && c.GetKeyAngle(k) != 0)
        keys_[k].push_back({"A" + std::to_string(c.Num), static_cast<float>(c.GetKeyAngle(k))});
    }
    for (int k = 0; k < kKeyAmountCount; ++k) {
      if (powerVar && c.GetKeyPower(k) != 0)
        keys_[k].push_back({"P" + std::to_string(c.Num), static_cast<float>(c.GetKeyPower(k))});
    }
    for (const ChipRef& childRef : c.ChildList()) {
      const ChipStat& child = *childRef;
      // A deleted child is skipped together with its whole subtree, since Collect is not called
      // for it.
      if (child.IsDeleted()) continue;
      ASSERT_LT(next_, g_ModelTables.chipCount);
      // Each live child takes the next reader index. For a wheel that index is the hub, which
      // holds the side and the angle slot, and the wheel is the next index, parented to the hub.
      const int joint = next_++;
      Chip& jointChip = *g_ModelTables.chips[joint];
      EXPECT_EQ(jointChip.parent, g_ModelTables.chips[index]);
      EXPECT_EQ(jointChip.direction, SimulatorDirection(child.Vec));
      int own = joint;
      if (child.ChipType == kTypeWheel) {
        EXPECT_EQ(jointChip.type, ChipType::kHub);
        ASSERT_LT(next_, g_ModelTables.chipCount);
        own = next_++;
        EXPECT_EQ(g_ModelTables.chips[own]->type, ChipType::kWheel);
        EXPECT_EQ(g_ModelTables.chips[own]->parent, &jointChip);
      } else {
        EXPECT_EQ(jointChip.type, SimulatorType(child.ChipType));
      }
      ASSERT_NE(jointChip.ownSlot, nullptr);
      Chip& chip = *g_ModelTables.chips[own];
      CheckQuantity('a', child, child.Angle, child.MinAngle, child.MaxAngle, child.StepAngle, &jointChip.ownSlot->angle);
      CheckQuantity('p', child, child.Power, child.MinPower, child.MaxPower, child.StepPower, &chip.power);
      // Colour -1 means none was written; otherwise the reader's value packs red, green and blue
      // from high byte to low.
      if (child.Color != -1) {
        const Rgb rgb = SplitColor(child.Color);
        EXPECT_EQ(chip.color, static_cast<float>((rgb.red << 16) | (rgb.green << 8) | rgb.blue));
      }
      // Children of a wheel are expected under the wheel chip, not the hub.
      Collect(child, own);
    }
  }

  int next_ = 1;
  // Expected key entries per key number, in walk order.
  std::vector<KeyEntry> keys_[kKeyAmountCount];
};

// Both reader passes must accept the text. The check runs after the second pass because it reads
// the global tables that pass left behind. chipSum already counts each wheel twice.
void ExportAndCheck(const ChipStat& root, int style) {
  const ExportedModel model = ExportModel(root, style);
  ASSERT_FALSE(model.TooManyChips());
  ASSERT_EQ(LoadModelText(model.text, true), kModelOk) << model.text;
  ASSERT_EQ(LoadModelText(model.text, false), kModelOk) << model.text;
  EXPECT_EQ(g_ModelTables.chipCount, model.chipSum);
  TreeChecker().Check(root);
}

// A random tree: chips of every type on every side, constants and variables, colours, key amounts,
// deleted subtrees; small enough for the simulator's tables.
ChipRef RandomTree(unsigned seed) {
  // A fixed seed gives the same tree on each run, so a seed named by SCOPED_TRACE reproduces its
  // failure.
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Repeated zeros make zero values common; 1e20 and 0.001 test number formatting.
  const double values[] = {0, 0, 0, 30, -12.5, 0.25, 1000, 0.001, 123.456, 1e20, -7};
  // Two of the seven ranges are {0, 0}, which makes a constant; {5, -5} has its minimum above its
  // maximum.
  const double ranges[][2] = {{0, 0}, {0, 0}, {-90, 90}, {-45, 45}, {0, 1000}, {-1e6, 0}, {5, -5}};
  // Numbers start after 5, as in the export test's Tree, where the view's markers took 2 to 5.
  ChipCounter counter{5};
  ChipRef core = MakeChip(counter, kTypeCore);
  std::vector<ChipRef> chips{core};
  // Attempts on a parent that already has 7 children are dropped, so the tree can have fewer than
  // count chips.
  const int count = 1 + pick(70);
  for (int i = 0; i < count; ++i) {
    ChipRef parent = chips[static_cast<std::size_t>(pick(static_cast<int>(chips.size())))];
    if (parent->ChildNum >= 7) continue;  // well below the simulator's 12 joints per chip
    ChipRef c = parent->AddChild(counter, pick(8), pick(4));
    c->Angle = values[pick(11)];
    c->Power = values[pick(11)];
    const auto& angleRange = ranges[pick(7)];
    const auto& powerRange = ranges[pick(7)];
    c->MinAngle = angleRange[0];
    c->MaxAngle = angleRange[1];
    c->MinPower = powerRange[0];
    c->MaxPower = powerRange[1];
    c->StepAngle = values[pick(11)];
    c->StepPower = values[pick(11)];
    // About one chip in three gets a 24-bit colour; the rest get -1.
    c->Color = pick(3) == 0 ? static_cast<double>(random() & 0xFFFFFF) : -1;
    for (int k = 0; k < kKeyAmountCount; ++k) {
      // Key angles are whole or half steps from -20 to 20.5; key powers are whole numbers from
      // -1000 to 1000.
      if (pick(4) == 0) c->SetKeyAngle(k, pick(41) - 20 + (pick(2) ? 0.5 : 0));
      if (pick(4) == 0) c->SetKeyPower(k, pick(2001) - 1000);
    }
    chips.push_back(c);
  }
  // Starting at 1 keeps the core. A deleted chip's descendants stay in the vector, but the export
  // and Collect skip them.
  for (std::size_t i = 1; i < chips.size(); ++i)
    if (pick(15) == 0) chips[i]->Del();
  return core;
}

TEST(ExportReaderTest, TableTreesReadBackAsBuilt) {
  // Every type on every side of the core, with values and keys.
  ChipCounter counter{5};
  ChipRef core = MakeChip(counter, kTypeCore);
  // Sides cycle with type % 4, and each grandchild gets a different type and side, so the types
  // meet on varied sides.
  for (int type = kTypeChip; type <= kTypeRudderFrame; ++type) {
    ChipRef c = core->AddChild(counter, type, type % 4);
    c->Angle = 10 * type - 20;
    c->Power = type * 100;
    ChipRef grandchild = c->AddChild(counter, (type + 3) % 8, (type + 1) % 4);
    grandchild->MinAngle = -type;
    grandchild->MaxAngle = type + 1;
    grandchild->SetKeyAngle(type, 3);
    grandchild->MinPower = -1;
    grandchild->MaxPower = 1;
    grandchild->SetKeyPower(type, -2);
    grandchild->Color = 0x102030 * type;
  }
  for (int style : {1, 2}) {
    SCOPED_TRACE(style);
    ExportAndCheck(*core, style);
  }
  // A pasted copy of the whole model hangs on its side as a plain chip: still one tree.
  ChipRef copy = core->CloneObject(counter);
  copy->Vec = kVecSouth;
  core->GetChild(0)->AddChildChip(copy);
  ExportAndCheck(*core, 1);
}

TEST(ExportReaderTest, SeededRandomTreesReadBackAsBuilt) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    ChipRef core = RandomTree(seed);
    // Odd seeds use style 1 and even seeds style 2; a fatal failure ends the loop so one broken
    // seed does not repeat across the rest.
    ExportAndCheck(*core, seed % 2 ? 1 : 2);
    if (HasFatalFailure()) return;
  }
}

TEST(ExportReaderTest, CommaDecimalLocaleChangesNothing) {
  if (!UseCommaDecimalLocale()) GTEST_SKIP() << "no comma-decimal locale";
  RestoreCLocale restore;
  // The probe proves printf now writes a comma, so the export's point below is not a default.
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");
  for (unsigned seed = 300; seed < 320; ++seed) {
    SCOPED_TRACE(seed);
    ChipRef core = RandomTree(seed);
    // Starting far above RandomTree's numbers keeps the added chip's number apart from theirs.
    ChipCounter counter{100000};
    core->AddChild(counter, kTypeChip, kVecSouth)->Angle = 0.25;
    EXPECT_NE(ExportModel(*core, 1).text.find("S:Chip(angle=0.25){}"), std::string::npos);
    ExportAndCheck(*core, 1);
  }
}

}  // namespace
}  // namespace vte
