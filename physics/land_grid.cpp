// The uniform grid over the land faces' horizontal boxes.
#include "physics/land_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/float_to_int.h"

namespace {

// A face whose box covers more cells than this is kept in one list that every query visits, so that a
// few huge faces cannot multiply the grid's memory.
constexpr std::int64_t kMaxCellsPerFace = 16;
// Cells per axis at most, and cells in all at most twice the face count (plus a few for tiny meshes).
constexpr double kMaxCellsPerAxis = 4096.0;
constexpr std::int64_t kCellsPerFace = 2;
// Relative slack for the float rounding of the box test (its error is a few units in the last place,
// about 1e-7 of the magnitudes involved).
constexpr double kRoundingSlack = 1e-6;
// A vertical face (normal.y exactly 0) meets a vertical line through the guarded denominator 0.0001 of
// the line-plane test, so the height query finds it up to 0.0001 * |y| off its plane: its box is widened
// by that much so that the grid never hides such a hit.
constexpr double kVerticalFaceReach = 1e-4;

struct FaceBox {
  double x0, x1, z0, z1;
};

FaceBox BoxOf(const LandTriangle& t) {
  double padX = 0.0;
  double padZ = 0.0;
  if (t.normal.y == 0.0f) {
    const double reach = kVerticalFaceReach * (std::fabs(double{t.centroid.y}) + t.halfExtents.y);
    padX = reach;
    padZ = reach;
  }
  const double cx = t.centroid.x;
  const double cz = t.centroid.z;
  return {cx - t.halfExtents.x - padX, cx + t.halfExtents.x + padX, cz - t.halfExtents.z - padZ,
          cz + t.halfExtents.z + padZ};
}

// The box shrunk by `by` on every side; a side shorter than twice that shrinks to its middle.
FaceBox Shrunk(const FaceBox& b, double by) {
  const auto side = [by](double lo, double hi, double& outLo, double& outHi) {
    if (hi - lo > 2.0 * by) {
      outLo = lo + by;
      outHi = hi - by;
    } else {
      outLo = outHi = lo + (hi - lo) * 0.5;
    }
  };
  FaceBox s = b;
  side(b.x0, b.x1, s.x0, s.x1);
  side(b.z0, b.z1, s.z0, s.z1);
  return s;
}

int ClampCell(double coordinate, int dim) {
  if (coordinate < 0.0) return 0;
  if (coordinate > dim - 1) return dim - 1;
  return FloatToInt<int>(coordinate);
}

}  // namespace

void LandGrid::Clear() {
  dimX_ = 0;
  dimZ_ = 0;
  cellStart_.clear();
  cellItems_.clear();
  oversized_.clear();
}

double LandGrid::CellCoordinate(double v, double origin) const {
  return std::floor((v - origin) * inverseCellSize_);
}

void LandGrid::Build(std::span<const LandTriangle> triangles) {
  Clear();
  std::vector<FaceBox> boxes(triangles.size());
  std::vector<double> widths;
  widths.reserve(triangles.size());
  double minX = std::numeric_limits<double>::infinity();
  double minZ = minX;
  double maxX = -minX;
  double maxZ = -minX;
  double largestMagnitude = 0.0;
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const LandTriangle& t = triangles[i];
    if (t.degenerate != 0) continue;
    const FaceBox b = BoxOf(t);
    boxes[i] = b;
    minX = std::min(minX, b.x0);
    maxX = std::max(maxX, b.x1);
    minZ = std::min(minZ, b.z0);
    maxZ = std::max(maxZ, b.z1);
    widths.push_back(std::max(b.x1 - b.x0, b.z1 - b.z0));
    largestMagnitude = std::max({largestMagnitude, std::fabs(double{t.centroid.x}),
                                 std::fabs(double{t.centroid.z}), double{t.halfExtents.x},
                                 double{t.halfExtents.z}});
  }
  if (widths.empty()) return;

  // Cells about as wide as a typical face (the median, so that a few huge faces do not coarsen it).
  std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
  const double extentX = maxX - minX;
  const double extentZ = maxZ - minZ;
  const double faceCount = static_cast<double>(widths.size());
  slack_ = kRoundingSlack * (largestMagnitude + 1.0);
  cellSize_ = std::max({widths[widths.size() / 2], std::max(extentX, extentZ) / kMaxCellsPerAxis,
                        slack_});
  const std::int64_t cellCap = kCellsPerFace * static_cast<std::int64_t>(faceCount) + 16;
  for (;;) {
    dimX_ = FloatToInt<int>(extentX / cellSize_) + 1;
    dimZ_ = FloatToInt<int>(extentZ / cellSize_) + 1;
    if (static_cast<std::int64_t>(dimX_) * dimZ_ <= cellCap) break;
    cellSize_ *= 1.25;
  }
  inverseCellSize_ = 1.0 / cellSize_;
  originX_ = minX;
  originZ_ = minZ;

  // Counting sort into compressed rows; faces go in ascending order, so each cell lists them ascending.
  const std::int64_t cellCount = static_cast<std::int64_t>(dimX_) * dimZ_;
  std::vector<CellRange> covered(triangles.size());
  cellStart_.assign(static_cast<std::size_t>(cellCount) + 1, 0);
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    if (triangles[i].degenerate != 0) continue;
    // Filed by its box shrunk by the slack that every query adds twice over, so that a face whose box
    // ends on a cell border (a regular mesh's faces all do) is not filed in the next cell as well.
    const FaceBox b = Shrunk(boxes[i], slack_);
    CellRange r{ClampCell(CellCoordinate(b.x0, originX_), dimX_),
                ClampCell(CellCoordinate(b.x1, originX_), dimX_),
                ClampCell(CellCoordinate(b.z0, originZ_), dimZ_),
                ClampCell(CellCoordinate(b.z1, originZ_), dimZ_)};
    const std::int64_t cells = static_cast<std::int64_t>(r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1);
    if (cells > kMaxCellsPerFace) {
      oversized_.push_back(static_cast<std::int32_t>(i));
      continue;
    }
    covered[i] = r;
    for (int z = r.z0; z <= r.z1; ++z) {
      for (int x = r.x0; x <= r.x1; ++x) ++cellStart_[static_cast<std::size_t>(z) * dimX_ + x + 1];
    }
  }
  for (std::int64_t c = 0; c < cellCount; ++c) cellStart_[c + 1] += cellStart_[c];
  cellItems_.resize(static_cast<std::size_t>(cellStart_[cellCount]));
  std::vector<std::int32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const CellRange& r = covered[i];
    for (int z = r.z0; z <= r.z1; ++z) {
      for (int x = r.x0; x <= r.x1; ++x) {
        cellItems_[fill[static_cast<std::size_t>(z) * dimX_ + x]++] = static_cast<std::int32_t>(i);
      }
    }
  }
}

LandGrid::CellRange LandGrid::Query(const Vector3& centre, float radius) const {
  CellRange range;
  if (dimX_ == 0 || std::isnan(centre.x) || std::isnan(centre.z) || std::isnan(radius)) return range;
  // A negative radius only shrinks the box test, so the query box of radius 0 still holds every hit.
  const double r = std::max(double{radius}, 0.0);
  // Twice the build's slack: once for the rounding, once for the shrinking of the filed boxes.
  const double slackX = 2.0 * slack_ + kRoundingSlack * (std::fabs(double{centre.x}) + r);
  const double slackZ = 2.0 * slack_ + kRoundingSlack * (std::fabs(double{centre.z}) + r);
  double x0 = CellCoordinate(centre.x - r - slackX, originX_);
  double x1 = CellCoordinate(centre.x + r + slackX, originX_);
  double z0 = CellCoordinate(centre.z - r - slackZ, originZ_);
  double z1 = CellCoordinate(centre.z + r + slackZ, originZ_);
  // An infinite centre with an infinite radius gives inf - inf: the float test passes every face then.
  if (std::isnan(x0)) x0 = -std::numeric_limits<double>::infinity();
  if (std::isnan(x1)) x1 = std::numeric_limits<double>::infinity();
  if (std::isnan(z0)) z0 = -std::numeric_limits<double>::infinity();
  if (std::isnan(z1)) z1 = std::numeric_limits<double>::infinity();
  if (x1 < 0.0 || z1 < 0.0 || x0 > dimX_ - 1 || z0 > dimZ_ - 1) return range;
  range.x0 = ClampCell(x0, dimX_);
  range.x1 = ClampCell(x1, dimX_);
  range.z0 = ClampCell(z0, dimZ_);
  range.z1 = ClampCell(z1, dimZ_);
  return range;
}

std::int64_t LandGrid::CandidateEstimate(const CellRange& range) const {
  const std::int64_t oversized = static_cast<std::int64_t>(oversized_.size());
  if (range.x0 > range.x1 || range.z0 > range.z1) return oversized;
  const std::int64_t cells = static_cast<std::int64_t>(range.x1 - range.x0 + 1) * (range.z1 - range.z0 + 1);
  const std::int64_t allCells = static_cast<std::int64_t>(dimX_) * dimZ_;
  const std::int64_t items = static_cast<std::int64_t>(cellItems_.size());
  // Cells times the mean items per cell, rounded up; at least one visit per cell.
  return cells + (cells * items + allCells - 1) / allCells + oversized;
}
