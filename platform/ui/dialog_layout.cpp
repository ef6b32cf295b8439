/*
 * Turns dialog units into pixels. Apply takes both units from the dialog font, widens the
 * horizontal unit until each control's caption fits its width in units, then places every noted
 * control through Pixels and returns the area's pixel size. CaptionWidth measures a caption
 * according to the control's kind.
 */
#include "platform/ui/dialog_layout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The average character width of a font as dialog units take it: the width of the 52 letters over 26,
// rounded half up over 2.
int AverageCharWidth(const QFontMetrics& metrics) {
  const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Example: 364 px for the 52 letters gives 14 for two letters, and (14 + 1) / 2 = 7.
  return (letters / 26 + 1) / 2;
}

}  // namespace

int CaptionWidth(const QWidget& control) {
  const QFontMetrics metrics(control.font());
  if (const auto* label = qobject_cast<const QLabel*>(&control)) {
    // An empty label needs no width, so it never widens the unit.
    return label->text().isEmpty() ? 0 : metrics.horizontalAdvance(label->text());
  }
  if (qobject_cast<const QCheckBox*>(&control) != nullptr || qobject_cast<const QRadioButton*>(&control) != nullptr) {
    return control.sizeHint().width();  // the indicator, the spacing and the text
  }
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
    if (button->text().isEmpty()) return 0;
    const QStyle* style = button->style();
    return metrics.horizontalAdvance(button->text()) + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
  }
  return 0;
}

QRect DialogLayout::Pixels(const QRect& units, int top) const {
  // Each edge is rounded on its own and the size is the difference, so controls that touch in
  // units also touch in pixels, with no gap or overlap from rounding.
  const int left = static_cast<int>(std::lround(units.x() * unitX_));
  const int y = static_cast<int>(std::lround(units.y() * unitY_)) + top;
  const int right = static_cast<int>(std::lround((units.x() + units.width()) * unitX_));
  const int bottom = static_cast<int>(std::lround((units.y() + units.height()) * unitY_)) + top;
  return QRect(left, y, right - left, bottom - y);
}

QSize DialogLayout::Apply(const QWidget& dialog, int top, int width, int height) {
  const QFontMetrics metrics(dialog.font());
  unitX_ = AverageCharWidth(metrics) / 4.0;
  unitY_ = metrics.height() / 8.0;
  for (const Item& item : items_) {
    // Example: a 61 px caption in a control 20 units wide needs (61 + 1) / 20 = 3.1 px per unit,
    // replacing a smaller font unit such as 7 / 4 = 1.75.
    const int needed = CaptionWidth(*item.control);
    // One pixel more than the caption: the last unit is rounded to whole pixels.
    if (needed > 0 && item.units.width() > 0) unitX_ = std::max(unitX_, (needed + 1.0) / item.units.width());
  }
  for (const Item& item : items_) item.control->setGeometry(Pixels(item.units, top));
  // Only the height gains top; the width is the width in units times the horizontal unit.
  return QSize(static_cast<int>(std::lround(width * unitX_)), static_cast<int>(std::lround(height * unitY_)) + top);
}
