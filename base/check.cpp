// Failure path of VANTOR_CHECK.
#include "base/check.h"

#include <cstdio>
#include <cstdlib>

// Prints the failed expression with its file and line to stderr, then aborts.
void CheckFailed(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, expression);
  std::abort();
}
