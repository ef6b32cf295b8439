// Every test of a test program starts from the program state of a fresh start: a listener calls the
// program's reset function before each test (before the fixture is made) and once more after the last,
// so no test sees what an earlier one left behind, whatever the order the tests run in.
// One file per test program installs it with the topmost reset that the program links; the program
// then also runs in a home of its own (private_home.h).
//
// In a sanitizer build the listener also runs LeakSanitizer's scan when the last test has ended, before
// the static destructors and the libraries' exit handlers (Mesa's end their queue threads there). A leak
// found here fails the program as it would at exit; the scan is not repeated at exit. (The test command
// turns off the sanitizer's guess at dynamic TLS block sizes, which could send this scan to read
// unmapped memory: see test.sh.)
#pragma once

#include <gtest/gtest.h>

#include "tests/support/private_home.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

class CleanStateListener : public ::testing::EmptyTestEventListener {
 public:
  explicit CleanStateListener(void (*reset)()) : reset_(reset) {}
  void OnTestStart(const ::testing::TestInfo&) override { reset_(); }
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    reset_();
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
  }

 private:
  void (*reset_)();
};

// Installs the listener; called once, from a static initialiser of the test program.
inline bool StartEveryTestClean(void (*reset)()) {
  StartInPrivateHome();
  ::testing::UnitTest::GetInstance()->listeners().Append(new CleanStateListener(reset));
  return true;
}
