#include "physics/geometry.h"

#include <gtest/gtest.h>

#include "tests/base/math_test_util.h"

TEST(Geometry, RaySphereDistance) {
  const struct {
    const char* name;
    Vector3 origin, direction;
    float expected;
  } cases[] = {
      {"from outside toward the centre", {0, 0, -5}, {0, 0, 1}, 4},
      {"from the centre", {0, 0, 0}, {1, 0, 0}, 1},
      {"sphere behind the origin", {0, 0, 5}, {0, 0, 1}, -1},
      {"miss", {0, 3, -5}, {0, 0, 1}, -1},
      {"grazing", {0, 1, -5}, {0, 0, 1}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(RaySphereDistance({0, 0, 0}, 1, c.origin, c.direction), c.expected);
  }
}

TEST(Geometry, PlanesAndSegments) {
  const Vector3 up(0, 1, 0);
  Vector3 crossing;
  // A segment from y = 3 down to y = 1 crosses the plane y = 2 halfway.
  EXPECT_EQ(SegmentPlaneIntersection({0, 3, 0}, up, 2, {0, -2, 0}, &crossing), 0);
  ExpectNear(crossing, {0, 2, 0});
  // Entirely above the plane: the crossing lies outside.
  EXPECT_EQ(SegmentPlaneIntersection({0, 5, 0}, up, 2, {0, -2, 0}, &crossing), 1);
  ExpectNear(crossing, {0, 2, 0});
  // Parallel to the plane: 0.0001 stands in for the zero denominator, a far point.
  EXPECT_EQ(SegmentPlaneIntersection({0, 3, 0}, up, 2, {1, 0, 0}, &crossing), 1);
  EXPECT_FLOAT_EQ(crossing.x, -10000.0f);

  EXPECT_FLOAT_EQ(RayPlaneParameter({0, 5, 0}, up, {0, 2, 0}, {0, -1, 0}), 3.0f);
  EXPECT_FLOAT_EQ(RayPlaneParameter({0, 5, 0}, up, {0, 2, 0}, {1, 0, 0}), -30000.0f);
  ExpectNear(LinePlaneIntersection({1, 5, 1}, up, {0, 2, 0}, {0, -2, 0}), {1, 2, 1});
  ExpectNear(LinePlaneIntersectionByOffset({1, 5, 1}, up, 2, {0, 1, 0}), {1, 2, 1});
  EXPECT_FLOAT_EQ(PlaneDistance({0, 5, 0}, {0, 2, 0}, 4), 3.0f);  // plane y = 2, unnormalised normal

  ExpectNear(ClosestPointOnLine({3, 4, 0}, {0, 0, 0}, {2, 0, 0}), {3, 0, 0});
  const struct {
    const char* name;
    Vector3 p;
    float distance;
  } segment[] = {{"beside", {1, 2, 0}, 2}, {"beyond b", {5, 0, 0}, 3}, {"before a", {-3, 4, 0}, 5}};
  for (const auto& c : segment) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(PointSegmentDistance(c.p, {0, 0, 0}, {2, 0, 0}), c.distance);
  }
  EXPECT_FLOAT_EQ(PointSegmentDistance({3, 4, 0}, {0, 0, 0}, {0, 0, 0}), 5.0f);  // a point segment
}
