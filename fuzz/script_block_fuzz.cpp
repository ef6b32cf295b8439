// Fuzz harness of the SCRIPT-block interpreter: any bytes run as a model's script over a small model
// with two variables and the program's SCRIPT built-in table, against services that do nothing. The run
// must end (the statement and work budgets), stay inside the text and keep every PRINT line and error
// text within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/model_reader.h"
#include "script/block/script_block_interpreter.h"
#include "script/seam/script_error.h"
#include "script/seam/inert_script_services.h"
#include "script/seam/script_services.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"

namespace {
constexpr const char* kModel =
    "Val {\n A(default=0, min=-100, max=100)\n SPEED(default=1)\n}\nKey {\n}\n"
    "Body {\n Core() {\n  N:Chip(power=A) {\n  }\n  E:Wheel(power=SPEED) {\n  }\n }\n}\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // No program services here: the inert one answers (no window, no land, nothing loads).
  ScriptServices& services = InertScriptServices();
  static const bool built = LoadModelText(kModel, false) == kModelOk;
  if (!built) std::abort();
  if (size > kMaxModelScriptLength) return 0;
  g_ModelTables.scriptText.assign(reinterpret_cast<const char*>(data), size);
  const int code = RunModelScript(services);
  if (code < 0 || code > kScriptWorkLimit || code != g_Script.scriptError.code) std::abort();
  if (g_Script.scriptErrorPos < 0 || g_Script.scriptErrorPos > static_cast<int>(size)) std::abort();
  if (std::memchr(g_Script.scriptError.text.data(), '\0', g_Script.scriptError.text.size()) == nullptr) std::abort();
  for (const auto& line : g_Script.scriptTextLines.lines)
    if (std::memchr(line.data(), '\0', line.size()) == nullptr) std::abort();
  return 0;
}
