// An RGBA picture with 8 bits per channel and the few anti-aliased drawing operations that the
// generated HUD images and textures need. Shapes are painted by their signed distance, so edges get
// one pixel of coverage ramp without supersampling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// A colour with channels 0..1 (straight, not premultiplied alpha).
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

Rgba Mix(const Rgba& a, const Rgba& b, float t);
Rgba WithAlpha(const Rgba& c, float a);

class Image {
 public:
  Image(int width, int height, const Rgba& fill = {0, 0, 0, 0});

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Rows from the top, 4 bytes per pixel in the order r, g, b, a.
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

  Rgba Get(int x, int y) const;
  void Set(int x, int y, const Rgba& c);
  // Paints c over the pixel with the given coverage (0..1), "over" compositing.
  void Blend(int x, int y, const Rgba& c, float coverage = 1);

  void FillCircle(float cx, float cy, float radius, const Rgba& c);
  void FillRing(float cx, float cy, float inner, float outer, const Rgba& c);
  // A line of the given width with round ends.
  void Line(float x0, float y0, float x1, float y1, float width, const Rgba& c);
  // Axis-aligned rectangle [x0, x1] x [y0, y1] with rounded corners of the given radius.
  void FillRoundRect(float x0, float y0, float x1, float y1, float radius, const Rgba& c);
  // A convex polygon given in either winding.
  void FillConvex(const std::vector<float>& xy, const Rgba& c);
  // A tick mark on a dial: a line from radius r0 to r1 at the given screen angle (degrees,
  // clockwise from straight down, as the sprite rotation turns a needle that points down).
  void DialTick(float cx, float cy, float angleDeg, float r0, float r1, float width, const Rgba& c);

 private:
  template <typename Distance>
  void PaintByDistance(float x0, float y0, float x1, float y1, const Rgba& c, Distance distance);

  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

// The point on a dial at radius r and the angle of DialTick.
void DialPoint(float cx, float cy, float angleDeg, float r, float& x, float& y);

}  // namespace assets
