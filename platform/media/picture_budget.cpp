/*
 * Counts the decoded picture bytes held across the program: Hold wraps each image in a shared
 * pointer whose deleter takes its size back off the count, and Available turns that count into
 * what one load may take. The global budget is constinit and trivially destructible, so deleters
 * that run at exit still count down.
 */
#include "platform/media/picture_budget.h"

#include <algorithm>
#include <type_traits>
#include <utility>

constinit PictureBudget g_ProgramPictures{kMaxPictureBytes, kMaxLoadPictureBytes};

static_assert(std::is_trivially_destructible_v<PictureBudget>, "pictures released at exit still count down");

std::size_t PictureBudget::Available(std::size_t replaced) const {
  const std::size_t held = Held();
  const std::size_t others = held - std::min(held, replaced);
  // With a limit of 320 MiB, 300 held and 100 replaced: others is 200 and 120 MiB is left, below
  // the 256 MiB load limit.
  return std::min(loadLimit_, others < limit_ ? limit_ - others : 0);
}

std::shared_ptr<const Image> PictureBudget::Hold(Image image) {
  const std::size_t bytes = image.rgba.size();
  held_ += bytes;
  return std::shared_ptr<const Image>(new Image(std::move(image)), [this, bytes](const Image* held) {
    held_ -= bytes;
    delete held;
  });
}
