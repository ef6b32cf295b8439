// The land ray test: the nearest face along the ray, from either side, pass-through faces included, and
// the far sentinel when nothing is met.
#include "app/scene/land_ray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "physics/world.h"

namespace {

// NaN and infinity feed the cases that expect a miss when the origin or direction is not finite.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Three stacked squares over [-1, 1] x [-1, 1] at heights 0, 2 (pass-through) and 5, one tilted face
// far to the side, and one face without area.
std::unique_ptr<LandMesh> Stack() {
  std::vector<Vector3> positions;
  std::vector<std::uint32_t> indices;
  // Each square is split along its (-1, -1) to (1, 1) diagonal into two triangles, so the squares
  // at heights 0, 2 and 5 become triangles 0-1, 2-3 and 4-5.
  for (float y : {0.0f, 2.0f, 5.0f}) {
    const auto base = static_cast<std::uint32_t>(positions.size());
    positions.insert(positions.end(), {{-1, y, -1}, {-1, y, 1}, {1, y, 1}, {1, y, -1}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  auto base = static_cast<std::uint32_t>(positions.size());
  // All three points satisfy y = x - 20, so a ray straight down at x = 21 meets the slope at
  // height 1, 9 below a start at y = 10.
  positions.insert(positions.end(), {{20, 0, -1}, {20, 0, 1}, {22, 2, 0}});  // a 45-degree slope
  indices.insert(indices.end(), {base, base + 1, base + 2});
  base = static_cast<std::uint32_t>(positions.size());
  positions.insert(positions.end(), {{-5, 1, -5}, {5, 1, 5}, {0, 1, 0}});  // collinear points
  indices.insert(indices.end(), {base, base + 1, base + 2});
  auto land = LandMesh::FromArrays(positions, indices);
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a helper that returns a value; the
  // caller's ASSERT stops the test on null.
  EXPECT_NE(land, nullptr);
  if (land != nullptr) {
    // Triangles 2 and 3 are the height-2 square, and the cases below still expect the ray to stop
    // on them.
    land->triangles[2].spinDamping = land->triangles[3].spinDamping = -1.0f;
  }
  return land;
}

}  // namespace

TEST(LandRayTest, NearestFaceAlongTheRay) {
  const std::unique_ptr<LandMesh> land = Stack();
  ASSERT_NE(land, nullptr);
  const Vector3 down(0, -1, 0);
  const Vector3 up(0, 1, 0);
  const float diagonal = std::sqrt(0.5f);
  struct Case {
    const char* name;
    Vector3 origin, direction;
    float expected;
  };
  // From y = 10 with direction (0, -2, 0), the top face 5 below gives the ray parameter 5 / 2 =
  // 2.5. The normal case starts 2 units back from (20.5, 0.5, 0), which lies on the slope, so it
  // gives 2.
  const Case cases[] = {
      {"from high above: the top face", {0.25f, 100000, 0.5f}, down, 100000.0f - 5.0f},
      {"between the top and the pass-through face", {0.25f, 3, 0.5f}, down, 1.0f},
      {"below the pass-through face: the ground", {-0.5f, 1.5f, 0.25f}, down, 1.5f},
      {"from underneath, through the back of a face", {0.5f, -4, -0.5f}, up, 4.0f},
      {"on the diagonal edge shared by two faces", {0.5f, 7, 0.5f}, down, 2.0f},
      {"on a corner", {1, 6, -1}, down, 1.0f},
      {"starting on a face", {0, 5, 0}, down, 0.0f},
      {"a longer direction gives the ray parameter", {0, 10, 0}, {0, -2, 0}, 2.5f},
      {"straight down onto the slope", {21, 10, 0}, {0, -1, 0}, 9.0f},
      {"up the slope's normal from below", {20.5f + 2 * diagonal, 0.5f - 2 * diagonal, 0}, {-diagonal, diagonal, 0}, 2.0f},
      {"beside every face", {3, 10, 0}, down, kLandRayMiss},
      {"every face behind the ray", {0, -1, 0}, down, kLandRayMiss},
      {"parallel to the faces", {-5, 2, 0.5f}, {1, 0, 0}, kLandRayMiss},
      {"through the face without area only", {3, 10, 3}, down, kLandRayMiss},
      {"zero direction", {0, 10, 0}, {0, 0, 0}, kLandRayMiss},
      {"NaN origin", {kNaN, 10, 0}, down, kLandRayMiss},
      {"infinite origin", {0, kInf, 0}, down, kLandRayMiss},
      {"NaN direction", {0, 10, 0}, {0, kNaN, 0}, kLandRayMiss},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float got = IntersectLand(land.get(), c.origin, c.direction);
    // A miss must equal the sentinel exactly.
    if (c.expected == kLandRayMiss) {
      EXPECT_EQ(got, kLandRayMiss);
    } else {
      // The tolerance grows with the value: about 1 for 99995, and 1e-5 for values up to 1.
      EXPECT_NEAR(got, c.expected, 1e-5f * std::max(1.0f, c.expected));
    }
  }
}

// A null mesh, a LandMesh(0, 0) and a mesh emptied by Free each give 100000.
TEST(LandRayTest, NoLandGivesTheSentinel) {
  EXPECT_EQ(IntersectLand(nullptr, Vector3(0, 10, 0), Vector3(0, -1, 0)), 100000.0f);
  LandMesh empty(0, 0);
  EXPECT_EQ(IntersectLand(&empty, Vector3(0, 10, 0), Vector3(0, -1, 0)), 100000.0f);
  const std::unique_ptr<LandMesh> land = Stack();
  land->Free();
  EXPECT_EQ(IntersectLand(land.get(), Vector3(0, 10, 0), Vector3(0, -1, 0)), 100000.0f);
}

// The ray is queried through its LandRay base and reads the land the world holds at each call: a
// miss before any land, 5 from y = 10 to the top face once the stack is moved in, and a miss again
// after ReleaseLand.
TEST(LandRayTest, TheWorldsRayFollowsTheLandItHolds) {
  World world(1.0f / 30.0f, 10);
  const WorldLandRay ray(world);
  const LandRay& asSeen = ray;
  EXPECT_EQ(asSeen.Distance(Vector3(0, 10, 0), Vector3(0, -1, 0)), kLandRayMiss);
  LandMesh* land = world.CreateLand(0, 0);
  ASSERT_NE(land, nullptr);
  *land = std::move(*Stack());
  EXPECT_EQ(asSeen.Distance(Vector3(0.5f, 10, -0.25f), Vector3(0, -1, 0)), 5.0f);
  world.ReleaseLand();
  EXPECT_EQ(asSeen.Distance(Vector3(0.5f, 10, -0.25f), Vector3(0, -1, 0)), kLandRayMiss);
}
