// Fuzz harness of the editor file reader: a file of any bytes is read; a file that reads is written
// back, must read again to the same text, and is exported in both styles; a file that is refused
// has a reason to show.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "editor/model_export.h"
#include "editor/vte_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > vte::kMaxVteFileBytes) return 0;
  const vte::VteModel model = vte::ReadVteText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (model.status != vte::VteStatus::Ok) {
    if (model.root) std::abort();  // nothing of a failed read is handed out
    if (vte::VteRefusalText(model).empty()) std::abort();  // and the box says why
    return 0;
  }
  const std::string written = vte::WriteVteText(*model.root, 1);
  const vte::VteModel again = vte::ReadVteText(written);
  if (again.status != vte::VteStatus::Ok || vte::WriteVteText(*again.root, 1) != written) std::abort();
  vte::ExportModel(*model.root, 1);
  vte::ExportModel(*model.root, 2);
  return 0;
}
