// DrawSource: where the point pairs of a joint solve take the draw that orders their two solves, one
// per pair: from the shared generator as the solve comes to each pair, or from a stretch of the
// generator's draws made up front in the order the solve on one thread would take them. A branch of a
// tree solved on a step worker reads its own stretch, so every pair gets the draw it would get on one
// thread (joint_tree_shared.cpp).
#pragma once

#include <cstdint>

#include "base/random.h"

class DrawSource {
 public:
  // Draws from the generator.
  DrawSource() = default;
  // Reads the draws made up front, from `draws` on.
  explicit DrawSource(const std::uint16_t* draws) : next_(draws) {}

  int Next() { return next_ != nullptr ? *next_++ : Rand(); }

  // Passes over the draws of a branch that was solved elsewhere (draws made up front only).
  void Skip(std::int32_t count) {
    if (next_ != nullptr) next_ += count;
  }

 private:
  const std::uint16_t* next_ = nullptr;
};
