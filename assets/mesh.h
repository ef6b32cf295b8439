// A triangle mesh as the generated X files carry it: vertices with a normal and one pair of texture
// coordinates, triangles with a material index, and the materials in file order.
//
// Conventions of the files: left-handed axes with y up, metres; a triangle (a, b, c) faces the side
// that (b - a) x (c - a) points to, which is clockwise as seen from that side.
#pragma once

#include "assets/image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float s);
float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
float Length(Vec3 a);
Vec3 Normalized(Vec3 a);

// A rotation (rows are the images of the x, y and z axes) followed by a translation; row vectors.
struct Affine {
  Vec3 row[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 translation;

  Vec3 Point(Vec3 p) const;
  Vec3 Direction(Vec3 d) const;
};

// Proper rotations only (determinant +1), so facing is kept.
Affine RotationX(float degrees);
Affine RotationY(float degrees);
Affine RotationZ(float degrees);
Affine Translation(Vec3 t);
// a then b.
Affine Then(const Affine& a, const Affine& b);

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  float u = 0, v = 0;
};

struct MeshFace {
  std::uint32_t index[3];
  int material;
};

struct MeshMaterial {
  Rgba diffuse{1, 1, 1, 1};
  float power = 0;
  Vec3 specular;
  Vec3 emissive;
  std::string texture;  // file name beside the X file, or empty
};

struct Mesh {
  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<MeshFace> faces;
  std::vector<MeshMaterial> materials;

  int AddMaterial(const MeshMaterial& m);
  std::uint32_t AddVertex(Vec3 position, Vec3 normal, float u, float v);
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, int material);
  // A flat quad with corners clockwise as seen from its front; texture corners (0,0) (1,0) (1,1) (0,1)
  // unless given.
  void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material, float u0 = 0, float v0 = 0, float u1 = 1,
               float v1 = 1);
  // The same quad seen from both sides.
  void AddTwoSidedQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material);
  // Moves and turns the vertices from the given one on.
  void Transform(std::size_t firstVertex, const Affine& m);
  // Reorders the faces by material, keeping the order within each material.
  void SortFacesByMaterial();
};

}  // namespace assets
