// Construction of the solid shapes. Each function adds vertices with their own normals, so flat
// sides stay flat-shaded and round ones smooth.
#include "assets/shapes.h"

#include <cmath>

#include "base/scalar_math.h"

namespace assets {
namespace {

// Two pi for full turns; half turns use kPi.
constexpr float kTwoPi = 6.2831853f;

}  // namespace

void AddBox(Mesh& mesh, Vec3 c, Vec3 size, int topMaterial, int bottomMaterial, int sideMaterial) {
  // c is the centre and size the full extents, so each face sits half a size from c.
  const float x0 = c.x - size.x / 2, x1 = c.x + size.x / 2;
  const float y0 = c.y - size.y / 2, y1 = c.y + size.y / 2;
  const float z0 = c.z - size.z / 2, z1 = c.z + size.z / 2;
  // Each face clockwise as seen from outside.
  mesh.AddQuad({x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}, topMaterial);     // +y
  mesh.AddQuad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, bottomMaterial);  // -y
  mesh.AddQuad({x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}, sideMaterial);    // -z
  mesh.AddQuad({x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, {x1, y0, z1}, sideMaterial);    // +z
  mesh.AddQuad({x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, sideMaterial);    // -x
  mesh.AddQuad({x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {x1, y0, z0}, sideMaterial);    // +x
}

void AddFrustumY(Mesh& mesh, Vec3 c, float r0, float r1, float height, int segments, int sideMaterial,
                 int topMaterial, int bottomMaterial) {
  const float y0 = c.y - height / 2, y1 = c.y + height / 2;
  // The side's normal leans by the slope of the wall.
  const float slope = (r0 - r1) / height;
  const std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
  // Running to segments inclusive gives the seam two vertex columns, u = 0 and u = 1, so the
  // texture wraps without a jump.
  for (int i = 0; i <= segments; ++i) {
    const float a = kTwoPi * i / segments;
    const float ca = std::cos(a), sa = std::sin(a);
    const Vec3 n = Normalized({ca, slope, sa});
    const float u = static_cast<float>(i) / segments;
    mesh.AddVertex({c.x + ca * r0, y0, c.z + sa * r0}, n, u, 1);
    mesh.AddVertex({c.x + ca * r1, y1, c.z + sa * r1}, n, u, 0);
  }
  for (int i = 0; i < segments; ++i) {
    // Vertices come in bottom/top pairs per column, so column i starts at first + 2i and the next
    // column two further on.
    const std::uint32_t b0 = first + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    // Going round with the angle (x towards z) is clockwise as seen from outside.
    mesh.AddTriangle(b0, t0, t1, sideMaterial);
    mesh.AddTriangle(b0, t1, b1, sideMaterial);
  }
  auto cap = [&](float y, float r, bool top, int material) {
    // A zero radius, as at a cone's tip, gets no cap.
    if (r <= 0) return;
    const Vec3 n{0, top ? 1.0f : -1.0f, 0};
    const std::uint32_t centre = mesh.AddVertex({c.x, y, c.z}, n, 0.5f, 0.5f);
    const std::uint32_t ring = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int i = 0; i < segments; ++i) {
      const float a = kTwoPi * i / segments;
      const float ca = std::cos(a), sa = std::sin(a);
      // The cap texture is the disc inscribed in the unit square, centred at (0.5, 0.5), with +z
      // running up the image.
      mesh.AddVertex({c.x + ca * r, y, c.z + sa * r}, n, 0.5f + 0.5f * ca, 0.5f - 0.5f * sa);
    }
    for (int i = 0; i < segments; ++i) {
      // Cap rings have no seam duplicate, so the modulo closes the last triangle back to the first
      // ring vertex.
      const std::uint32_t a = ring + i, b = ring + (i + 1) % segments;
      if (top)
        mesh.AddTriangle(centre, b, a, material);
      else
        mesh.AddTriangle(centre, a, b, material);
    }
  };
  cap(y1, r1, true, topMaterial);
  cap(y0, r0, false, bottomMaterial);
}

void AddTubeY(Mesh& mesh, Vec3 c, float outer, float inner, float height, int segments, int material) {
  const float y0 = c.y - height / 2, y1 = c.y + height / 2;
  auto wall = [&](float r, bool outward) {
    const std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int i = 0; i <= segments; ++i) {
      const float a = kTwoPi * i / segments;
      const float ca = std::cos(a), sa = std::sin(a);
      const Vec3 n = outward ? Vec3{ca, 0, sa} : Vec3{-ca, 0, -sa};
      // u runs 0 to 4 round the wall, repeating the texture four times.
      const float u = 4.0f * i / segments;
      mesh.AddVertex({c.x + ca * r, y0, c.z + sa * r}, n, u, 1);
      mesh.AddVertex({c.x + ca * r, y1, c.z + sa * r}, n, u, 0);
    }
    for (int i = 0; i < segments; ++i) {
      const std::uint32_t b0 = first + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
      if (outward) {
        mesh.AddTriangle(b0, t0, t1, material);
        mesh.AddTriangle(b0, t1, b1, material);
      } else {
        // The inner wall faces the axis, so its normals point inward and each triangle winds the
        // other way.
        mesh.AddTriangle(b0, t1, t0, material);
        mesh.AddTriangle(b0, b1, t1, material);
      }
    }
  };
  // The ends are rings between inner and outer radius, with u round the ring and v from 0 inside
  // to 1 outside.
  auto flat = [&](float y, bool top) {
    const Vec3 n{0, top ? 1.0f : -1.0f, 0};
    const std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int i = 0; i <= segments; ++i) {
      const float a = kTwoPi * i / segments;
      const float ca = std::cos(a), sa = std::sin(a);
      const float u = static_cast<float>(i) / segments;
      mesh.AddVertex({c.x + ca * inner, y, c.z + sa * inner}, n, u, 0);
      mesh.AddVertex({c.x + ca * outer, y, c.z + sa * outer}, n, u, 1);
    }
    for (int i = 0; i < segments; ++i) {
      const std::uint32_t i0 = first + 2 * i, o0 = i0 + 1, i1 = i0 + 2, o1 = i0 + 3;
      if (top) {
        mesh.AddTriangle(i0, i1, o1, material);
        mesh.AddTriangle(i0, o1, o0, material);
      } else {
        mesh.AddTriangle(i0, o1, i1, material);
        mesh.AddTriangle(i0, o0, o1, material);
      }
    }
  };
  wall(outer, true);
  wall(inner, false);
  flat(y1, true);
  flat(y0, false);
}

void AddSphere(Mesh& mesh, Vec3 c, float r, int slices, int stacks, const std::vector<int>& sliceMaterials,
               bool inward) {
  const std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
  for (int j = 0; j <= stacks; ++j) {
    // polar runs from 0 at the top pole (y = +r) to pi at the bottom, so row j sits at height r
    // cos(polar).
    const float polar = kPi * j / stacks;
    const float sp = std::sin(polar), cp = std::cos(polar);
    for (int i = 0; i <= slices; ++i) {
      const float a = kTwoPi * i / slices;
      const Vec3 n{sp * std::cos(a), cp, sp * std::sin(a)};
      mesh.AddVertex(c + n * r, inward ? n * -1.0f : n, static_cast<float>(i) / slices,
                     static_cast<float>(j) / stacks);
    }
  }
  const int row = slices + 1;
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      // Materials cycle over the slices: {a, b} gives alternating a and b segments round the
      // sphere.
      const int material = sliceMaterials[static_cast<std::size_t>(i) % sliceMaterials.size()];
      // a and b are columns i and i + 1 of this row, d and e the row below; in the first stack a
      // and b both sit on the pole, so the a-b-e triangle would be degenerate and is skipped.
      const std::uint32_t a = first + j * row + i, b = a + 1, d = a + row, e = d + 1;
      // Seen from outside, going down a stack and round with the angle is clockwise.
      if (j != 0) {
        // An inward sphere is seen from inside, so normals and winding are flipped together.
        if (inward)
          mesh.AddTriangle(a, e, b, material);
        else
          mesh.AddTriangle(a, b, e, material);
      }
      // In the last stack d and e both sit on the bottom pole, so the a-e-d triangle is skipped
      // likewise.
      if (j != stacks - 1) {
        if (inward)
          mesh.AddTriangle(a, d, e, material);
        else
          mesh.AddTriangle(a, e, d, material);
      }
    }
}

void AddTorusZ(Mesh& mesh, float major, float minor, int segments, int sides, int material) {
  const std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
  for (int i = 0; i <= segments; ++i) {
    const float a = kTwoPi * i / segments;
    // The ring lies in the xy plane round the z axis; radial points from the axis to the tube
    // centre at angle a.
    const Vec3 radial{std::cos(a), std::sin(a), 0};
    for (int j = 0; j <= sides; ++j) {
      const float b = kTwoPi * j / sides;
      // The tube normal mixes the radial direction and z by angle b, and the vertex is the tube
      // centre plus minor times that normal.
      const Vec3 n = radial * std::cos(b) + Vec3{0, 0, std::sin(b)};
      mesh.AddVertex(radial * major + n * minor, n, static_cast<float>(i) / segments, static_cast<float>(j) / sides);
    }
  }
  const int row = sides + 1;
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j) {
      const std::uint32_t a = first + i * row + j, b = a + 1, d = a + row, e = d + 1;
      mesh.AddTriangle(a, d, e, material);
      mesh.AddTriangle(a, e, b, material);
    }
}

void AddPrismY(Mesh& mesh, const std::vector<Vec3>& polygon, float y0, float y1, int topMaterial,
               int bottomMaterial, int sideMaterial) {
  const std::size_t n = polygon.size();
  // Indices wrap modulo n so the side after the last vertex closes back to the first.
  auto at = [&](std::size_t i, float y) { return Vec3{polygon[i % n].x, y, polygon[i % n].z}; };
  // Top: clockwise from above as given; bottom: reversed.
  {
    const Vec3 up{0, 1, 0};
    const std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
    // Texture coordinates take x and z straight from the polygon around 0.5, so a polygon within
    // ±0.5 maps inside the unit square.
    for (std::size_t i = 0; i < n; ++i) mesh.AddVertex(at(i, y1), up, 0.5f + polygon[i].x, 0.5f - polygon[i].z);
    // A fan from vertex 0, which covers the polygon exactly when it is convex.
    for (std::size_t i = 1; i + 1 < n; ++i) mesh.AddTriangle(first, first + i, first + i + 1, topMaterial);
  }
  {
    const Vec3 down{0, -1, 0};
    const std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (std::size_t i = 0; i < n; ++i) mesh.AddVertex(at(i, y0), down, 0.5f + polygon[i].x, 0.5f + polygon[i].z);
    for (std::size_t i = 1; i + 1 < n; ++i) mesh.AddTriangle(first, first + i + 1, first + i, bottomMaterial);
  }
  // Each side quad runs from vertex i + 1 to i along the top, then down, facing outward for the
  // top's clockwise order.
  for (std::size_t i = 0; i < n; ++i) mesh.AddQuad(at(i + 1, y1), at(i, y1), at(i, y0), at(i + 1, y0), sideMaterial);
}

void AddBillboard(Mesh& mesh, int material) {
  // A unit square in the xy plane centred on the origin, so any scale applied to it is its size.
  mesh.AddQuad({-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, material);
}

void AddCrossedQuadsY(Mesh& mesh, float y0, float y1, float w, int planes, int material) {
  for (int p = 0; p < planes; ++p) {
    // The planes spread over half a turn because each two-sided quad already spans both
    // directions: planes = 2 gives 0 and 90 degrees, a cross.
    const float a = kPi * p / planes;
    // w is the half-width: each quad runs from -w to +w along its direction.
    const float cx = std::cos(a) * w, cz = std::sin(a) * w;
    mesh.AddTwoSidedQuad({-cx, y1, -cz}, {cx, y1, cz}, {cx, y0, cz}, {-cx, y0, -cz}, material);
  }
}

}  // namespace assets

