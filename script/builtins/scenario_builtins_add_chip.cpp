// _ADDCHIP: a chip joined to the model at run time, as the model reader would have joined it.
#include <string_view>

#include "model/chip_factory.h"
#include "model/model_chips.h"
#include "physics/chip.h"
#include "physics/world.h"
#include "script/builtins/builtin_work.h"
#include "script/builtins/scenario_builtins_functions.h"

namespace {
// The kind of a type name that _ADDCHIP takes, or -1. WHEEL and RLW also need a hub.
int KindOf(std::optional<std::string_view> name) {
  if (!name) return -1;
  const struct {
    std::string_view name;
    ChipType type;
  } types[] = {{"CHIP", ChipType::kChip},     {"FRAME", ChipType::kFrame}, {"WEIGHT", ChipType::kWeight},
               {"COWL", ChipType::kCowl},     {"RUDDER", ChipType::kRudder}, {"RUDDERF", ChipType::kRudderF},
               {"TRIM", ChipType::kTrim},     {"TRIMF", ChipType::kTrimF}, {"JET", ChipType::kJet},
               {"ARM", ChipType::kArm},       {"WHEEL", ChipType::kWheel}, {"RLW", ChipType::kRlw}};
  for (const auto& t : types)
    if (t.name == *name) return static_cast<int>(t.type);
  return -1;
}

// "N", "E" or "W"; any other text, "S" and none included, is S.
int DirectionOfText(std::optional<std::string_view> text) {
  if (text && *text == "N") return kDirectionN;
  if (text && *text == "E") return kDirectionE;
  if (text && *text == "W") return kDirectionW;
  return kDirectionS;
}

bool IsWheelKind(int kind) {
  return kind == static_cast<int>(ChipType::kWheel) || kind == static_cast<int>(ChipType::kRlw);
}

// Makes a chip at the end of the model's table with the contact points of its side.
Chip* MakeChip(int kind, int direction) {
  Chip* chip = CreateChip(kind, direction);
  if (!chip) return nullptr;
  SetupContactPoints(*chip, direction);
  ++g_ModelTables.chipCount;
  return chip;
}
}  // namespace

void ScenarioAddChip(ScenarioCall& call) {
  const int parentIndex = call.Index(0);
  if (parentIndex < 0 || parentIndex >= g_ModelTables.chipCount || !g_ModelTables.chips[static_cast<std::size_t>(parentIndex)]) {
    call.Return(-1);
    return;
  }
  Chip* parent = g_ModelTables.chips[static_cast<std::size_t>(parentIndex)];
  call.work = g_ModelTables.chipCount * kBuiltinStepsPerChip;  // the tree's mass and the world's lists
  const int kind = KindOf(call.Text(1));
  const int direction = DirectionOfText(call.Text(2));
  const float angle = call.Float(3);
  if (kind >= 0) {
    // A full model or a parent with all 12 joint slots in use takes no chip: nothing changes. A wheel
    // needs room for its hub as well.
    const int needed = IsWheelKind(kind) ? 2 : 1;
    if (g_ModelTables.chipCount + needed > kMaxModelChips || g_World.chipCount + needed > World::kMaxChips ||
        parent->childCount >= Chip::kMaxJoints) {
      call.Return(-1);
      return;
    }
    const DirectionInfo& side = DirectionOf(direction);
    if (IsWheelKind(kind)) {
      Chip* hub = MakeChip(kKindHub, direction);
      if (!hub) {
        call.Return(-1);
        return;
      }
      g_World.ConnectHinge(parent, side.anchorParent, hub, side.anchorChild, side.plainAxis, angle, 1.0f, 0.5f);
      if (Chip* wheel = MakeChip(kind, direction))
        g_World.ConnectAxle(hub, Vector3(), wheel, Vector3(), kAxleAxis, 0.0f);
    } else if (Chip* chip = MakeChip(kind, direction)) {
      const ChipType type = static_cast<ChipType>(kind);
      if (type == ChipType::kCowl) {
        g_World.ConnectFixed(parent, side.anchorParent, chip, side.anchorChild, side.plainAxis, angle);
      } else {
        Vector3 axis = side.plainAxis;
        if (type == ChipType::kRudder || type == ChipType::kRudderF) axis = kRudderAxis;
        if (type == ChipType::kTrim || type == ChipType::kTrimF) axis = side.trimAxis;
        g_World.ConnectHinge(parent, side.anchorParent, chip, side.anchorChild, axis, angle, 1.0f, 0.5f);
      }
    }
  }
  if (g_ModelTables.chipCount > 0 && g_ModelTables.chips[0]) g_World.InitChipTree(g_ModelTables.chips[0], g_ModelTables.chips[0]);
  call.Return(g_ModelTables.chipCount - 1);
}
