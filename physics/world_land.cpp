// The world's land: the collision mesh and the fixed chip that stands for it in contacts.
#include <new>

#include "physics/world.h"

// The collision mesh is built in its own file; until it is part of the build the world keeps no mesh
// and CreateLand makes only the land chip, so every land query sees "no land".
#if __has_include("physics/land_mesh.h")
#include "physics/land_mesh.h"
#define VANTOR_HAS_LAND_MESH 1
#else
#define VANTOR_HAS_LAND_MESH 0
#endif

namespace {

Chip* NewLandChip(World* world) {
  Chip* chip = new (std::nothrow) Chip(CollisionShape::kLand, true, 500.0f, 500.0f, 500.0f);
  if (chip == nullptr) return nullptr;
  chip->world = world;
  chip->position = Vector3();
  chip->shapeRotation = Matrix4::Identity();
  chip->restitution = chip->friction = chip->friction2 = 1.0f;
  return chip;
}

}  // namespace

LandMesh* World::CreateLand(std::int32_t vertexCount, std::int32_t triangleCount) {
  // A land load replaces the whole land; freeing the old land chip here keeps it from leaking.
  ReleaseLand();
#if VANTOR_HAS_LAND_MESH
  landMesh = new (std::nothrow) LandMesh(vertexCount, triangleCount);
  landChip = NewLandChip(this);
  if (landMesh == nullptr || landChip == nullptr) ReleaseLand();
#else
  (void)vertexCount;
  (void)triangleCount;
  landChip = NewLandChip(this);
#endif
  return landMesh;
}

void World::ReleaseLand() {
#if VANTOR_HAS_LAND_MESH
  if (landMesh != nullptr) {
    landMesh->Free();
    delete landMesh;
  }
#endif
  delete landChip;
  landMesh = nullptr;
  landChip = nullptr;
}
