// A stopped scene (frames not moving) in a window: the dialog requests end with a device reset, and a
// reset gives a stopped scene one frame update, so that it shows its state again after the dialog.
// In full screen the switch back resets the device anyway; in a window only the request's own reset does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/menus/command_requests.h"
#include "tests/app/app_test_fixture.h"

namespace {

using app_test::AppTest;

class StoppedSceneTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The program's own network play, so that the Network request opens the program's dialog.
    ASSERT_TRUE(Start([](SimServices& sim) { sim.network = nullptr; }));
  }
  // Frame updates since the log was cleared: every update reads (or clears) the input once.
  int FrameUpdates() const {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [](const std::string& entry) {
      return entry == "read input" || entry == "clear input";
    }));
  }
};

TEST_F(StoppedSceneTest, EachDialogRequestGivesAWindowedStoppedSceneOneFrameUpdate) {
  const struct {
    const char* dialog;
    std::int32_t* request;
  } rows[] = {
      {"Model-Data", &g_CommandRequests.modelDataRequest},
      {"Setting", &g_CommandRequests.settingRequest},
      {"Network", &g_CommandRequests.netDialogRequest},
  };
  ASSERT_TRUE(app->windowed);
  app->frameMoving = false;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.dialog);
    clock.Advance(40);
    app->RunFrame();
    ASSERT_FALSE(app->singleStep);
    *row.request = 1;
    // The update that carries out the request (the menu command's own frame).
    ASSERT_EQ(app->UpdateFrame(), kOk);
    EXPECT_EQ(*row.request, 0);
    EXPECT_TRUE(app->windowed);
    EXPECT_EQ(app->PauseCount(), 0u);
    log.clear();
    clock.Advance(40);
    app->RunFrame();
    app->RunFrame();
    EXPECT_EQ(FrameUpdates(), 1) << "the stopped scene got no single step after the dialog";
  }
}

}  // namespace
