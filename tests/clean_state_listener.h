// Every test of a test program starts from the program state of a fresh start: a listener calls the
// program's reset function before each test (before the fixture is made) and once more after the last,
// so no test sees what an earlier one left behind, whatever the order the tests run in.
// One file per test program installs it with the topmost reset that the program links.
#pragma once

#include <gtest/gtest.h>

class CleanStateListener : public ::testing::EmptyTestEventListener {
 public:
  explicit CleanStateListener(void (*reset)()) : reset_(reset) {}
  void OnTestStart(const ::testing::TestInfo&) override { reset_(); }
  void OnTestProgramEnd(const ::testing::UnitTest&) override { reset_(); }

 private:
  void (*reset_)();
};

// Installs the listener; called once, from a static initialiser of the test program.
inline bool StartEveryTestClean(void (*reset)()) {
  ::testing::UnitTest::GetInstance()->listeners().Append(new CleanStateListener(reset));
  return true;
}
