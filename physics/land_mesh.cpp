// The land collision mesh: building the face geometry, the candidate gathers and the queries.
#include "physics/land_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/check.h"
#include "physics/geometry.h"

namespace {

// The single-precision value of 1/3 with which the centroid has always been computed.
constexpr float kOneThird = 0.33333334f;
// A face whose doubled area is at most this share of its longest edge squared (thinner than 1e-5 of its
// length) has no usable plane: its normal would be rounding noise.
constexpr float kSliverRatio = 1e-5f;
// Vertices sharing one position: up to this many are smoothed with the exact pairwise sums; beyond it
// (only in a pathological mesh) one running sum keeps the work linear.
constexpr std::size_t kExactSmoothingGroup = 256;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool HasNaN(const Vector3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

bool IsDegenerate(const LandTriangle& t, const Vector3& cross) {
  if (!Finite(t.p0) || !Finite(t.p1) || !Finite(t.p2) || !Finite(t.centroid) || !Finite(t.halfExtents)) {
    return true;
  }
  const Vector3 e0 = t.p1 - t.p0;
  const Vector3 e1 = t.p2 - t.p1;
  const Vector3 e2 = t.p0 - t.p2;
  const float longestSquared = std::max({e0.Dot(e0), e1.Dot(e1), e2.Dot(e2)});
  const float doubledArea = cross.Length();
  return !(std::isfinite(doubledArea) && doubledArea > kSliverRatio * longestSquared);
}

void DeriveShape(LandTriangle& t) {
  t.centroid = (t.p0 + t.p1 + t.p2) * kOneThird;
  t.halfExtents = Vector3();
  t.radius = 0.0f;
  for (const Vector3* p : {&t.p0, &t.p1, &t.p2}) {
    const Vector3 d = *p - t.centroid;
    t.halfExtents.x = std::max(t.halfExtents.x, std::fabs(d.x));
    t.halfExtents.y = std::max(t.halfExtents.y, std::fabs(d.y));
    t.halfExtents.z = std::max(t.halfExtents.z, std::fabs(d.z));
    t.radius = std::max(t.radius, d.Length());
  }
}

void ClearPlanes(LandTriangle& t) {
  t.normal = Vector3();
  t.planeOffset = 0.0f;
  for (int i = 0; i < 3; ++i) {
    t.edgeNormals[i] = Vector3();
    t.edgeOffsets[i] = 0.0f;
    t.sideNormals[i] = Vector3();
    t.sideOffsets[i] = 0.0f;
  }
}

// A point inside the three edge planes and within delta of the face plane lies within
// delta * tan(lean) of the face, lean being the angle between an edge plane and its side plane. Up to
// 60 degrees (cosine 0.5) that is under 2 delta, so the face's box, a little widened, holds every
// crossing point the face can report. Edge normals that could not be normalised give no such bound.
bool EdgePlanesHugTheFace(const LandTriangle& t) {
  for (int i = 0; i < 3; ++i) {
    const float length = t.edgeNormals[i].Length();
    if (!(length > 0.99f && length < 1.01f)) return false;
    if (!(t.edgeNormals[i].Dot(t.sideNormals[i]) > 0.5f)) return false;
  }
  return true;
}

// Widening of a point's search box for the rounding of the crossing point and the lean of the edge
// planes (the crossing lies within about 1e-4 of the plane even when the motion runs along it).
constexpr float kContactSearchSlack = 0.01f;
constexpr float kContactSearchRelativeSlack = 1e-5f;
// How far below a resting point a face is looked for (TestMovingPoint's probe).
constexpr float kRestingSearchReach = 0.3f;

// A resting point's probe runs 0.3 along the face normal; the resting boxes and the batch's grid query
// allow for it when the normal is a unit vector (anything else makes the face a loose one).
constexpr double kProbeWidening = 1.0 + 1e-6;
bool ProbeStaysNear(const LandTriangle& t) {
  return std::fabs(t.normal.x) <= 1.0001f && std::fabs(t.normal.z) <= 1.0001f;
}

// One face of a contact search: a strictly deeper contact replaces the best so far, so the first of
// equal depths stays.
void TryMovingPoint(const LandTriangle& t, const Vector3& point, const Vector3& motion, float& best,
                    Vector3& contactNormal, float& surfaceFriction2, float& surfaceFriction) {
  Vector3 unused;
  const float depth = t.TestMovingPoint(point, motion, unused);
  if (depth < best) {
    best = depth;
    contactNormal = t.normal;
    surfaceFriction2 = t.surfaceFriction2;
    surfaceFriction = t.surfaceFriction;
  }
}

// One face of the fast search. The plain pass keeps the first strictly deeper contact in step-list order,
// which is the contact of least depth and, among equal depths, of lowest step-list position; so the
// faces may be tried in any order as long as a face wins by that rule. TestMovingPoint reports either
// the point's distance below the face plane or no contact, so a face whose plane distance cannot win is
// passed over without its segment and edge tests. `normalLength` is the length of the face normal,
// `resting` whether the motion counts as resting, `position` the face's place in the step list.
[[gnu::always_inline]] inline void TryFaceForContact(const LandTriangle& t, float normalLength, std::int32_t position,
                              const Vector3& point, const Vector3& motion, bool resting, float& best,
                              std::int32_t& bestPosition, Vector3& contactNormal, float& surfaceFriction2,
                              float& surfaceFriction) {
  if (t.degenerate != 0 || t.spinDamping < 0.0f) return;
  const float d = (t.normal.Dot(point) - t.planeOffset) / normalLength;
  if (!(d < 0.0f) || d > best || (d == best && position > bestPosition)) return;
  const Vector3 m = resting ? t.normal * -land_triangle_detail::kRestingProbe : motion;
  Vector3 crossing;
  if (SegmentPlaneIntersection(point - m, t.normal, t.planeOffset, m, &crossing) != 0) return;
  if (!t.InsideEdgePlanes(crossing)) return;
  best = d;
  bestPosition = position;
  contactNormal = t.normal;
  surfaceFriction2 = t.surfaceFriction2;
  surfaceFriction = t.surfaceFriction;
}

// The float nearest to v on the outer side: not above v for a lower bound, not below it for an upper.
float OutwardFloat(double v, bool upper) {
  float f = static_cast<float>(v);
  if (upper && static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  if (!upper && static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}

}  // namespace

LandMesh::LandMesh(std::int32_t vertexCount_, std::int32_t triangleCount_)
    : vertexCount(vertexCount_), triangleCount(triangleCount_) {
  VANTOR_CHECK(vertexCount >= 0 && vertexCount <= kMaxLandVertices);
  VANTOR_CHECK(triangleCount >= 0 && triangleCount <= kMaxLandTriangles);
  const auto faces = static_cast<std::size_t>(triangleCount);
  vertices.resize(static_cast<std::size_t>(vertexCount));
  triangles.resize(faces);
  stepList.resize(faces);
  frameList.resize(faces);
  coarseList.resize(faces);
  nearList.resize(faces);
  coarsePosition_.assign(faces, -1);
  framePosition_.assign(faces, -1);
  stamp_.assign(faces, 0);
  stepPosition_.assign(faces, -1);
  normalLength_.assign(faces, 0.0f);
  faceBoxes_.assign(faces, FaceBox{});
  restingBoxes_.assign(faces, FaceBox{});
  for (ContactScratch& scratch : contactScratch_) scratch.stamp.assign(faces, 0);
}

std::unique_ptr<LandMesh> LandMesh::FromArrays(std::span<const Vector3> positions,
                                               std::span<const std::uint32_t> indices) {
  if (positions.size() > static_cast<std::size_t>(kMaxLandVertices) || indices.size() % 3 != 0 ||
      indices.size() / 3 > static_cast<std::size_t>(kMaxLandTriangles)) {
    return nullptr;
  }
  auto mesh = std::make_unique<LandMesh>(static_cast<std::int32_t>(positions.size()),
                                         static_cast<std::int32_t>(indices.size() / 3));
  for (std::size_t i = 0; i < positions.size(); ++i) mesh->vertices[i].position = positions[i];
  for (std::size_t t = 0; t < indices.size() / 3; ++t) {
    for (int k = 0; k < 3; ++k) mesh->triangles[t].indices[k] = indices[3 * t + k];
  }
  if (!mesh->BuildTriangles()) return nullptr;
  return mesh;
}

void LandMesh::Free() {
  vertices = {};
  triangles = {};
  stepList = {};
  frameList = {};
  coarseList = {};
  nearList = {};
  coarsePosition_ = {};
  framePosition_ = {};
  stamp_ = {};
  stepPosition_ = {};
  normalLength_ = {};
  faceBoxes_ = {};
  restingBoxes_ = {};
  for (ContactScratch& scratch : contactScratch_) scratch = {};
  looseFaces_ = {};
  grid_.Clear();
  vertexCount = 0;
  triangleCount = 0;
  collidableCount_ = 0;
  stepCount = 0;
  frameCount = 0;
  coarseCount = 0;
  nearCount = 0;
}

bool LandMesh::BuildTriangles() {
  for (const LandTriangle& t : triangles) {
    for (std::uint32_t index : t.indices) {
      if (index >= static_cast<std::uint32_t>(vertexCount)) return false;
    }
  }
  for (LandVertex& v : vertices) v.normal = v.faceNormal = Vector3();

  // Pass 1: positions, centroid, box and plane; each vertex takes the normal of its last face.
  for (LandTriangle& t : triangles) {
    t.p0 = vertices[t.indices[0]].position;
    t.p1 = vertices[t.indices[1]].position;
    t.p2 = vertices[t.indices[2]].position;
    DeriveShape(t);
    ClearPlanes(t);
    const Vector3 cross = (t.p1 - t.p0).Cross(t.p2 - t.p0);
    t.degenerate = IsDegenerate(t, cross) ? 1 : 0;
    if (t.degenerate != 0) continue;
    t.normal = cross.Normalize();
    t.planeOffset = t.centroid.Dot(t.normal);
    for (std::uint32_t index : t.indices) vertices[index].normal = vertices[index].faceNormal = t.normal;
  }

  // Pass 2: vertices at one place share a normal made of the face normals meeting there.
  SmoothVertexNormals();

  // Pass 3: side planes stand on the face's edges; edge planes lean with the smoothed vertex normals.
  for (LandTriangle& t : triangles) {
    if (t.degenerate != 0) continue;
    const Vector3* corners[3] = {&t.p0, &t.p1, &t.p2};
    for (int i = 0; i < 3; ++i) {
      const int b = (i + 1) % 3;
      const Vector3& pa = *corners[i];
      const Vector3& pb = *corners[b];
      const Vector3 edge = pa - pb;
      t.sideNormals[i] = t.normal.Cross(edge).NormalizeSafe();
      t.sideOffsets[i] = pa.Dot(t.sideNormals[i]);
      const Vector3 m = (vertices[t.indices[i]].normal + vertices[t.indices[b]].normal) * 0.5f;
      t.edgeNormals[i] = m.Cross(edge).NormalizeSafe();
      t.edgeOffsets[i] = ((pa + pb) * 0.5f).Dot(t.edgeNormals[i]);
    }
  }
  for (std::int32_t i = 0; i < triangleCount; ++i) {
    const LandTriangle& t = triangles[i];
    normalLength_[i] = t.normal.Length();
    faceBoxes_[i] = {OutwardFloat(double{t.centroid.x} - t.halfExtents.x, false),
                     OutwardFloat(double{t.centroid.x} + t.halfExtents.x, true),
                     OutwardFloat(double{t.centroid.z} - t.halfExtents.z, false),
                     OutwardFloat(double{t.centroid.z} + t.halfExtents.z, true)};
    const double probeX = double{land_triangle_detail::kRestingProbe} * std::fabs(double{t.normal.x}) * kProbeWidening;
    const double probeZ = double{land_triangle_detail::kRestingProbe} * std::fabs(double{t.normal.z}) * kProbeWidening;
    restingBoxes_[i] = {OutwardFloat(double{faceBoxes_[i].minX} - probeX, false),
                        OutwardFloat(double{faceBoxes_[i].maxX} + probeX, true),
                        OutwardFloat(double{faceBoxes_[i].minZ} - probeZ, false),
                        OutwardFloat(double{faceBoxes_[i].maxZ} + probeZ, true)};
  }
  for (ContactScratch& scratch : contactScratch_) scratch.faces.reserve(1024);
  looseFaces_.clear();
  for (std::int32_t i = 0; i < triangleCount; ++i) {
    if (triangles[i].degenerate == 0 && (!EdgePlanesHugTheFace(triangles[i]) || !ProbeStaysNear(triangles[i])))
      looseFaces_.push_back(i);
  }

  grid_.Build(triangles);
  ClearCoarse();
  stepCount = frameCount = nearCount = 0;
  std::fill(coarsePosition_.begin(), coarsePosition_.end(), -1);
  std::fill(framePosition_.begin(), framePosition_.end(), -1);
  std::fill(stamp_.begin(), stamp_.end(), 0u);
  std::fill(stepPosition_.begin(), stepPosition_.end(), -1);
  currentStamp_ = 0;
  for (ContactScratch& scratch : contactScratch_) {
    std::fill(scratch.stamp.begin(), scratch.stamp.end(), 0u);
    scratch.current = 0;
  }
  return true;
}

// The plain form compares every pair of vertices: for i in order, for each later j at exactly the same
// position, normal_i += faceNormal_j and normal_j += faceNormal_i; then normal_i is normalised. So a
// vertex v of a group g0 < g1 < ... ends with its own normal plus the face normals of the others in
// ascending order, skipping itself. Sorting the vertices by position finds the groups in n log n and
// adds in that same order, so the floats come out identical.
void LandMesh::SmoothVertexNormals() {
  std::vector<std::int32_t> order;
  order.reserve(vertices.size());
  for (std::int32_t i = 0; i < vertexCount; ++i) {
    if (!HasNaN(vertices[i].position)) order.push_back(i);  // NaN equals nothing
  }
  std::sort(order.begin(), order.end(), [this](std::int32_t a, std::int32_t b) {
    const Vector3& pa = vertices[a].position;
    const Vector3& pb = vertices[b].position;
    if (pa.x != pb.x) return pa.x < pb.x;
    if (pa.y != pb.y) return pa.y < pb.y;
    if (pa.z != pb.z) return pa.z < pb.z;
    return a < b;  // groups list their vertices in ascending order
  });

  std::vector<Vector3> smoothed;
  for (std::size_t begin = 0; begin < order.size();) {
    std::size_t end = begin + 1;
    while (end < order.size() && vertices[order[end]].position == vertices[order[begin]].position) ++end;
    const std::size_t size = end - begin;
    smoothed.assign(size, Vector3());
    if (size <= kExactSmoothingGroup) {
      for (std::size_t k = 0; k < size; ++k) {
        Vector3 n = vertices[order[begin + k]].normal;
        for (std::size_t j = 0; j < size; ++j) {
          if (j != k) n += vertices[order[begin + j]].faceNormal;
        }
        smoothed[k] = n.NormalizeSafe();
      }
    } else {
      Vector3 total;
      for (std::size_t j = begin; j < end; ++j) total += vertices[order[j]].faceNormal;
      for (std::size_t k = 0; k < size; ++k) {
        const LandVertex& v = vertices[order[begin + k]];
        smoothed[k] = (v.normal + (total - v.faceNormal)).NormalizeSafe();
      }
    }
    for (std::size_t k = 0; k < size; ++k) vertices[order[begin + k]].normal = smoothed[k];
    begin = end;
  }
  // A vertex with a NaN coordinate matches nothing and is only normalised.
  for (LandVertex& v : vertices) {
    if (HasNaN(v.position)) v.normal = v.normal.NormalizeSafe();
  }
}

void LandMesh::ClearCoarse() {
  collidableCount_ = 0;
  for (LandTriangle& t : triangles) {
    t.listed = 0;
    if (t.degenerate == 0 && !(t.spinDamping < 0.0f)) ++collidableCount_;
  }
  coarseCount = 0;
}

void LandMesh::ClearFrame() {
  // Between two frame clears only the coarse gathers and the frame gathers list faces. Without a coarse
  // gather since the last clear the listed faces are those of the frame list; clearing them leaves the
  // flags as clearing the whole coarse list does, without touching every face of the coarse list.
  if (coarseGatheredSinceFrameClear_) {
    for (std::int32_t i = 0; i < coarseCount; ++i) triangles[coarseList[i]].listed = 0;
  } else {
    for (std::int32_t i = 0; i < frameCount; ++i) triangles[frameList[i]].listed = 0;
  }
  coarseGatheredSinceFrameClear_ = false;
  frameCount = 0;
}

std::int32_t LandMesh::CoarsePosition(std::int32_t t) const {
  const std::int32_t p = coarsePosition_[t];
  return (p >= 0 && p < coarseCount && coarseList[p] == t) ? p : -1;
}

std::int32_t LandMesh::FramePosition(std::int32_t t) const {
  const std::int32_t p = framePosition_[t];
  return (p >= 0 && p < frameCount && frameList[p] == t) ? p : -1;
}

void LandMesh::SortAppended(std::vector<std::int32_t>& list, std::int32_t start, std::int32_t end,
                            const std::vector<std::int32_t>& sourcePosition) {
  // Positions in the source list are distinct, so the order has no ties.
  std::sort(list.begin() + start, list.begin() + end, [&sourcePosition](std::int32_t a, std::int32_t b) {
    return sourcePosition[a] < sourcePosition[b];
  });
}

std::int32_t LandMesh::GatherCoarse(const Vector3& centre, float radius) {
  coarseGatheredSinceFrameClear_ = true;
  // Once every face that can collide is listed, no pass could add one: many trees on a small land
  // would otherwise each scan the whole mesh.
  if (coarseCount >= collidableCount_) return coarseCount;
  const std::int32_t start = coarseCount;
  auto consider = [&](std::int32_t t) {
    LandTriangle& tri = triangles[t];
    // A pass-through face (spinDamping below 0) is never listed.
    if (tri.listed != 0 || tri.degenerate != 0 || tri.spinDamping < 0.0f) return;
    if (coarseCount >= triangleCount || !tri.BoxOverlaps(centre, radius)) return;
    tri.listed = 1;
    coarseList[coarseCount++] = t;
  };
  const LandGrid::CellRange range = grid_.Query(centre, radius);
  if (grid_.CandidateEstimate(range) < triangleCount) {
    grid_.Visit(range, consider);
    std::sort(coarseList.begin() + start, coarseList.begin() + coarseCount);  // index order
  } else {
    for (std::int32_t t = 0; t < triangleCount; ++t) consider(t);
  }
  for (std::int32_t i = start; i < coarseCount; ++i) {
    if (CoarsePosition(coarseList[i]) < 0) coarsePosition_[coarseList[i]] = i;
  }
  return coarseCount;
}

std::int32_t LandMesh::GatherFrame(const Vector3& centre, float radius) {
  const std::int32_t start = frameCount;
  auto consider = [&](std::int32_t t) {
    LandTriangle& tri = triangles[t];
    if (tri.listed != 0 || frameCount >= triangleCount || !tri.BoxOverlaps(centre, radius)) return;
    tri.listed = 1;
    frameList[frameCount++] = t;
  };
  const LandGrid::CellRange range = grid_.Query(centre, radius);
  if (grid_.CandidateEstimate(range) < coarseCount) {
    grid_.Visit(range, [&](std::int32_t t) {
      // A listed face is skipped by consider anyway; testing that first saves the list lookup.
      if (triangles[t].listed == 0 && CoarsePosition(t) >= 0) consider(t);
    });
    SortAppended(frameList, start, frameCount, coarsePosition_);  // coarse-list order
  } else {
    for (std::int32_t i = 0; i < coarseCount; ++i) consider(coarseList[i]);
  }
  for (std::int32_t i = start; i < frameCount; ++i) {
    if (FramePosition(frameList[i]) < 0) framePosition_[frameList[i]] = i;
  }
  return frameCount;
}

std::int32_t LandMesh::GatherStep(const Vector3& centre, float radius) {
  stepCount = 0;
  const LandGrid::CellRange range = grid_.Query(centre, radius);
  if (grid_.CandidateEstimate(range) < frameCount) {
    if (++currentStamp_ == 0) {  // wrapped: forget every old stamp
      std::fill(stamp_.begin(), stamp_.end(), 0u);
      currentStamp_ = 1;
    }
    grid_.Visit(range, [&](std::int32_t t) {
      if (stamp_[t] == currentStamp_) return;
      stamp_[t] = currentStamp_;
      if (FramePosition(t) >= 0 && triangles[t].BoxOverlaps(centre, radius)) stepList[stepCount++] = t;
    });
    SortAppended(stepList, 0, stepCount, framePosition_);  // frame-list order
  } else {
    for (std::int32_t i = 0; i < frameCount; ++i) {
      if (triangles[frameList[i]].BoxOverlaps(centre, radius)) stepList[stepCount++] = frameList[i];
    }
  }
  for (std::int32_t i = 0; i < stepCount; ++i) stepPosition_[stepList[i]] = i;
  return stepCount;
}

std::int32_t LandMesh::GatherNear(const Vector3& centre, float radius) {
  nearCount = 0;
  for (std::int32_t i = 0; i < stepCount; ++i) {
    if (triangles[stepList[i]].BoxOverlaps(centre, radius)) nearList[nearCount++] = stepList[i];
  }
  return nearCount;
}

// Only a face whose box comes near the point's motion segment can report it, so the grid hands over
// the faces near that segment; those in the step list are tried, and the deepest wins with the first of
// equal depths in step-list order, as in the plain pass.
float LandMesh::NearestContact(const Vector3& point, Vector3 motion, Vector3& contactNormal,
                               float& surfaceFriction2, float& surfaceFriction, int worker) const {
  VANTOR_CHECK(worker >= 0 && worker < ContactSearchWorkers());
  ContactScratch& scratch = contactScratch_[worker];
  // The segment runs from point - motion to the point; a resting point looks up to 0.3 around it.
  const Vector3 start = point - motion;
  const float reach = kRestingSearchReach + kContactSearchSlack +
                      kContactSearchRelativeSlack * (std::fabs(point.x) + std::fabs(point.z) + motion.Length());
  const float x0 = std::min(start.x, point.x) - reach, x1 = std::max(start.x, point.x) + reach;
  const float z0 = std::min(start.z, point.z) - reach, z1 = std::max(start.z, point.z) + reach;
  const Vector3 centre((x0 + x1) * 0.5f, point.y, (z0 + z1) * 0.5f);
  const float radius = std::max(x1 - x0, z1 - z0) * 0.5f;
  if (!std::isfinite(radius) || !Finite(centre) || !std::isfinite(point.y)) {
    return NearestContactScan(point, motion, contactNormal, surfaceFriction2, surfaceFriction);
  }
  const LandGrid::CellRange range = grid_.Query(centre, radius);
  if (grid_.CandidateEstimate(range) + static_cast<std::int64_t>(looseFaces_.size()) >= stepCount) {
    return NearestContactScan(point, motion, contactNormal, surfaceFriction2, surfaceFriction);
  }

  // Each candidate of the step list once (a face filed in several cells is visited for each).
  NewContactStamp(scratch);
  const bool resting = motion.Length() < land_triangle_detail::kRestingMotion;
  float best = kNoLandContact;
  std::int32_t bestPosition = stepCount;
  // The loose faces are tried whatever their boxes. Every other face reports only crossings inside its
  // own box (widened by far less than the search box's slack), so one whose box misses the search box
  // cannot report; a cell of the grid also lists faces that only touch it.
  auto consider = [&](std::int32_t t, bool loose) {
    const FaceBox& box = faceBoxes_[t];
    if (!loose && (box.maxX < x0 || box.minX > x1 || box.maxZ < z0 || box.minZ > z1)) return;
    if (scratch.stamp[t] == scratch.current) return;
    scratch.stamp[t] = scratch.current;
    const std::int32_t p = stepPosition_[t];
    if (p < 0 || p >= stepCount || stepList[p] != t) return;
    TryFaceForContact(triangles[t], normalLength_[t], p, point, motion, resting, best, bestPosition,
                      contactNormal, surfaceFriction2, surfaceFriction);
  };
  for (std::int32_t t : looseFaces_) consider(t, true);
  grid_.Visit(range, [&](std::int32_t t) { consider(t, false); });
  return best;
}

void LandMesh::ReserveContactSearchWorkers(int workers) {
  const std::size_t faces = stepPosition_.size();
  while (static_cast<int>(contactScratch_.size()) < workers) {
    ContactScratch scratch;
    scratch.stamp.assign(faces, 0);
    scratch.faces.reserve(1024);
    contactScratch_.push_back(std::move(scratch));
  }
}

void LandMesh::NewContactStamp(ContactScratch& scratch) {
  if (++scratch.current == 0) {  // wrapped: forget every old stamp
    std::fill(scratch.stamp.begin(), scratch.stamp.end(), 0u);
    scratch.current = 1;
  }
}

void LandMesh::NearestContacts(std::span<const Vector3> points, const Vector3& motion,
                               std::span<LandContact> contacts, int worker) const {
  VANTOR_CHECK(contacts.size() >= points.size());
  VANTOR_CHECK(worker >= 0 && worker < ContactSearchWorkers());
  ContactScratch& scratch = contactScratch_[worker];
  const int count = static_cast<int>(points.size());
  // Each point's search box as NearestContact makes it; points whose box is not finite, and batches
  // too large for the boxes kept here, go point by point.
  struct SearchBox {
    float x0, x1, z0, z1;
  };
  SearchBox boxes[kMaxBatchedPoints];
  bool batched[kMaxBatchedPoints];
  float ux0 = 0.0f, ux1 = 0.0f, uz0 = 0.0f, uz1 = 0.0f;
  int batchedCount = 0;
  const float motionLength = motion.Length();
  // A moving point's crossing lies on its segment, a resting point's on the probe below it, which each
  // face's resting box allows for; the search box adds only the slack for the rounding of the crossing
  // and the lean of the edge planes.
  const bool resting = motionLength < land_triangle_detail::kRestingMotion;
  for (int k = 0; k < count; ++k) {
    const Vector3& point = points[k];
    LandContact& c = contacts[k];
    if (k >= kMaxBatchedPoints) {
      c.depth = NearestContact(point, motion, c.normal, c.surfaceFriction2, c.surfaceFriction, worker);
      continue;
    }
    const Vector3 start = resting ? point : point - motion;
    const float slack =
        kContactSearchSlack + kContactSearchRelativeSlack * (std::fabs(point.x) + std::fabs(point.z) + motionLength);
    SearchBox& b = boxes[k];
    b.x0 = std::min(start.x, point.x) - slack;
    b.x1 = std::max(start.x, point.x) + slack;
    b.z0 = std::min(start.z, point.z) - slack;
    b.z1 = std::max(start.z, point.z) + slack;
    const Vector3 centre((b.x0 + b.x1) * 0.5f, point.y, (b.z0 + b.z1) * 0.5f);
    const float radius = std::max(b.x1 - b.x0, b.z1 - b.z0) * 0.5f;
    batched[k] = std::isfinite(radius) && Finite(centre) && std::isfinite(point.y);
    if (!batched[k]) {
      c.depth = NearestContact(point, motion, c.normal, c.surfaceFriction2, c.surfaceFriction, worker);
      continue;
    }
    if (batchedCount == 0) {
      ux0 = b.x0, ux1 = b.x1, uz0 = b.z0, uz1 = b.z1;
    } else {
      ux0 = std::min(ux0, b.x0), ux1 = std::max(ux1, b.x1);
      uz0 = std::min(uz0, b.z0), uz1 = std::max(uz1, b.z1);
    }
    ++batchedCount;
  }
  if (batchedCount == 0) return;
  const int firstCount = count < kMaxBatchedPoints ? count : kMaxBatchedPoints;

  // One grid query for the union of the boxes (for resting points as far out as a resting box reaches
  // beyond its face's box). Where it would hand over more faces than the step list holds, the whole
  // list is scanned for each point.
  const float probeReach = resting ? kRestingSearchReach + kContactSearchSlack : 0.0f;
  const LandGrid::CellRange range = grid_.Query(Vector3((ux0 + ux1) * 0.5f, 0.0f, (uz0 + uz1) * 0.5f),
                                                std::max(ux1 - ux0, uz1 - uz0) * 0.5f + probeReach);
  if (grid_.CandidateEstimate(range) + static_cast<std::int64_t>(looseFaces_.size()) >= stepCount) {
    for (int k = 0; k < firstCount; ++k) {
      if (!batched[k]) continue;
      LandContact& c = contacts[k];
      c.depth = NearestContactScan(points[k], motion, c.normal, c.surfaceFriction2, c.surfaceFriction);
    }
    return;
  }

  // The candidates of the step list, each once with the box its points test: the loose faces, then the
  // faces whose boxes meet the union of the search boxes. Each point then tries the loose faces and
  // those whose boxes meet its own search box.
  const std::vector<FaceBox>& searchBoxes = resting ? restingBoxes_ : faceBoxes_;
  NewContactStamp(scratch);
  scratch.faces.clear();
  auto collect = [&](std::int32_t t, bool loose) {
    const FaceBox& box = searchBoxes[t];
    if (!loose && (box.maxX < ux0 || box.minX > ux1 || box.maxZ < uz0 || box.minZ > uz1)) return;
    if (scratch.stamp[t] == scratch.current) return;
    scratch.stamp[t] = scratch.current;
    const std::int32_t p = stepPosition_[t];
    if (p < 0 || p >= stepCount || stepList[p] != t) return;
    scratch.faces.push_back({t, p, box.minX, box.maxX, box.minZ, box.maxZ});
  };
  for (std::int32_t t : looseFaces_) collect(t, true);
  const std::size_t looseCount = scratch.faces.size();
  grid_.Visit(range, [&](std::int32_t t) { collect(t, false); });

  const BatchFace* faces = scratch.faces.data();
  const std::size_t faceCount = scratch.faces.size();
  for (int k = 0; k < firstCount; ++k) {
    if (!batched[k]) continue;
    const SearchBox& b = boxes[k];
    LandContact& c = contacts[k];
    float best = kNoLandContact;
    std::int32_t bestPosition = stepCount;
    for (std::size_t i = 0; i < faceCount; ++i) {
      const BatchFace& f = faces[i];
      if (i >= looseCount && (f.maxX < b.x0 || f.minX > b.x1 || f.maxZ < b.z0 || f.minZ > b.z1)) continue;
      TryFaceForContact(triangles[f.face], normalLength_[f.face], f.position, points[k], motion, resting, best,
                        bestPosition, c.normal, c.surfaceFriction2, c.surfaceFriction);
    }
    c.depth = best;
  }
}

float LandMesh::NearestContactScan(const Vector3& point, const Vector3& motion, Vector3& contactNormal,
                                   float& surfaceFriction2, float& surfaceFriction) const {
  const bool resting = motion.Length() < land_triangle_detail::kRestingMotion;
  float best = kNoLandContact;
  std::int32_t bestPosition = stepCount;
  for (std::int32_t i = 0; i < stepCount; ++i) {
    const std::int32_t t = stepList[i];
    TryFaceForContact(triangles[t], normalLength_[t], i, point, motion, resting, best, bestPosition,
                      contactNormal, surfaceFriction2, surfaceFriction);
  }
  return best;
}

float LandMesh::NearestContactPlain(const Vector3& point, Vector3 motion, Vector3& contactNormal,
                                    float& surfaceFriction2, float& surfaceFriction) const {
  float best = kNoLandContact;
  for (std::int32_t i = 0; i < stepCount; ++i) {
    const LandTriangle& t = triangles[stepList[i]];
    TryMovingPoint(t, point, motion, best, contactNormal, surfaceFriction2, surfaceFriction);
  }
  return best;
}

float LandMesh::TopHeight(float x, float z) const {
  if (!std::isfinite(x) || !std::isfinite(z)) return kNoLandHeight;
  const Vector3 foot(x, 0.0f, z);
  const Vector3 up(0.0f, 1.0f, 0.0f);
  float best = kNoLandHeight;
  // The highest hit does not depend on the order in which the faces are tried.
  auto consider = [&](std::int32_t t) {
    const LandTriangle& tri = triangles[t];
    if (tri.degenerate != 0) return;
    const Vector3 hit = LinePlaneIntersection(foot, tri.normal, tri.centroid, up);
    if (tri.InsideSidePlanes(hit) && hit.y > best) best = hit.y;
  };
  const LandGrid::CellRange range = grid_.Query(foot, 0.0f);
  if (grid_.CandidateEstimate(range) < triangleCount) {
    grid_.Visit(range, consider);
  } else {
    for (std::int32_t t = 0; t < triangleCount; ++t) consider(t);
  }
  return best;
}

float LandMesh::HeightBelow(float x, float y, float z) const {
  const Vector3 foot(x, 0.0f, z);
  const Vector3 up(0.0f, 1.0f, 0.0f);
  float best = kNoLandHeight;
  for (std::int32_t i = 0; i < frameCount; ++i) {
    const LandTriangle& tri = triangles[frameList[i]];
    const Vector3 hit = LinePlaneIntersection(foot, tri.normal, tri.centroid, up);
    if (tri.InsideSidePlanes(hit) && hit.y < y && hit.y > best) best = hit.y;
  }
  return best;
}
