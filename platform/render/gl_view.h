// The widget that shows the frames a GlDevice presents. It never draws a scene itself: a repaint
// shows the last presented frame, stretched to the widget as a window shows its back buffer.
#pragma once

#include <QOpenGLWidget>

#include <functional>

class GlView : public QOpenGLWidget {
  Q_OBJECT

 public:
  explicit GlView(QWidget* parent = nullptr);
  // The source of the frame texture (a texture name shared with this widget's context), 0 for none.
  void SetFrameSource(std::function<unsigned()> source) { source_ = std::move(source); }
  int PaintCount() const { return paints_; }

 protected:
  void paintGL() override;

 private:
  std::function<unsigned()> source_;
  int paints_ = 0;
};
