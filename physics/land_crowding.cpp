// The most crowded square of a land: a sweep over x with a tree of counts over z.
#include "physics/land_crowding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A square of side s centred at (x, z) meets a closed box exactly when (x, z) lies in the box grown by
// s / 2 on every side. So the most boxes meeting one square is the most grown boxes holding one point:
// sweeping a line across x, each grown box adds its weight (1 for most counts) to its z interval while
// the line is inside it.
struct Event {
  double x;
  std::int64_t delta;  // +weight where the box begins, -weight where it ends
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
  void Add(std::size_t lo, std::size_t hi, std::int64_t v) {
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

  std::int64_t Max() const { return value_[1]; }

 private:
  void Apply(std::size_t p, std::int64_t v) {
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
  std::vector<std::int64_t> value_;
  std::vector<std::int64_t> added_;
};

// The box of a face in some plane, and what it counts.
struct Box {
  double x0, x1, z0, z1;
  std::int32_t face;
  std::int64_t weight = 1;
};

struct Most {
  std::int64_t count = 0;
  std::int32_t face = -1;
};

// The most boxes holding one point (the largest sum of their weights). Closed boxes count those that only touch; otherwise the boxes are
// open (those that only touch, and boxes of no area, do not count together), which is the same as
// counting half-open boxes [x0, x1) x [z0, z1) with the empty ones left out.
Most MostOverlapping(const std::vector<Box>& boxes, bool closed) {
  std::vector<double> zs;
  zs.reserve(2 * boxes.size());
  for (const Box& b : boxes) {
    zs.push_back(b.z0);
    zs.push_back(b.z1);
  }
  std::sort(zs.begin(), zs.end());
  zs.erase(std::unique(zs.begin(), zs.end()), zs.end());
  auto zIndex = [&zs](double z) {
    return static_cast<std::int32_t>(std::lower_bound(zs.begin(), zs.end(), z) - zs.begin());
  };

  std::vector<Event> events;
  events.reserve(2 * boxes.size());
  for (const Box& b : boxes) {
    if (!closed && !(b.x0 < b.x1 && b.z0 < b.z1)) continue;
    const std::int32_t lo = zIndex(b.z0);
    // A half-open interval ends before the leaf that begins at its upper end.
    const std::int32_t hi = zIndex(b.z1) - (closed ? 0 : 1);
    events.push_back({b.x0, +b.weight, lo, hi, b.face});
    events.push_back({b.x1, -b.weight, lo, hi, b.face});
  }
  // At one x, closed boxes that begin there count together with those that end there; half-open ones
  // do not.
  std::sort(events.begin(), events.end(), [closed](const Event& a, const Event& b) {
    if (a.x != b.x) return a.x < b.x;
    if ((a.delta > 0) != (b.delta > 0)) return closed ? a.delta > b.delta : a.delta < b.delta;
    return a.face < b.face;
  });

  Most most;
  MaxTree counts(zs.size());
  for (const Event& e : events) {
    counts.Add(static_cast<std::size_t>(e.lo), static_cast<std::size_t>(e.hi), e.delta);
    if (e.delta > 0 && counts.Max() > most.count) {
      most.count = counts.Max();
      most.face = e.face;
    }
  }
  return most;
}

// Whether a face's normal points more along y than along x or z.
bool FacesUpOrDown(const Vector3& n) {
  const float y = std::fabs(n.y);
  return y >= std::fabs(n.x) && y >= std::fabs(n.z);
}

}  // namespace

LandCrowding MostCrowdedSquare(std::span<const LandTriangle> triangles) {
  const double half = kCrowdingSquareSide * 0.5;
  std::vector<Box> boxes;
  boxes.reserve(triangles.size());
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const LandTriangle& t = triangles[i];
    if (t.degenerate != 0) continue;
    const double x = t.centroid.x, z = t.centroid.z;
    boxes.push_back({x - t.halfExtents.x - half, x + t.halfExtents.x + half, z - t.halfExtents.z - half,
                     z + t.halfExtents.z + half, static_cast<std::int32_t>(i)});
  }
  const Most most = MostOverlapping(boxes, true);
  LandCrowding crowding;
  crowding.faces = static_cast<std::int32_t>(most.count);
  if (most.face >= 0) {
    crowding.x = triangles[static_cast<std::size_t>(most.face)].centroid.x;
    crowding.z = triangles[static_cast<std::size_t>(most.face)].centroid.z;
  }
  return crowding;
}

LandLayers MostLayers(std::span<const LandTriangle> triangles) {
  std::vector<Box> boxes;
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const LandTriangle& t = triangles[i];
    if (t.degenerate != 0 || !FacesUpOrDown(t.normal)) continue;
    // The face's own box (the gathers' box, centred on the centroid, is larger), less the margin.
    const float xs[3] = {t.p0.x, t.p1.x, t.p2.x};
    const float zs[3] = {t.p0.z, t.p1.z, t.p2.z};
    boxes.push_back({*std::min_element(xs, xs + 3) + kLayerMargin, *std::max_element(xs, xs + 3) - kLayerMargin,
                     *std::min_element(zs, zs + 3) + kLayerMargin, *std::max_element(zs, zs + 3) - kLayerMargin,
                     static_cast<std::int32_t>(i)});
  }
  const Most most = MostOverlapping(boxes, false);
  LandLayers layers;
  if (most.face >= 0) {
    const Vector3& c = triangles[static_cast<std::size_t>(most.face)].centroid;
    layers = {static_cast<std::int32_t>(most.count), c.x, c.y, c.z};
  }
  return layers;
}

LandLayers MostSideLayers(std::span<const LandTriangle> triangles) {
  // Faces facing more along x are seen along x: their boxes in (z, y). The others in (x, y).
  std::vector<Box> alongX, alongZ;
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const LandTriangle& t = triangles[i];
    if (t.degenerate != 0 || FacesUpOrDown(t.normal)) continue;
    const bool seenAlongX = std::fabs(t.normal.x) >= std::fabs(t.normal.z);
    // The face's area as seen along x or z: half the length of its cross product's x or z part.
    const Vector3 cross = (t.p1 - t.p0).Cross(t.p2 - t.p0);
    const double seenArea = 0.5 * std::fabs(static_cast<double>(seenAlongX ? cross.x : cross.z));
    const double share = std::ceil(seenArea / kFullSideLayerArea * kSideLayerUnits);
    const auto weight = static_cast<std::int64_t>(std::clamp(share, 1.0, static_cast<double>(kSideLayerUnits)));
    const float us[3] = {seenAlongX ? t.p0.z : t.p0.x, seenAlongX ? t.p1.z : t.p1.x, seenAlongX ? t.p2.z : t.p2.x};
    const float ys[3] = {t.p0.y, t.p1.y, t.p2.y};
    (seenAlongX ? alongX : alongZ)
        .push_back({*std::min_element(us, us + 3) + kLayerMargin, *std::max_element(us, us + 3) - kLayerMargin,
                    *std::min_element(ys, ys + 3) + kLayerMargin, *std::max_element(ys, ys + 3) - kLayerMargin,
                    static_cast<std::int32_t>(i), weight});
  }
  Most most = MostOverlapping(alongX, false);
  const Most z = MostOverlapping(alongZ, false);
  if (z.count > most.count) most = z;
  LandLayers layers;
  if (most.face >= 0) {
    const Vector3& c = triangles[static_cast<std::size_t>(most.face)].centroid;
    // Whole layers, a share of one counting as one.
    const std::int64_t whole = (most.count + kSideLayerUnits - 1) / kSideLayerUnits;
    layers = {static_cast<std::int32_t>(std::min<std::int64_t>(whole, INT32_MAX)), c.x, c.y, c.z};
  }
  return layers;
}
