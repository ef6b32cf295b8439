// A dialog whose controls sit at fixed positions given in dialog units. A unit is a quarter of the
// dialog font's average character width across and an eighth of its height down, so the controls grow
// with the font; across, the unit grows further where a caption would not fit its control in this font
// (fonts differ in how wide their words are against their average letter), so every caption shows whole
// and the controls keep their places relative to each other.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

class DialogLayout {
 public:
  // Notes a control at (x, y) with the size (width, height), in units; placed by Apply.
  template <typename W>
  W* Place(W* control, int x, int y, int width, int height) {
    items_.push_back({control, QRect(x, y, width, height)});
    return control;
  }

  // Sizes the units from the dialog's font and the captions, places every control `top` pixels below
  // the dialog's top, and returns the pixel size of an area of `width` by `height` units below `top`.
  QSize Apply(const QWidget& dialog, int top, int width, int height);

  // A rectangle in units as pixels, `top` pixels down.
  QRect Pixels(const QRect& units, int top) const;

 private:
  struct Item {
    QWidget* control;
    QRect units;
  };
  std::vector<Item> items_;
  double unitX_ = 0.0;
  double unitY_ = 0.0;
};

// The pixels across that a control's caption needs: a label's text, a check box's or radio button's
// indicator and text, a push button's text within its margins and frame; 0 for a control without one.
int CaptionWidth(const QWidget& control);
