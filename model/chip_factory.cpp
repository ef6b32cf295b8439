// Chip types, directions, contact points and OPTION.
#include "model/chip_factory.h"

#include <array>

#include "model/model_chips.h"
#include "physics/world.h"

namespace {

constexpr CollisionShape kBox = CollisionShape::kBox;
constexpr CollisionShape kCylinder = CollisionShape::kCylinder;
// The full panel and the half-thickness panel of FRAME, RUDDERF and TRIMF; kPanel is also the
// wheel size SetChipOption falls back to.
constexpr Vector3 kPanel{0.6f, 0.1f, 0.6f};
constexpr Vector3 kThinPanel{0.6f, 0.05f, 0.6f};

// ORDER: the keyword lookup walks this table; the hub has no keyword.
constexpr std::array<ChipTypeInfo, 14> kChipTypes{{
    {"CORE", 0, ChipType::kCore, BodyKind::kCore, kBox, kPanel, 0.7f, 0.2f, 0.3f, 0.2f, 1.0f, 0},
    {"CHIP", 1, ChipType::kChip, BodyKind::kChip, kBox, kPanel, 0.7f, 0.2f, 0.3f, 0.2f, 1.0f, 0},
    {"RUDDER", 2, ChipType::kRudder, BodyKind::kRudder, kBox, kPanel, 0.7f, 0.2f, 0.3f, 0.2f, 1.0f, 0},
    {"", 3, ChipType::kHub, BodyKind::kHub, kCylinder, {0.3f, 0.6f, 0.3f}, 1.0f, 0.2f, 0.3f, 0.2f, 0.0f, 0},
    {"WHEEL", 4, ChipType::kWheel, BodyKind::kWheel, kCylinder, kPanel, 1.3f, 0.01f, 1.5f, 0.9f, 0.05f, 0},
    {"RLW", 5, ChipType::kRlw, BodyKind::kRlw, kCylinder, kPanel, 1.3f, 0.01f, 1.5f, 0.9f, 0.05f, 0},
    {"TRIM", 6, ChipType::kTrim, BodyKind::kTrim, kBox, kPanel, 0.7f, 0.2f, 0.3f, 0.2f, 1.0f, 0},
    {"JET", 7, ChipType::kJet, BodyKind::kJet, kCylinder, kPanel, 1.3f, 0.2f, 0.3f, 0.1f, 0.0f, 0},
    {"WEIGHT", 8, ChipType::kWeight, BodyKind::kWeight, kBox, kPanel, 2.8f, 0.1f, 2.2f, 1.0f, 1.0f, 0},
    {"COWL", 9, ChipType::kCowl, BodyKind::kCowl, kBox, kPanel, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0},
    {"ARM", 10, ChipType::kArm, BodyKind::kArm, kBox, kPanel, 1.4f, 0.2f, 0.8f, 0.6f, 0.7f, 0},
    {"FRAME", 33, ChipType::kFrame, BodyKind::kFrame, kBox, kThinPanel, 0.7f, 0.1f, 0.8f, 0.6f, 0.0f, 1},
    {"RUDDERF", 34, ChipType::kRudderF, BodyKind::kRudderF, kBox, kThinPanel, 0.7f, 0.1f, 0.8f, 0.6f, 0.0f, 1},
    {"TRIMF", 35, ChipType::kTrimF, BodyKind::kTrimF, kBox, kThinPanel, 0.7f, 0.1f, 0.8f, 0.6f, 0.0f, 1},
}};

// ORDER: indexed by direction code S, W, N, E.
constexpr std::array<DirectionInfo, 4> kDirections{{
    {kDirectionS, {0.0f, 0.0f, 0.3f}, {0.0f, 0.0f, -0.3f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
    {kDirectionW, {0.3f, 0.0f, 0.0f}, {-0.3f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 0.0f}},
    {kDirectionN, {0.0f, 0.0f, -0.3f}, {0.0f, 0.0f, 0.3f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    {kDirectionE, {-0.3f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
}};

// Points of a box's full set kept when it hangs on each side (S, W, N, E): its own side's edge
// midpoint and two corners are left out. Box points: 0-3 edge midpoints at +x, -z, -x, +z; 4-7 corners
// (+x,+z), (+x,-z), (-x,-z), (-x,+z); 8 the centre.
constexpr int kPanelPoints[4][6] = {
    {3, 2, 0, 4, 7, 8},  // S
    {0, 3, 1, 4, 5, 8},  // W
    {1, 0, 2, 5, 6, 8},  // N
    {2, 1, 3, 6, 7, 8},  // E
};

// Decides which chips SetupContactPoints trims by side; RUDDER, TRIM, ARM, RUDDERF and TRIMF are
// not among them.
bool IsPanel(ChipType type) {
  return type == ChipType::kChip || type == ChipType::kFrame || type == ChipType::kWeight ||
         type == ChipType::kCowl;
}

// Both sets become copies of the full set, so no point is left out.
void UseAllPoints(Chip& chip) {
  chip.pointsActive = chip.pointsAll;
  chip.pointsAttached = chip.pointsAll;
}

}  // namespace

const ChipTypeInfo* FindChipType(std::string_view keyword) {
  // An empty keyword would otherwise match the hub's empty entry.
  if (keyword.empty()) return nullptr;
  for (const ChipTypeInfo& info : kChipTypes)
    if (keyword == info.keyword) return &info;
  return nullptr;
}

// Kinds are codes, not indices: FRAME is kind 33 but sits at index 11, so the table is walked.
const ChipTypeInfo* ChipTypeOfKind(int kind) {
  for (const ChipTypeInfo& info : kChipTypes)
    if (info.kind == kind) return &info;
  return nullptr;
}

int DirectionFromLetter(int letter) {
  switch (letter) {
    case 'S': return kDirectionS;
    case 'W': return kDirectionW;
    case 'N': return kDirectionN;
    case 'E': return kDirectionE;
    default: return -1;
  }
}

char DirectionLetter(int code) {
  // Letters follow the code order S=0, W=1, N=2, E=3, the inverse of DirectionFromLetter.
  constexpr char kLetters[4] = {'S', 'W', 'N', 'E'};
  return code >= 0 && code < 4 ? kLetters[code] : ' ';
}

const DirectionInfo& DirectionOf(int code) {
  // Any other code, such as -1 from an unknown letter, falls back to the N entry.
  return code >= 0 && code < 4 ? kDirections[code] : kDirections[kDirectionNone];
}

Chip* CreateChip(int kind, int direction) {
  const ChipTypeInfo* info = ChipTypeOfKind(kind);
  // The refusal comes before the world is touched, so a full chip table leaves the world
  // unchanged.
  if (info == nullptr || g_ModelTables.chipCount < 0 || g_ModelTables.chipCount >= kChipTableSize) return nullptr;
  Chip* chip = g_World.AddChip(info->shape, false, info->size.x, info->size.y, info->size.z, 0.0f, 0.0f, 0.0f);
  if (chip == nullptr) return nullptr;
  // The count is not raised here, so two calls without raising it fill the same slot.
  g_ModelTables.chips[g_ModelTables.chipCount] = chip;
  chip->bodyKind = info->bodyKind;
  chip->type = info->type;
  if (info->type != ChipType::kHub) chip->variant = info->variant;
  // For example, a WEIGHT gets 2.8 times the density AddChip set and a JET 1.3 times.
  chip->density = info->type == ChipType::kCowl ? 0.0f : chip->density * info->densityFactor;
  chip->Reset();
  chip->restitution = info->restitution;
  chip->friction = info->friction;
  chip->friction2 = info->friction2;
  chip->drag = info->drag;
  // Only the core is placed here, and its world matrix is rebuilt to agree with the new position
  // and rotation.
  if (info->type == ChipType::kCore) {
    chip->position = Vector3(0.0f, 5.0f, 0.0f);
    chip->rotation = Matrix4::Identity();
    chip->worldMatrix = chip->rotation.Translate(chip->position);
  }
  // The core hangs on no parent, so its direction is forced to 0 (S) whatever is passed.
  chip->direction = info->type == ChipType::kCore ? 0 : direction;
  return chip;
}

void SetupContactPoints(Chip& chip, int direction) {
  if (!IsPanel(chip.type)) {
    UseAllPoints(chip);
    return;
  }
  // An out-of-range direction trims as N does, matching DirectionOf's fallback.
  const int side = direction >= 0 && direction < 4 ? direction : kDirectionNone;
  PointSet points;
  // Indices beyond the chip's point count are skipped; a full box hanging on side S keeps points
  // 3, 2, 0, 4, 7 and 8.
  for (int k : kPanelPoints[side])
    if (k < chip.pointsAll.count) points.Add(chip.pointsAll.points[k]);
  chip.pointsActive = points;
  chip.pointsAttached = points;
}

void SetChipOption(Chip& chip, float value) {
  chip.option = value;
  switch (chip.type) {
    case ChipType::kArm:
      chip.armEnergyMax = value;
      break;
    case ChipType::kWheel:
    case ChipType::kRlw: {
      // Exact comparisons: 1.5 is neither size.
      Vector3 size = kPanel;
      // Option 1 gives the smaller wheel and 2 the larger; any other value rebuilds it at the
      // plain panel size.
      if (value == 1.0f) size = Vector3(0.9f, 0.044444446f, 0.9f);
      if (value == 2.0f) size = Vector3(1.2f, 0.025f, 1.2f);
      // The shape is rebuilt, so the surface and contact points are set afresh; these replace the
      // table's restitution 0.01 and friction 1.5.
      g_World.InitChip(&chip, kCylinder, false, size.x, size.y, size.z, 0.0f, 0.0f, 0.0f);
      chip.restitution = 0.0f;
      chip.friction = 1.0f;
      chip.friction2 = 0.9f;
      UseAllPoints(chip);
      break;
    }
    case ChipType::kFrame:
    case ChipType::kRudderF:
    case ChipType::kTrimF:
      // Only exactly 1 makes a ghost; other values leave ghost as it was, so it is never cleared
      // here.
      if (value == 1.0f) chip.ghost = 1;
      break;
    case ChipType::kCowl:
      // The variant is not set back for any other value.
      if (value == 1.0f) chip.variant = 1;
      if (value == 2.0f) {
        // The cowl becomes a panel-sized cylinder, and its contact points are taken from the
        // rebuilt shape.
        g_World.InitChip(&chip, kCylinder, false, kPanel.x, kPanel.y, kPanel.z, 0.0f, 0.0f, 0.0f);
        UseAllPoints(chip);
      }
      break;
    default:
      break;
  }
}
