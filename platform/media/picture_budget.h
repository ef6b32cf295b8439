// The memory that decoded pictures take, counted against one bound: every picture a mesh keeps (the
// land's and the scene meshes' textures) is held through the program's budget for as long as it lives.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "platform/media/image.h"

// The decoded pictures (RGBA bytes) that one load (a land, a mesh) may take.
constexpr std::size_t kMaxLoadPictureBytes = std::size_t{256} << 20;
// Those that the program's meshes may hold together: one load's, and room for the program's own
// pictures (a few MiB) besides.
constexpr std::size_t kMaxPictureBytes = std::size_t{320} << 20;

class PictureBudget {
 public:
  constexpr PictureBudget(std::size_t limit, std::size_t loadLimit) : limit_(limit), loadLimit_(loadLimit) {}
  PictureBudget(const PictureBudget&) = delete;
  PictureBudget& operator=(const PictureBudget&) = delete;

  std::size_t Limit() const { return limit_; }
  std::size_t LoadLimit() const { return loadLimit_; }
  // The bytes of the pictures held now.
  std::size_t Held() const { return held_.load(); }
  // What a load may take: at most LoadLimit, and no more than keeps the pictures held within Limit
  // once the pictures of `replaced` bytes that the load replaces go.
  std::size_t Available(std::size_t replaced) const;
  // `image` counted as held until the last copy of the pointer goes. The budget must outlive it.
  std::shared_ptr<const Image> Hold(Image image);

 private:
  std::size_t limit_;
  std::size_t loadLimit_;
  std::atomic<std::size_t> held_{0};
};

// The budget of every picture the program's meshes hold (never destroyed: pictures of globals may
// outlive any other object).
extern constinit PictureBudget g_ProgramPictures;
