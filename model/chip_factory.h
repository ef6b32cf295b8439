// The chip factory: every chip of a model is made here from its kind and its side of the parent, with
// the size, shape, density and surface of its type; the direction table (codes, joint anchors, axes);
// the choice of a chip's contact points; and the OPTION number of a chip.
#pragma once

#include <string_view>

#include "physics/chip.h"
#include "base/vector3.h"

// Kinds that CreateChip takes; they equal the ChipType codes. The hub has no keyword of its own.
inline constexpr int kKindCore = 0;
inline constexpr int kKindHub = 3;

struct ChipTypeInfo {
  const char* keyword;  // the word in a model file, or "" for the hub
  int kind;
  ChipType type;
  BodyKind bodyKind;
  CollisionShape shape;
  Vector3 size;
  float densityFactor;  // times a new chip's density; a cowl's density is set to 0
  float restitution;
  float friction;
  float friction2;
  float drag;
  int variant;
};

// The type of a keyword (upper case), or nullptr.
const ChipTypeInfo* FindChipType(std::string_view keyword);
// The type of a kind, or nullptr.
const ChipTypeInfo* ChipTypeOfKind(int kind);

inline constexpr int kDirectionS = 0;
inline constexpr int kDirectionW = 1;
inline constexpr int kDirectionN = 2;
inline constexpr int kDirectionE = 3;
// A chip written without a direction is joined as N is.
inline constexpr int kDirectionNone = kDirectionN;

struct DirectionInfo {
  int code;
  Vector3 anchorParent;  // in the parent's body axes
  Vector3 anchorChild;   // in the child's body axes
  Vector3 plainAxis;
  Vector3 trimAxis;
};

// The code of a direction letter N, E, S or W, or -1.
int DirectionFromLetter(int letter);
// The letter written for a code: S, W, N, E, or a blank for anything else.
char DirectionLetter(int code);
const DirectionInfo& DirectionOf(int code);

inline constexpr Vector3 kRudderAxis{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 kAxleAxis{0.0f, 1.0f, 0.0f};

// Makes a chip of the kind with World::AddChip, stores it in g_ModelTables.chips at index
// g_ModelTables.chipCount (the caller raises the count) and gives it its type's values; a CORE is placed
// at (0, 5, 0). Null for a kind not in the table, a full chip table or a full world, and then nothing
// changes.
Chip* CreateChip(int kind, int direction);

// The chip's active and attached contact points: a CHIP, FRAME, WEIGHT or COWL leaves out the three
// points of the side by which it hangs on its parent; every other type keeps all its points.
void SetupContactPoints(Chip& chip, int direction);

// Stores OPTION and applies what it means for the chip's type.
void SetChipOption(Chip& chip, float value);
