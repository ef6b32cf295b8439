/*
 * Tests Ui's count of open modal boxes through FakeUi. FakeUi records each box it is asked to run
 * with the depth at that moment, and it can run a callback from inside a box to open a nested one.
 * Depth rises around each box and around a ModalScope, and falls back to zero afterwards.
 */
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class FakeUi : public Ui {
 public:
  struct Box {
    std::string text;
    std::string caption;
    MessageIcon icon;
    std::uint32_t depthInside;
  };
  std::vector<Box> boxes;
  std::function<void()> inside;

 protected:
  void RunMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) override {
    boxes.push_back({text, caption, icon, ModalDepth()});
    if (inside) inside();
  }
};

}  // namespace

TEST(Ui, ModalDepthCountsNestedBoxesAndReturnsToZero) {
  FakeUi ui;
  ui.inside = [&] {
    // The callback clears itself first so the inner box does not open a third one.
    ui.inside = nullptr;
    ui.ShowMessage("inner", "Vantor", MessageIcon::Warning);
  };
  ui.ShowMessage("outer", "", MessageIcon::Error);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].depthInside, 1u);
  EXPECT_EQ(ui.boxes[1].depthInside, 2u);
  // An empty caption is replaced, here by "Error" for an error icon.
  EXPECT_EQ(ui.boxes[0].caption, "Error");  // a box without a caption of its own
  EXPECT_EQ(ui.boxes[1].caption, "Vantor");
  EXPECT_EQ(ui.ModalDepth(), 0u);
  {
    Ui::ModalScope dialog(ui);
    EXPECT_EQ(ui.ModalDepth(), 1u);
  }
  EXPECT_EQ(ui.ModalDepth(), 0u);
}
