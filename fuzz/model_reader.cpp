// Fuzz harness of the model reader: a model text of any bytes is checked and built; a model that builds
// is written back, read again, reset and snapshotted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_reset.h"
#include "model/model_writer.h"
#include "physics/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxModelFileBytes) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int checked = LoadModelText(text, true);
  const int built = LoadModelText(text, false);
  if (checked != built) std::abort();  // the check must meet exactly the errors of the build
  if (built != kModelOk) return 0;
  const std::string written = WriteModelText();
  if (LoadModelText(written, false) != kModelOk) std::abort();  // what the writer writes, the reader reads
  ResetVehicle(g_World, g_ModelTables, 0, 0.0f);
  CopyChipArrayLinked(g_World, g_World.savedChips, g_World.chips);
  return 0;
}
