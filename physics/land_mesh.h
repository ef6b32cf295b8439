// LandMesh: the world's collision copy of the land. It owns the vertices and faces with their derived
// geometry, the four candidate lists that narrow the search step by step (coarse once a second, frame
// every frame, step every sub-step and tree, near per wheel or ball) and answers the contact and height
// queries. A grid over the faces keeps each gather proportional to the area it covers; the lists it
// produces are exactly those of the plain linear passes, in the same order.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "physics/land_grid.h"
#include "physics/land_triangle.h"
#include "base/vector3.h"

// Height that the height queries return when no face lies on the vertical line.
inline constexpr float kNoLandHeight = -1000000.0f;

// Limits of one land mesh: more than the land format can carry, and small enough that the mesh with
// its lists and grid stays within a few hundred megabytes. A loader refuses larger files.
inline constexpr std::int32_t kMaxLandVertices = 3 << 20;
inline constexpr std::int32_t kMaxLandTriangles = 1 << 20;

struct LandVertex {
  Vector3 position;
  Vector3 normal;      // smoothed over every face that meets at this position
  Vector3 faceNormal;  // normal of the last face in face order that uses the vertex
};

// One result of LandMesh::NearestContacts: the depth (negative on contact, kNoLandContact without) and,
// on contact, the face's normal and friction factors.
struct LandContact {
  float depth = kNoLandContact;
  Vector3 normal;
  float surfaceFriction2 = 0.0f;
  float surfaceFriction = 0.0f;
};

class LandMesh {
 public:
  // Zeroed vertices, faces with zeroed geometry and default surface values, and empty lists. Counts
  // must lie within 0 and the limits above.
  LandMesh(std::int32_t vertexCount, std::int32_t triangleCount);

  // A built mesh from plain arrays: positions, and three indices per face. Null when the counts are
  // outside the limits, the index count is not a multiple of 3, or an index names no vertex.
  static std::unique_ptr<LandMesh> FromArrays(std::span<const Vector3> positions,
                                              std::span<const std::uint32_t> indices);

  // Releases every array; the mesh is then empty and answers every query with its sentinel.
  void Free();

  // Derives all geometry from the vertex positions and the faces' indices and empties the lists.
  // Returns false, changing nothing, when an index names no vertex: the loader must then refuse the
  // land. Faces without a plane are marked degenerate and left out of every query.
  bool BuildTriangles();

  // Empties the coarse list and clears the listed flag of every face (before the coarse gathers). It
  // also counts the faces that can collide, so the surface values must be set before it is called
  // (the loader sets them before BuildTriangles, which calls it).
  void ClearCoarse();
  // Empties the frame list and clears the listed flag of the faces in the coarse list (before the frame
  // gathers of a frame).
  void ClearFrame();

  // Appends the faces whose boxes meet the sphere's box and that are not yet listed: from the whole
  // mesh (skipping pass-through faces) to the coarse list, and from the coarse list to the frame list.
  // Return the list's count.
  std::int32_t GatherCoarse(const Vector3& centre, float radius);
  std::int32_t GatherFrame(const Vector3& centre, float radius);
  // Rebuild the step list from the frame list, and the near list from the step list.
  std::int32_t GatherStep(const Vector3& centre, float radius);
  std::int32_t GatherNear(const Vector3& centre, float radius);

  // The deepest TestMovingPoint over the step list (the first of equal depths wins) with that face's
  // normal and friction factors, or kNoLandContact with the outputs untouched.
  // Searches of different `worker` numbers (below ContactSearchWorkers()) may run at the same time on
  // different threads; each number has scratch of its own, and the lists must not change meanwhile.
  float NearestContact(const Vector3& point, Vector3 motion, Vector3& contactNormal,
                       float& surfaceFriction2, float& surfaceFriction, int worker = 0) const;
  // NearestContact for each of several points that moved by the same motion (the active points of one
  // body), with one grid query for all of them: each contact is the one NearestContact gives, and a
  // point without contact keeps the normal and friction factors it came with.
  void NearestContacts(std::span<const Vector3> points, const Vector3& motion,
                       std::span<LandContact> contacts, int worker = 0) const;
  // Scratch for worker numbers below `workers`, made before the searches share out (may throw
  // std::bad_alloc, leaving the scratch already made).
  void ReserveContactSearchWorkers(int workers);
  int ContactSearchWorkers() const { return static_cast<int>(contactScratch_.size()); }
  // The same search over the whole step list, face by face (what NearestContact must always equal).
  float NearestContactPlain(const Vector3& point, Vector3 motion, Vector3& contactNormal,
                            float& surfaceFriction2, float& surfaceFriction) const;

  // The highest face on the vertical line through (x, z), pass-through faces included; kNoLandHeight
  // when there is none (or x or z is not finite).
  float TopHeight(float x, float z) const;
  // The highest face of the frame list on the vertical line through (x, z) below y; kNoLandHeight when
  // there is none.
  float HeightBelow(float x, float y, float z) const;

  std::int32_t vertexCount = 0;
  std::int32_t triangleCount = 0;
  std::vector<LandVertex> vertices;
  std::vector<LandTriangle> triangles;
  // The candidate lists hold face indices; each has capacity triangleCount. Read them freely, but change
  // them only through the gathers and the two Clear calls, which keep the grid's bookkeeping in step.
  std::vector<std::int32_t> stepList;
  std::int32_t stepCount = 0;
  std::vector<std::int32_t> frameList;
  std::int32_t frameCount = 0;
  std::vector<std::int32_t> coarseList;
  std::int32_t coarseCount = 0;
  std::vector<std::int32_t> nearList;
  std::int32_t materialCount = 0;  // material ranges of the loaded land (set and used by the loader)
  std::int32_t nearCount = 0;

 private:
  void SmoothVertexNormals();
  // Where face t stands in the coarse or frame list, or -1 when it is not there.
  std::int32_t CoarsePosition(std::int32_t t) const;
  std::int32_t FramePosition(std::int32_t t) const;
  // NearestContact's pass over the whole step list: the plain pass's result, with the faces that cannot
  // beat the best so far passed over early.
  float NearestContactScan(const Vector3& point, const Vector3& motion, Vector3& contactNormal,
                           float& surfaceFriction2, float& surfaceFriction) const;
  // What one contact search writes: the query stamp of NearestContact, which visits each candidate
  // face once, and the candidate faces of a NearestContacts batch with their step-list positions (kept
  // to spare the allocation). The search changes nothing else, so it stays a const query.
  struct BatchFace {
    std::int32_t face;
    std::int32_t position;
    float minX, maxX, minZ, maxZ;  // the box the batch's points test (see restingBoxes_)
  };
  // A cache line or more apart, so that two threads' searches never write the same line.
  struct alignas(64) ContactScratch {
    std::vector<std::uint32_t> stamp;
    std::uint32_t current = 0;
    std::vector<BatchFace> faces;
  };
  // Starts a contact search query: no face has been met under the new stamp.
  static void NewContactStamp(ContactScratch& scratch);
  // Sorts the entries appended to a list since `start` into the order of their source list.
  void SortAppended(std::vector<std::int32_t>& list, std::int32_t start, std::int32_t end,
                    const std::vector<std::int32_t>& sourcePosition);

  LandGrid grid_;
  // Per face: its position in the coarse and frame lists when it was appended (checked against the
  // list before use, so emptying a list needs no clean-up), and the query stamp that keeps a face
  // spanning several cells from entering the step list twice.
  std::vector<std::int32_t> coarsePosition_;
  std::vector<std::int32_t> framePosition_;
  std::vector<std::uint32_t> stamp_;
  // Per face: its position in the step list when the list was gathered (checked against the list).
  std::vector<std::int32_t> stepPosition_;
  // Per face: the length of its normal, the divisor of its plane distance, and its horizontal box
  // rounded outward to floats.
  struct FaceBox {
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
  };
  std::vector<float> normalLength_;
  std::vector<FaceBox> faceBoxes_;
  // Per face: its box widened by how far a resting point's probe (0.3 along the face normal) reaches
  // sideways, so that a resting point need only test its own position against it.
  std::vector<FaceBox> restingBoxes_;
  // Faces whose edge planes lean so far (more than 60 degrees from their side planes) that a point
  // they report may lie away from the face's box: NearestContact tries them for every point.
  std::vector<std::int32_t> looseFaces_;
  std::uint32_t currentStamp_ = 0;
  // One scratch per worker number; worker 0's always exists.
  mutable std::vector<ContactScratch> contactScratch_ = std::vector<ContactScratch>(1);
  // Points a NearestContacts batch searches together; more go point by point.
  static constexpr int kMaxBatchedPoints = 64;
  // Faces that a coarse gather can list (not degenerate, spinDamping not below 0), counted by
  // ClearCoarse.
  std::int32_t collidableCount_ = 0;
  // Whether a coarse gather has listed faces since the last ClearFrame (which then clears the whole
  // coarse list rather than only the frame list).
  bool coarseGatheredSinceFrameClear_ = false;
};

