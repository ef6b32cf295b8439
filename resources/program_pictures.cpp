/*
 * Paints both pictures in code with QPainter: a gradient splash with the program's name and a
 * loading line, and a wheel-like icon.
 */
#include "resources/program_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

QImage SplashPicture() {
  QImage picture(320, 120, QImage::Format_RGB32);
  QPainter painter(&picture);
  QLinearGradient sky(0, 0, 0, 120);
  sky.setColorAt(0.0, QColor(70, 120, 200));
  sky.setColorAt(0.7, QColor(200, 230, 255));
  // A stop just 0.0001 after the last sky stop makes a hard horizon at 70 percent of the height,
  // 84 of the 120 rows.
  sky.setColorAt(0.7001, QColor(90, 140, 70));
  sky.setColorAt(1.0, QColor(60, 100, 50));
  painter.fillRect(picture.rect(), sky);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(20, 30, 60));
  painter.setFont(QFont("DejaVu Sans", 28, QFont::Bold));
  painter.drawText(QRect(0, 10, 320, 60), Qt::AlignCenter, "Vantor");
  painter.setFont(QFont("DejaVu Sans", 9));
  painter.drawText(QRect(0, 60, 320, 20), Qt::AlignCenter, "Loading...");
  return picture;
}

QImage ProgramIcon() {
  QImage icon(64, 64, QImage::Format_ARGB32);
  icon.fill(QColor(40, 80, 160));
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(20, 20, 20), 8));
  painter.setBrush(QColor(200, 200, 200));
  painter.drawEllipse(QPoint(32, 32), 22, 22);
  painter.setPen(QPen(QColor(20, 20, 20), 3));
  // Three diameters 60 degrees apart make six spokes. save and restore undo each translate and
  // rotate before the next line is drawn.
  for (int i = 0; i < 3; ++i) {
    painter.save();
    painter.translate(32, 32);
    painter.rotate(60.0 * i);
    painter.drawLine(-18, 0, 18, 0);
    painter.restore();
  }
  return icon;
}
