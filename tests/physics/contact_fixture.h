// A small world for the contact tests: a flat square of land made of two faces, panels, wheels and
// balls as the chip factory and the scenario make them, and the land gathers the world step runs
// before a tree meets the land.
#pragma once

#include <memory>

#include "physics/land_mesh.h"
#include "base/scalar_math.h"
#include "physics/world.h"

struct LandSurface {
  float friction2 = 1.0f;
  float friction = 1.0f;
  float spinDamping = 0.0f;  // below 0: the faces take part in no collision
};

// A world at 30 frames per second with 10 sub-steps and normal gravity, and a flat square of land
// [-half, half]² at height 0, facing up, cut along x = z: face 0 is the half with z > x, face 1 the other.
inline std::unique_ptr<World> MakeLandWorld(float half = 5.0f, LandSurface surface = {}) {
  auto world = std::make_unique<World>(1.0f / 30.0f, 10);
  LandMesh* mesh = world->CreateLand(4, 2);
  const Vector3 corners[] = {{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}};
  for (int i = 0; i < 4; ++i) mesh->vertices[i].position = corners[i];
  const std::uint32_t faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int t = 0; t < 2; ++t) {
    LandTriangle& face = mesh->triangles[t];
    for (int k = 0; k < 3; ++k) face.indices[k] = faces[t][k];
    face.surfaceFriction2 = surface.friction2;
    face.surfaceFriction = surface.friction;
    face.spinDamping = surface.spinDamping;
  }
  mesh->BuildTriangles();
  world->landChip->bodyKind = BodyKind::kLand;
  return world;
}

// The land gathers of one frame and sub-step around a tree, as the world step runs them.
inline void GatherLandFor(World& world, Chip& root) {
  root.UpdateTreeMass();
  LandMesh& mesh = *world.landMesh;
  mesh.ClearCoarse();
  mesh.GatherCoarse(root.treeCentre, 7.0f / world.frameTime + root.treeRadius);
  mesh.ClearFrame();
  mesh.GatherFrame(root.treeCentre, root.treeRadius + 7.0f);
  mesh.GatherStep(root.treeCentre, root.treeRadius);
}

// A 0.6 × 0.1 × 0.6 panel of density 700 with all its points active, posed at `position`.
inline Chip* AddPanelAt(World& world, const Vector3& position) {
  Chip* chip = world.AddChip(CollisionShape::kBox, false, 0.6f, 0.1f, 0.6f, 0, 0, 0);
  chip->type = ChipType::kChip;
  chip->bodyKind = BodyKind::kChip;
  chip->density = 700.0f;
  chip->Reset();
  chip->pointsActive = chip->pointsAll;
  chip->position = position;
  chip->UpdateMatrices();
  return chip;
}

// A WHEEL of diameter 0.6 standing upright (its axis along world x), centre at `position`.
inline Chip* AddUprightWheel(World& world, const Vector3& position) {
  Chip* chip = world.AddChip(CollisionShape::kCylinder, false, 0.6f, 0.1f, 0.6f, 0, 0, 0);
  chip->type = ChipType::kWheel;
  chip->bodyKind = BodyKind::kWheel;
  chip->density = 1300.0f;
  chip->Reset();
  chip->pointsActive = chip->pointsAll;
  chip->rotation = Matrix4::Identity().RotateZ(kPi / 2);
  chip->position = position;
  chip->UpdateMatrices();
  return chip;
}

// A ball as the scenario's add-ball makes it (restitution 0.4, friction 0.7 and 0.6), at `position`.
inline Chip* AddBallAt(World& world, float diameter, const Vector3& position) {
  Chip* ball = world.AddObject(CollisionShape::kSphere, false, diameter, diameter, diameter, 1.0f, 0, 0, 0);
  ball->position = position;
  ball->UpdateMatrices();
  return ball;
}
