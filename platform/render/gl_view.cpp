/*
 * Shows a shared frame texture as one quad over the whole widget. The constructor asks for a 2.1
 * compatibility context so that the fixed-function calls in paintGL exist. paintGL clears to
 * opaque black, asks the frame source for a texture name and, when there is one, turns off every
 * state the scene might have left on before drawing it. Each paint is counted, whether or not a
 * frame is drawn.
 */
#include "platform/render/gl_view.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>

GlView::GlView(QWidget* parent) : QOpenGLWidget(parent) {
  QSurfaceFormat format;
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  setFormat(format);
}

void GlView::paintGL() {
  ++paints_;
  auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context());
  if (!gl) return;
  const qreal ratio = devicePixelRatioF();
  // The viewport is in device pixels, while width() and height() are logical: an 800x600 widget at
  // ratio 1.5 gets a 1200x900 viewport.
  gl->glViewport(0, 0, static_cast<GLsizei>(width() * ratio), static_cast<GLsizei>(height() * ratio));
  gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  gl->glClear(GL_COLOR_BUFFER_BIT);
  // With no source, or a name of 0 because nothing has been presented yet, the widget stays
  // cleared black.
  const unsigned texture = source_ ? source_() : 0;
  if (texture == 0) return;
  gl->glDisable(GL_DEPTH_TEST);
  gl->glDisable(GL_LIGHTING);
  gl->glDisable(GL_FOG);
  gl->glDisable(GL_CULL_FACE);
  gl->glDisable(GL_BLEND);
  gl->glDisable(GL_ALPHA_TEST);
  // Identity matrices make the vertices below clip coordinates, so -1..1 spans the viewport
  // exactly.
  gl->glMatrixMode(GL_PROJECTION);
  gl->glLoadIdentity();
  gl->glMatrixMode(GL_MODELVIEW);
  gl->glLoadIdentity();
  gl->glEnable(GL_TEXTURE_2D);
  gl->glBindTexture(GL_TEXTURE_2D, texture);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  // The frame's alpha is whatever the scene cleared to; the window is opaque.
  gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  // Texture coordinate (0,0) goes to the bottom-left corner, matching the bottom-up rows of a
  // framebuffer texture, so the frame shows upright.
  gl->glBegin(GL_QUADS);
  gl->glTexCoord2f(0.0f, 0.0f);
  gl->glVertex2f(-1.0f, -1.0f);
  gl->glTexCoord2f(1.0f, 0.0f);
  gl->glVertex2f(1.0f, -1.0f);
  gl->glTexCoord2f(1.0f, 1.0f);
  gl->glVertex2f(1.0f, 1.0f);
  gl->glTexCoord2f(0.0f, 1.0f);
  gl->glVertex2f(-1.0f, 1.0f);
  gl->glEnd();
  // Restored so that later drawing in this context writes alpha again and finds no texture bound.
  gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl->glBindTexture(GL_TEXTURE_2D, 0);
  gl->glDisable(GL_TEXTURE_2D);
}
