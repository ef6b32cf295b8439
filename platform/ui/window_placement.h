// Where a top-level window goes on its screen: wholly inside the screen's free area (without panels),
// whatever place it was asked for.
#pragma once

#include <QRect>
#include <QSize>

// `frame` moved the least so that it lies inside `area`; a frame wider or taller than the area is cut
// to it and put at its left or top edge.
QRect FitInArea(const QRect& frame, const QRect& area);

// A frame of this size in the middle of `area` (cut to the area when larger).
QRect CentredInArea(const QSize& frame, const QRect& area);
