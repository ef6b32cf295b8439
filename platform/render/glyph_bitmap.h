// Glyphs are drawn white on black with QPainter; the brightness then becomes the alpha of white texels.
#pragma once

#include <QImage>

#include "platform/media/image.h"

// A black 32-bit bitmap to draw white text into.
QImage BlackGlyphCanvas(int width, int height);

// White texels whose alpha is the bitmap's blue channel, kept to its top `alphaBits` bits and spread
// back over 0..255; texels without coverage are 0 (transparent black).
Image WhiteTexelsFromCoverage(const QImage& bitmap, int alphaBits);
