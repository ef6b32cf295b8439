// A window's place on its screen's free area: moved the least to lie wholly inside, cut when larger.
#include <gtest/gtest.h>

#include "platform/ui/window_placement.h"

namespace {

// A free area that does not start at the origin, as beside a panel.
const QRect kArea(0, 30, 1280, 994);

TEST(WindowPlacement, AFrameIsMovedTheLeastToLieInsideTheArea) {
  const struct {
    const char* place;
    QRect frame;
    QRect fitted;
  } rows[] = {
      {"inside stays", QRect(100, 100, 640, 500), QRect(100, 100, 640, 500)},
      {"title bar above the top", QRect(-1, -20, 642, 524), QRect(0, 30, 642, 524)},
      {"past the bottom-right corner", QRect(1200, 900, 640, 500), QRect(640, 524, 640, 500)},
      {"touching the right edge", QRect(640, 524, 640, 500), QRect(640, 524, 640, 500)},
      {"wider than the area", QRect(-50, 200, 2000, 300), QRect(0, 200, 1280, 300)},
      {"larger both ways", QRect(300, 300, 3000, 2000), QRect(0, 30, 1280, 994)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.place);
    EXPECT_EQ(FitInArea(row.frame, kArea), row.fitted);
  }
  // Without a known area nothing moves.
  EXPECT_EQ(FitInArea(QRect(-5, -5, 10, 10), QRect()), QRect(-5, -5, 10, 10));
}

TEST(WindowPlacement, CentredFramesAreInTheMiddleOrCutToTheArea) {
  const QRect centred = CentredInArea(QSize(642, 524), kArea);
  EXPECT_EQ(centred.size(), QSize(642, 524));
  EXPECT_LE(std::abs(centred.center().x() - kArea.center().x()), 1);
  EXPECT_LE(std::abs(centred.center().y() - kArea.center().y()), 1);
  EXPECT_EQ(CentredInArea(QSize(3000, 500), kArea), QRect(0, 277, 1280, 500));
}

}  // namespace
