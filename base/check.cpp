// Failure path of VANTOR_CHECK.
#include "base/check.h"

#include <cstdio>
#include <cstdlib>

namespace {
CheckFailureHook g_checkHook = nullptr;
}

CheckFailureHook SetCheckFailureHook(CheckFailureHook hook) {
  CheckFailureHook previous = g_checkHook;
  g_checkHook = hook;
  return previous;
}

void CheckFailed(const char* expression, const char* file, int line) {
  // A hook that returns (instead of throwing) still ends the program: the caller cannot continue.
  if (g_checkHook) g_checkHook(expression, file, line);
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, expression);
  std::abort();
}
