// LandGrid: a uniform grid over the horizontal (x, z) boxes of the land's faces. A gather or a height
// query asks it for the faces whose boxes may reach the query, so the work follows the size of the
// query and not the size of the whole mesh. The grid only narrows: every caller applies the exact test
// of the plain search to each candidate, and orders its results as the plain search would.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "physics/land_triangle.h"

class LandGrid {
 public:
  // Cells covered by one query; empty when x0 > x1.
  struct CellRange {
    int x0 = 0;
    int x1 = -1;
    int z0 = 0;
    int z1 = -1;
  };

  // Files every face that is not degenerate. The faces must not change their geometry afterwards.
  void Build(std::span<const LandTriangle> triangles);
  void Clear();

  // The cells that any face passing the box test for a sphere (centre, radius) must lie in. A NaN
  // centre or radius passes no face and covers nothing.
  CellRange Query(const Vector3& centre, float radius) const;

  // Roughly how many candidates Visit would produce: callers take the plain pass when it is shorter.
  std::int64_t CandidateEstimate(const CellRange& range) const;

  // Calls visit(triangle index) for each candidate of the range; a face that spans several cells is
  // visited once for each of them.
  template <typename Visitor>
  void Visit(const CellRange& range, Visitor&& visit) const {
    for (int z = range.z0; z <= range.z1; ++z) {
      const std::int64_t row = static_cast<std::int64_t>(z) * dimX_;
      for (int x = range.x0; x <= range.x1; ++x) {
        const std::int64_t cell = row + x;
        for (std::int32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) visit(cellItems_[k]);
      }
    }
    for (std::int32_t t : oversized_) visit(t);
  }

 private:
  // Index of the cell column (or row) that holds coordinate v; not clamped.
  double CellCoordinate(double v, double origin) const;

  double originX_ = 0.0;
  double originZ_ = 0.0;
  double cellSize_ = 1.0;
  double inverseCellSize_ = 1.0;
  // Added to every query so that a face whose float box test passes by rounding is never missed.
  double slack_ = 0.0;
  int dimX_ = 0;
  int dimZ_ = 0;
  std::vector<std::int32_t> cellStart_;  // dimX_ * dimZ_ + 1 offsets into cellItems_
  std::vector<std::int32_t> cellItems_;  // per cell, ascending face indices
  // Faces whose boxes would cover too many cells; always candidates.
  std::vector<std::int32_t> oversized_;
};
