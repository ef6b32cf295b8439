// Anti-aliased painting into an RGBA picture.
#include "assets/image.h"

#include "base/float_to_int.h"
#include "base/scalar_math.h"

#include <algorithm>
#include <cmath>

namespace assets {
namespace {

// Clamps to 0..1, then adds 0.5 before truncating, so the value is rounded to the nearest byte.
// For example, 0.5 gives 127.5 + 0.5 = 128.
std::uint8_t ToByte(float v) {
  return static_cast<std::uint8_t>(FloatToInt<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f));
}

// The signed distance is negative inside the shape. A pixel centre on the edge gets 0.5, one half
// a pixel inside gets 1 and one half a pixel outside gets 0, which makes a ramp one pixel wide.
float Coverage(float signedDistance) { return std::clamp(0.5f - signedDistance, 0.0f, 1.0f); }

// Projects the point onto the segment and clamps t to [0, 1], so points beyond either end measure
// to that endpoint; this gives Line its round ends. A segment of zero length gives t = 0, the
// distance to the single point.
float SegmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  const float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

// Interpolates each channel, alpha included, without clamping t.
Rgba Mix(const Rgba& a, const Rgba& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba WithAlpha(const Rgba& c, float a) { return {c.r, c.g, c.b, a}; }

// Fills through Set, so the fill colour is rounded to bytes exactly as later writes are.
Image::Image(int width, int height, const Rgba& fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 4) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) Set(x, y, fill);
}

// Unlike Set and Blend, this does no bounds check, so x and y must lie inside the picture.
Rgba Image::Get(int x, int y) const {
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::Set(int x, int y, const Rgba& c) {
  // Writes outside the picture are dropped silently, which lets shapes overlap the border.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

// Straight-alpha "over": the mixed colour is divided by outA so the stored channels stay
// unpremultiplied. For example, opaque white at coverage 0.5 over a transparent pixel gives a =
// 0.5, outA = 0.5 and each channel (1 * 0.5) / 0.5 = 1, so white at alpha 0.5.
void Image::Blend(int x, int y, const Rgba& c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (a <= 0) return;
  const Rgba d = Get(x, y);
  const float outA = a + d.a * (1 - a);
  if (outA <= 0) return;
  auto channel = [&](float src, float dst) { return (src * a + dst * d.a * (1 - a)) / outA; };
  Set(x, y, {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), outA});
}

// Scans the box grown by one pixel on each side, so the outer half of the edge ramp is reached,
// then clips it to the picture.
template <typename Distance>
void Image::PaintByDistance(float x0, float y0, float x1, float y1, const Rgba& c, Distance distance) {
  const int ix0 = std::max(0, FloatToInt<int>(std::floor(x0 - 1)));
  const int iy0 = std::max(0, FloatToInt<int>(std::floor(y0 - 1)));
  const int ix1 = std::min(width_ - 1, FloatToInt<int>(std::ceil(x1 + 1)));
  const int iy1 = std::min(height_ - 1, FloatToInt<int>(std::ceil(y1 + 1)));
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      // Pixel centres sit at half coordinates.
      const float cover = Coverage(distance(x + 0.5f, y + 0.5f));
      // Pixels wholly outside the shape are skipped, so they keep their colour.
      if (cover > 0) Blend(x, y, c, cover);
    }
}

void Image::FillCircle(float cx, float cy, float radius, const Rgba& c) {
  PaintByDistance(cx - radius, cy - radius, cx + radius, cy + radius, c, [&](float px, float py) {
    return std::hypot(px - cx, py - cy) - radius;
  });
}

// The distance to the middle circle less half the band's width. For example, inner 10 and outer 14
// give mid 12 and half 2: radius 12 scores -2 (inside) and radius 15 scores +1 (outside).
void Image::FillRing(float cx, float cy, float inner, float outer, const Rgba& c) {
  const float mid = (inner + outer) * 0.5f, half = (outer - inner) * 0.5f;
  PaintByDistance(cx - outer, cy - outer, cx + outer, cy + outer, c, [&](float px, float py) {
    return std::fabs(std::hypot(px - cx, py - cy) - mid) - half;
  });
}

void Image::Line(float x0, float y0, float x1, float y1, float width, const Rgba& c) {
  const float h = width * 0.5f;
  PaintByDistance(std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h, c,
                  [&](float px, float py) { return SegmentDistance(px, py, x0, y0, x1, y1) - h; });
}

// The half extents are shrunk by the radius, q is how far the point lies beyond that inner box,
// and adding the radius back rounds the corners. The painted box is the rectangle itself, since
// PaintByDistance adds the margin.
void Image::FillRoundRect(float x0, float y0, float x1, float y1, float radius, const Rgba& c) {
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  const float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
  PaintByDistance(x0, y0, x1, y1, c, [&](float px, float py) {
    const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  });
}

// Fewer than three points paint nothing. The loop also sums twice the signed area (shoelace),
// whose sign flips the distance so that inside is negative for either winding.
void Image::FillConvex(const std::vector<float>& xy, const Rgba& c) {
  const std::size_t n = xy.size() / 2;
  if (n < 3) return;
  float minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
  float area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    minX = std::min(minX, xy[2 * i]);
    maxX = std::max(maxX, xy[2 * i]);
    minY = std::min(minY, xy[2 * i + 1]);
    maxY = std::max(maxY, xy[2 * i + 1]);
    const std::size_t j = (i + 1) % n;
    area += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
  }
  const float sign = area > 0 ? 1.0f : -1.0f;
  PaintByDistance(minX, minY, maxX, maxY, c, [&](float px, float py) {
    // Largest signed distance to the edge lines: negative inside a convex polygon.
    float d = -1e9f;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = (i + 1) % n;
      const float ex = xy[2 * j] - xy[2 * i], ey = xy[2 * j + 1] - xy[2 * i + 1];
      const float len = std::hypot(ex, ey);
      if (len <= 0) continue;
      // The offset from edge i to the point across the edge line, per unit length. For the square
      // (0,0) (1,0) (1,1) (0,1) the area is positive, and (0.5, 0.5) against the first edge gives
      // cross 0.5, so d = -0.5. Edges of zero length are skipped.
      const float cross = (ex * (py - xy[2 * i + 1]) - ey * (px - xy[2 * i])) / len;
      d = std::max(d, -cross * sign);
    }
    return d;
  });
}

// Angle 0 gives (cx, cy + r), straight down; angle 90 gives (cx - r, cy).
void DialPoint(float cx, float cy, float angleDeg, float r, float& x, float& y) {
  // Straight down is (0, 1) in picture coordinates; a positive sprite angle turns it clockwise on
  // the screen (towards -x first).
  const float a = angleDeg * kDegreesToRadians;
  x = cx - std::sin(a) * r;
  y = cy + std::cos(a) * r;
}

void Image::DialTick(float cx, float cy, float angleDeg, float r0, float r1, float width, const Rgba& c) {
  float xa, ya, xb, yb;
  DialPoint(cx, cy, angleDeg, r0, xa, ya);
  DialPoint(cx, cy, angleDeg, r1, xb, yb);
  Line(xa, ya, xb, yb, width, c);
}

}  // namespace assets
