#include "editor/ui/tool_pictures.h"

#include <QPainter>

#include "editor/chip_stat.h"
#include "editor/view/chip_meshes.h"

namespace vte {

// Draws a tool icon of the given size in the colour the 3-D view uses for the type. The mesh set
// is built once, on the first call. Wheels are a filled disc with a grey hub. Frame types are a
// thick outline, and the others a filled square. A trim adds a horizontal bar, a rudder a vertical
// one, and a jet a dark circle.
QPixmap ToolPicture(int chipType, int size) {
  static const ChipMeshes meshes = MakeChipMeshes();
  // An out-of-range type, such as 9 or a negative value, gets white.
  const RenderColor c = chipType >= 0 && chipType < kTypeMeshCount ? meshes.typeColors[static_cast<std::size_t>(chipType)]
                                                                   : RenderColor{1, 1, 1, 1};
  const QColor color = QColor::fromRgbF(c.r, c.g, c.b);
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  // The square covers 70% of the icon and is centred. At size 32 it starts at 4.8 and is 22.4
  // wide.
  const QRectF square(size * 0.15, size * 0.15, size * 0.7, size * 0.7);
  const bool frame = chipType == kTypeFrame || chipType == kTypeTrimFrame || chipType == kTypeRudderFrame;
  // The wheel returns early, so it never gets the bars or jet circle below.
  if (chipType == kTypeWheel) {
    p.setBrush(color);
    p.drawEllipse(square);
    p.setBrush(Qt::lightGray);
    p.drawEllipse(square.center(), size * 0.08, size * 0.08);
    return picture;
  }
  if (frame) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color.darker(130), size * 0.1));
    // The outline is inset by 5% of the size, so that its 10%-wide pen stays inside the square.
    p.drawRect(square.adjusted(size * 0.05, size * 0.05, -size * 0.05, -size * 0.05));
    p.setPen(QPen(Qt::black, 1));
  } else {
    p.setBrush(color);
    p.drawRect(square);
  }
  // The pen is reset once here, so the trim and rudder bars are drawn over both the filled and the
  // outlined cases.
  p.setPen(QPen(Qt::black, size * 0.06));
  if (chipType == kTypeTrim || chipType == kTypeTrimFrame)
    p.drawLine(QPointF(square.left(), square.center().y()), QPointF(square.right(), square.center().y()));
  if (chipType == kTypeRudder || chipType == kTypeRudderFrame)
    p.drawLine(QPointF(square.center().x(), square.top()), QPointF(square.center().x(), square.bottom()));
  if (chipType == kTypeJet) {
    p.setBrush(Qt::darkGray);
    p.drawEllipse(square.center(), size * 0.14, size * 0.14);
  }
  return picture;
}

}  // namespace vte
