// The world's land: the collision mesh and the fixed chip that stands for it in contacts.
#include <new>

#include "physics/land_mesh.h"
#include "physics/world.h"

LandMesh* World::CreateLand(std::int32_t vertexCount, std::int32_t triangleCount) {
  // A land load replaces the whole land; freeing the old land chip here keeps it from leaking.
  ReleaseLand();
  if (vertexCount < 0 || vertexCount > kMaxLandVertices || triangleCount < 0 ||
      triangleCount > kMaxLandTriangles)
    return nullptr;
  landMesh = new (std::nothrow) LandMesh(vertexCount, triangleCount);
  landChip = new (std::nothrow) Chip(CollisionShape::kLand, true, 500.0f, 500.0f, 500.0f);
  if (landMesh == nullptr || landChip == nullptr) {
    ReleaseLand();
    return nullptr;
  }
  landChip->world = this;
  landChip->position = Vector3();
  landChip->shapeRotation = Matrix4::Identity();
  landChip->restitution = landChip->friction = landChip->friction2 = 1.0f;
  return landMesh;
}

void World::ReleaseLand() {
  if (landMesh != nullptr) {
    landMesh->Free();
    delete landMesh;
  }
  delete landChip;
  landMesh = nullptr;
  landChip = nullptr;
}
