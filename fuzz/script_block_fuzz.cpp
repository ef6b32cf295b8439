// Fuzz harness of the SCRIPT-block interpreter: any bytes run as a script over two model variables and
// a small built-in table. The run must end (the statement budget), stay inside the text and keep every
// PRINT line and error text within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "model/model_variables.h"
#include "script/script_block_interpreter.h"

namespace {
double Zero() { return 0.0; }
double Half(double x) { return x * 0.5; }
double Divide(double a, double b) { return a / b; }
double Sum3(double a, double b, double c) { return a + b + c; }

const ScriptBuiltin kTable[] = {
    {"_ZERO", Zero, nullptr, nullptr, nullptr, 0},
    {"_HALF", nullptr, Half, nullptr, nullptr, 1},
    {"_DIV", nullptr, nullptr, Divide, nullptr, 2},
    {"_SUM3", nullptr, nullptr, nullptr, Sum3, 3},
    {"???", nullptr, nullptr, nullptr, nullptr, 0},
};

void SetUpVariables() {
  g_VariableCount = 0;
  for (const char* name : {"A", "SPEED"}) {
    ModelVariable& v = g_Variables[static_cast<std::size_t>(g_VariableCount++)];
    v = ModelVariable{};
    v.SetName(name);
    v.minimum = -100.0f;
    v.maximum = 100.0f;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto run = std::make_unique<ScriptBlockRun>();
  static const auto lines = std::make_unique<ScriptTextLines>();
  if (size > 65535) return 0;  // the longest script text a model may carry
  SetUpVariables();
  run->lines = lines.get();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int code = RunScriptText(*run, text, kTable);
  if (code < 0 || code > kScriptTooDeep) std::abort();
  if (run->error.pos < 0 || run->error.pos > static_cast<int>(size)) std::abort();
  if (std::strlen(run->error.text.data()) > kScriptErrorTextLength) std::abort();
  for (const auto& line : lines->lines)
    if (std::memchr(line.data(), '\0', line.size()) == nullptr) std::abort();
  return 0;
}
