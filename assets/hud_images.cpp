// Dials, needles, plates and frames of the HUD, the splash and the icon.
#include "assets/hud_images.h"

#include "assets/noise.h"
#include "assets/pixel_font.h"

#include <cmath>
#include <string>

namespace assets {
namespace {

constexpr Rgba kFace{0.07f, 0.08f, 0.1f, 0.85f};
constexpr Rgba kBezel{0.75f, 0.78f, 0.82f, 1};
constexpr Rgba kTick{0.92f, 0.94f, 0.96f, 1};
constexpr Rgba kBlack{0, 0, 0, 1};
constexpr float kC = kDialCentre;

Image DialFace() {
  Image img(kDialSize, kDialSize);
  img.FillCircle(kC, kC, 56, kFace);
  img.FillRing(kC, kC, 54, 58, kBezel);
  return img;
}

void Label(Image& img, float angleDeg, float r, const std::string& text, const Rgba& c) {
  float x, y;
  DialPoint(kC, kC, angleDeg, r, x, y);
  DrawTextCentred(img, x, y, 1, text, c);
}

// Speed (the long needle turns -2.16 degrees per m/s from straight down) and turn rate (the short
// needle stands up while the model does not turn).
Image SpeedDial() {
  Image img = DialFace();
  for (int v = 0; v <= 160; v += 5) {
    const bool major = v % 50 == 0;
    img.DialTick(kC, kC, -2.16f * v, major ? 42.0f : 47.0f, 53, major ? 2.5f : 1.2f, kTick);
    if (major) Label(img, -2.16f * v, 34, std::to_string(v), kTick);
  }
  img.DialTick(kC, kC, 180, 46, 53, 4, {1, 0.3f, 0.2f, 1});
  DrawTextCentred(img, kC, kC + 16, 1, "M/S", {0.6f, 0.65f, 0.7f, 1});
  return img;
}

// Height: the long needle turns once per 100 m, the short one once per 10000 m.
Image HeightDial() {
  Image img = DialFace();
  for (int k = 0; k < 50; ++k) {
    const bool major = k % 5 == 0;
    img.DialTick(kC, kC, -7.2f * k, major ? 42.0f : 48.0f, 53, major ? 2.5f : 1.2f, kTick);
    if (major) Label(img, -7.2f * k, 34, std::to_string(k / 5), kTick);
  }
  DrawTextCentred(img, kC, kC + 16, 1, "ALT", {0.6f, 0.65f, 0.7f, 1});
  return img;
}

// Acceleration on the left (the short needle lies at 90 degrees at rest and turns back by one
// degree per unit) and jet power on the right (the long needle from -90 degrees, 18 degrees per
// natural log of 1 + power / 100).
Image AccelerationDial() {
  Image img = DialFace();
  const Rgba accel{1, 0.65f, 0.2f, 1}, jet{0.3f, 0.85f, 1, 1};
  for (int a = 0; a <= 90; a += 10) img.DialTick(kC, kC, 90.0f - a, a % 30 == 0 ? 42.0f : 47.0f, 53, 2, accel);
  for (float power : {0.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f, 1000000.0f}) {
    const float angle = -18 * std::log(1 + 0.01f * power) - 90;
    img.DialTick(kC, kC, angle, 42, 53, 2.5f, jet);
  }
  DrawTextCentred(img, kC - 26, kC - 10, 1, "G", accel);
  DrawTextCentred(img, kC + 26, kC + 12, 1, "JET", jet);
  return img;
}

// The compass bezel with the elevation scale (the mark moves up to 31 pixels up or down).
Image CompassBezel() {
  Image img = DialFace();
  for (int k = 0; k < 12; ++k) img.DialTick(kC, kC, 30.0f * k, 50, 54, 1.5f, {0.6f, 0.65f, 0.7f, 1});
  img.Line(kC, kC - 31, kC, kC + 31, 1, {0.5f, 0.55f, 0.6f, 1});
  for (int k = -3; k <= 3; ++k) img.Line(kC - 4, kC + 10.0f * k, kC + 4, kC + 10.0f * k, 1, {0.5f, 0.55f, 0.6f, 1});
  return img;
}

// The compass card, turned by the heading; north (+z) at the top, east (+x) on the right.
Image CompassCard() {
  Image img(kDialSize, kDialSize);
  for (int k = 0; k < 36; ++k) img.DialTick(kC, kC, 10.0f * k, k % 3 == 0 ? 43.0f : 47.0f, 51, 1.2f, kTick);
  const Rgba north{1, 0.3f, 0.25f, 1};
  Label(img, 180, 36, "N", north);
  Label(img, -90, 36, "E", kTick);
  Label(img, 0, 36, "S", kTick);
  Label(img, 90, 36, "W", kTick);
  img.FillConvex({kC - 4, kC - 44, kC + 4, kC - 44, kC, kC - 52}, north);
  return img;
}

// A tapered needle from the tail (near the pivot) down to the tip.
Image Needle(float pivotY, float tail, float tip, float width, const Rgba& c, bool cap) {
  Image img(kNeedleSize, kNeedleSize);
  const float x = kNeedlePivotX;
  img.FillConvex({x - width / 2, pivotY - tail, x + width / 2, pivotY - tail, x + width * 0.3f, tip, x - width * 0.3f, tip},
                 c);
  if (cap) img.FillCircle(x, pivotY, width, c);
  return img;
}

Image HeadingMark(const Rgba& c) {
  // After the fixed half turn it stands at the top of the bezel pointing to the centre.
  Image img(kNeedleSize, kNeedleSize);
  img.FillConvex({kNeedlePivotX, 42, kNeedlePivotX + 5, 54, kNeedlePivotX - 5, 54}, c);
  return img;
}

Image DirectionNeedle(const Rgba& c) {
  Image img(kNeedleSize, kNeedleSize);
  img.Line(kNeedlePivotX, 4, kNeedlePivotX, 44, 2.5f, c);
  img.FillConvex({kNeedlePivotX - 6, 42, kNeedlePivotX + 6, 42, kNeedlePivotX, 55}, c);
  return img;
}

Image ElevationMark(const Rgba& c) {
  Image img(kNeedleSize, kNeedleSize);
  img.FillRoundRect(kNeedlePivotX - 16, kNeedlePivotY - 1.5f, kNeedlePivotX + 16, kNeedlePivotY + 1.5f, 1, c);
  img.FillCircle(kNeedlePivotX, kNeedlePivotY, 3.5f, c);
  return img;
}

Image Plate(int width, int height, float plateW, float plateH, const Rgba& fill) {
  Image img(width, height);
  img.FillRoundRect(0, 0, plateW, plateH, 4, {0.85f, 0.88f, 0.92f, 0.9f});
  img.FillRoundRect(1, 1, plateW - 1, plateH - 1, 3, fill);
  return img;
}

Image Edge() {
  Image img(32, 32);
  const Rgba c{0.85f, 0.9f, 1, 0.9f};
  // Each 16 x 16 cell holds the bracket of the corner it is drawn in.
  img.Line(1.5f, 1.5f, 13, 1.5f, 2, c);
  img.Line(1.5f, 1.5f, 1.5f, 13, 2, c);
  img.Line(1.5f, 30.5f, 13, 30.5f, 2, c);
  img.Line(1.5f, 30.5f, 1.5f, 19, 2, c);
  img.Line(30.5f, 1.5f, 19, 1.5f, 2, c);
  img.Line(30.5f, 1.5f, 30.5f, 13, 2, c);
  img.Line(30.5f, 30.5f, 19, 30.5f, 2, c);
  img.Line(30.5f, 30.5f, 30.5f, 19, 2, c);
  return img;
}

Image CcdFrame() {
  Image img(64, 64);
  const Rgba c{0.8f, 0.9f, 1, 0.9f};
  img.Line(0.5f, 0.5f, 63.5f, 0.5f, 1, c);
  img.Line(0.5f, 63.5f, 63.5f, 63.5f, 1, c);
  img.Line(0.5f, 0.5f, 0.5f, 63.5f, 1, c);
  img.Line(63.5f, 0.5f, 63.5f, 63.5f, 1, c);
  for (float x : {1.5f, 62.5f})
    for (float y : {1.5f, 62.5f}) {
      img.Line(x, y, x + (x < 32 ? 8.0f : -8.0f), y, 2, c);
      img.Line(x, y, x, y + (y < 32 ? 8.0f : -8.0f), 2, c);
    }
  img.Line(28, 32, 36, 32, 1, WithAlpha(c, 0.5f));
  img.Line(32, 28, 32, 36, 1, WithAlpha(c, 0.5f));
  return img;
}

Image CheckPointBadge() {
  Image img(128, 128);
  img.FillCircle(64, 64, 60, {0, 0, 0, 0.5f});
  img.FillRing(64, 64, 56, 60, {1, 1, 1, 0.9f});
  // A chequered flag above the timer, which the HUD writes across the middle.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 6; ++col) {
      const float x = 40 + 8.0f * col, y = 14 + 7.0f * row;
      img.FillRoundRect(x, y, x + 8, y + 7, 0, (row + col) % 2 ? Rgba{0.1f, 0.1f, 0.1f, 1} : Rgba{1, 1, 1, 1});
    }
  img.Line(40, 14, 40, 46, 2, {0.85f, 0.85f, 0.85f, 1});
  return img;
}

Image Title() {
  Image img(256, 128);
  img.FillRoundRect(2, 8, 254, 120, 12, {0.04f, 0.1f, 0.22f, 0.75f});
  DrawTextCentred(img, 130, 52, 6, "VANTOR", {0.1f, 0.3f, 0.7f, 1});
  DrawTextCentred(img, 128, 50, 6, "VANTOR", {1, 1, 1, 1});
  DrawTextCentred(img, 128, 96, 2, "PHYSICS SANDBOX", {0.75f, 0.85f, 1, 1});
  return img;
}

}  // namespace

std::vector<NamedImage> BuildHudImages() {
  const Rgba longNeedle{1, 0.92f, 0.55f, 1}, shortNeedle{1, 0.3f, 0.25f, 1};
  const Rgba direction{0.55f, 1, 0.45f, 1}, heading{1, 0.6f, 0.2f, 1}, elevation{0.3f, 0.9f, 1, 1};
  std::vector<NamedImage> out;
  auto add = [&](const char* name, Image img) { out.push_back({name, std::move(img)}); };
  add("Meter1.png", SpeedDial());
  add("Meter2.png", HeightDial());
  add("Meter3.png", AccelerationDial());
  add("Meter4.png", CompassBezel());
  add("Meter5.png", CompassCard());
  add("Stick1.png", Needle(kNeedlePivotY, 10, 62, 4, longNeedle, true));
  add("Stick2.png", Needle(kNeedlePivotY, 10, 62, 4, kBlack, true));
  add("Stick3.png", HeadingMark(heading));
  add("Stick4.png", HeadingMark(kBlack));
  add("Stick5.png", Needle(kNeedlePivotY, 8, 50, 6, shortNeedle, true));
  add("Stick6.png", Needle(kNeedlePivotY, 8, 50, 6, kBlack, true));
  add("Stick7.png", DirectionNeedle(direction));
  add("Stick8.png", DirectionNeedle(kBlack));
  add("Stick9.png", ElevationMark(elevation));
  add("Stick10.png", ElevationMark(kBlack));
  add("Title.png", Title());
  add("State.png", Plate(32, 32, 22, 20, {0.15f, 0.16f, 0.2f, 0.9f}));
  add("State2.png", Plate(64, 32, 48, 20, {0.15f, 0.16f, 0.2f, 0.9f}));
  add("ViewState.png", Plate(32, 32, 22, 20, {0.1f, 0.2f, 0.45f, 0.9f}));
  add("Edge.png", Edge());
  add("CCD.png", CcdFrame());
  add("CheckPoint.png", CheckPointBadge());
  return out;
}

Image BuildSplash() {
  constexpr int kW = 640, kH = 480;
  Image img(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float v = static_cast<float>(y) / kH;
      Rgba c = v < 0.62f ? Mix(Rgba{0.15f, 0.35f, 0.75f, 1}, Rgba{0.75f, 0.87f, 0.98f, 1}, v / 0.62f)
                         : Mix(Rgba{0.2f, 0.45f, 0.6f, 1}, Rgba{0.05f, 0.2f, 0.35f, 1}, (v - 0.62f) / 0.38f);
      img.Set(x, y, c);
    }
  // The island on the horizon, with its hill.
  for (int x = 0; x < kW; ++x) {
    const float t = static_cast<float>(x) / kW;
    const float hill = 70 * std::exp(-std::pow((t - 0.3f) / 0.12f, 2.0f)) + 25 * std::exp(-std::pow((t - 0.75f) / 0.1f, 2.0f));
    const float top = 298 - hill - 8 * FractalNoise(x / 40.0f, 0.5f, 3, 5);
    if (t > 0.08f && t < 0.92f) img.Line(static_cast<float>(x), top, static_cast<float>(x), 300, 1.2f, {0.2f, 0.4f, 0.2f, 1});
  }
  // A small vehicle on the shore: a panel on two wheels with a jet flame behind.
  img.FillConvex({370, 300, 400, 292, 425, 300, 398, 306}, {1, 0.5f, 0.3f, 0.8f});
  img.FillRoundRect(420, 282, 500, 292, 2, {0.95f, 0.95f, 0.95f, 1});
  for (float x : {432.0f, 488.0f}) {
    img.FillCircle(x, 296, 10, {0.12f, 0.12f, 0.12f, 1});
    img.FillCircle(x, 296, 4, {0.8f, 0.8f, 0.8f, 1});
  }
  DrawTextCentred(img, 324, 124, 10, "VANTOR", {0.05f, 0.15f, 0.4f, 0.6f});
  DrawTextCentred(img, 320, 120, 10, "VANTOR", {1, 1, 1, 1});
  DrawTextCentred(img, 320, 180, 3, "PHYSICS SANDBOX", {1, 1, 1, 0.95f});
  DrawTextCentred(img, 320, 440, 2, "LOADING...", {0.85f, 0.92f, 1, 1});
  return img;
}

Image BuildIcon() {
  Image img(64, 64);
  img.FillRoundRect(2, 2, 62, 62, 12, {0.12f, 0.32f, 0.7f, 1});
  img.FillConvex({4, 36, 14, 30, 14, 42}, {1, 0.55f, 0.2f, 1});
  img.FillRoundRect(12, 26, 54, 34, 2, {0.95f, 0.95f, 0.95f, 1});
  for (float x : {20.0f, 46.0f}) {
    img.FillCircle(x, 42, 9, {0.1f, 0.1f, 0.1f, 1});
    img.FillCircle(x, 42, 3.5f, {0.85f, 0.85f, 0.85f, 1});
  }
  return img;
}

}  // namespace assets
