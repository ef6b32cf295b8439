// The most crowded square of a land: a sweep over x with a tree of counts over z.
#include "physics/land_crowding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace {

// A square of side s centred at (x, z) meets a closed box exactly when (x, z) lies in the box grown by
// s / 2 on every side. So the most boxes meeting one square is the most grown boxes holding one point:
// sweeping a line across x, each grown box adds 1 to its z interval while the line is inside it.
struct Event {
  double x;
  std::int32_t delta;  // +1 where the box begins, -1 where it ends
  std::int32_t lo;     // the box's z interval, as indices into the sorted z ends
  std::int32_t hi;
  std::int32_t face;
};

// Range add and the maximum over all leaves: node p holds the largest leaf below it plus what was
// added to its whole range.
class MaxTree {
 public:
  explicit MaxTree(std::size_t leaves)
      : size_(std::bit_ceil(std::max<std::size_t>(leaves, 1))), value_(2 * size_, 0), added_(size_, 0) {}

  // Adds v to leaves [lo, hi].
  void Add(std::size_t lo, std::size_t hi, std::int32_t v) {
    std::size_t l = lo + size_;
    std::size_t r = hi + size_ + 1;
    const std::size_t l0 = l;
    const std::size_t r0 = r - 1;
    for (; l < r; l >>= 1, r >>= 1) {
      if (l & 1) Apply(l++, v);
      if (r & 1) Apply(--r, v);
    }
    Rebuild(l0);
    Rebuild(r0);
  }

  std::int32_t Max() const { return value_[1]; }

 private:
  void Apply(std::size_t p, std::int32_t v) {
    value_[p] += v;
    if (p < size_) added_[p] += v;
  }
  void Rebuild(std::size_t p) {
    while (p > 1) {
      p >>= 1;
      value_[p] = std::max(value_[2 * p], value_[2 * p + 1]) + added_[p];
    }
  }

  std::size_t size_;
  std::vector<std::int32_t> value_;
  std::vector<std::int32_t> added_;
};

}  // namespace

LandCrowding MostCrowdedSquare(std::span<const LandTriangle> triangles) {
  const double half = kCrowdingSquareSide * 0.5;
  std::size_t faces = 0;
  for (const LandTriangle& t : triangles) faces += t.degenerate == 0 ? 1 : 0;
  std::vector<double> zs;
  zs.reserve(2 * faces);
  for (const LandTriangle& t : triangles) {
    if (t.degenerate != 0) continue;
    zs.push_back(double{t.centroid.z} - t.halfExtents.z - half);
    zs.push_back(double{t.centroid.z} + t.halfExtents.z + half);
  }
  std::sort(zs.begin(), zs.end());
  zs.erase(std::unique(zs.begin(), zs.end()), zs.end());
  auto zIndex = [&zs](double z) {
    return static_cast<std::int32_t>(std::lower_bound(zs.begin(), zs.end(), z) - zs.begin());
  };

  std::vector<Event> events;
  events.reserve(2 * faces);
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const LandTriangle& t = triangles[i];
    if (t.degenerate != 0) continue;
    const auto face = static_cast<std::int32_t>(i);
    const std::int32_t lo = zIndex(double{t.centroid.z} - t.halfExtents.z - half);
    const std::int32_t hi = zIndex(double{t.centroid.z} + t.halfExtents.z + half);
    events.push_back({double{t.centroid.x} - t.halfExtents.x - half, +1, lo, hi, face});
    events.push_back({double{t.centroid.x} + t.halfExtents.x + half, -1, lo, hi, face});
  }
  // Boxes are closed: at one x, those that begin there count together with those that end there.
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    if (a.x != b.x) return a.x < b.x;
    return a.delta != b.delta ? a.delta > b.delta : a.face < b.face;
  });

  LandCrowding most;
  MaxTree counts(zs.size());
  for (const Event& e : events) {
    counts.Add(static_cast<std::size_t>(e.lo), static_cast<std::size_t>(e.hi), e.delta);
    if (e.delta > 0 && counts.Max() > most.faces) {
      most.faces = counts.Max();
      most.x = triangles[static_cast<std::size_t>(e.face)].centroid.x;
      most.z = triangles[static_cast<std::size_t>(e.face)].centroid.z;
    }
  }
  return most;
}
