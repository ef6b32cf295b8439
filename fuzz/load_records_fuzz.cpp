// The load channel's byte stream: any bytes give paths of at most 255 characters, fed whole or in
// pieces alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/ui/load_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  LoadPathAssembler whole;
  const std::vector<std::string> loads = whole.FeedBytes(bytes);
  LoadPathAssembler pieces;
  std::vector<std::string> pieceLoads;
  for (std::size_t at = 0; at < size; at += 3) {
    for (std::string& path : pieces.FeedBytes(bytes.subspan(at, std::min<std::size_t>(3, size - at)))) {
      pieceLoads.push_back(std::move(path));
    }
  }
  if (loads != pieceLoads || whole.Path().size() > kLoadPathMax) std::abort();
  for (const std::string& path : loads) {
    if (path.empty() || path.size() > kLoadPathMax) std::abort();
  }
  return 0;
}
