#include "platform/ui/window_placement.h"

#include <algorithm>

namespace {

// The start of a span of `length` (at most `areaLength`) that begins at `start` and ends inside the area.
int FitSpan(int start, int length, int areaStart, int areaLength) {
  return std::clamp(start, areaStart, areaStart + areaLength - length);
}

}  // namespace

QRect FitInArea(const QRect& frame, const QRect& area) {
  if (area.isEmpty()) return frame;
  const int width = std::min(frame.width(), area.width());
  const int height = std::min(frame.height(), area.height());
  return {FitSpan(frame.x(), width, area.x(), area.width()), FitSpan(frame.y(), height, area.y(), area.height()),
          width, height};
}

QRect CentredInArea(const QSize& frame, const QRect& area) {
  QRect centred(QPoint(0, 0), frame);
  centred.moveCenter(area.center());
  return FitInArea(centred, area);
}
