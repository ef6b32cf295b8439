// Procedural textures. Chip textures stay light, because the drawing multiplies them by the chip's
// colour; effect textures carry their shape in the alpha channel.
#include "assets/textures.h"

#include "assets/noise.h"
#include "base/scalar_math.h"

#include <algorithm>
#include <cmath>

namespace assets {
namespace {

// A tiling noise picture between two colours.
Image NoiseTexture(int size, Rgba a, Rgba b, float cells, int octaves, int seed) {
  // Each pixel samples the noise at x*cells/size and y*cells/size, so the width spans `cells`
  // noise units; the truncated cell count is passed as the noise's last argument.
  Image img(size, size);
  const int period = static_cast<int>(cells);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float n = FractalNoise(x * cells / size, y * cells / size, octaves, seed, period);
      // The noise is stretched around 0.5 and clamped, which pushes it towards the two colours.
      // For example n = 0.7 gives 0.94, and n = 0.75 gives 1.05, clamped to 1. Anything beyond
      // about 0.5 ± 0.23 is pure a or pure b.
      img.Set(x, y, Mix(a, b, std::clamp((n - 0.5f) * 2.2f + 0.5f, 0.0f, 1.0f)));
    }
  return img;
}

// Sprinkles small dots of a colour with the given density.
void Speckle(Image& img, Rgba c, float density, int seed) {
  // A pixel takes the colour at 60% when its lattice value for the seed is below density, so
  // density is about the share of pixels hit if those values spread evenly over 0 to 1.
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x)
      if (LatticeValue(x, y, seed) < density) img.Blend(x, y, c, 0.6f);
}

// The light panel of a chip with a bevelled border.
Image PanelTexture() {
  constexpr int kSize = 64;
  Image img(kSize, kSize, {0.92f, 0.92f, 0.92f, 1});
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // edge is the distance to the nearest border: 0–1 is the dark outline, 2–3 the bevel, and
      // the rest is the panel.
      const int edge = std::min({x, y, kSize - 1 - x, kSize - 1 - y});
      if (edge < 2) img.Set(x, y, {0.55f, 0.55f, 0.55f, 1});
      else if (edge < 4) img.Set(x, y, (x < y) ? Rgba{0.75f, 0.75f, 0.75f, 1} : Rgba{1, 1, 1, 1});
      else img.Blend(x, y, {0.8f, 0.8f, 0.8f, 1}, 0.25f * FractalNoise(x / 8.0f, y / 8.0f, 2, 3, 8));
    }
  return img;
}

Image Core() {
  Image img = PanelTexture();
  // A grey ring between radii 17 and 20 around the panel centre, with a small grey dot inside it.
  img.FillRing(32, 32, 17, 20, {0.45f, 0.45f, 0.45f, 1});
  img.FillCircle(32, 32, 5, {0.45f, 0.45f, 0.45f, 1});
  return img;
}

Image Rudder() {
  Image img = PanelTexture();
  // A shaft from y = 8 to 56 with two strokes meeting at (32, 10), so the arrow points towards low
  // y.
  img.Line(32, 8, 32, 56, 4, {0.5f, 0.5f, 0.5f, 1});
  img.Line(22, 20, 32, 10, 3, {0.5f, 0.5f, 0.5f, 1});
  img.Line(42, 20, 32, 10, 3, {0.5f, 0.5f, 0.5f, 1});
  return img;
}

Image Trim() {
  Image img = PanelTexture();
  for (int k = 0; k < 3; ++k) {
    // Three chevrons with tips at y = 14, 28 and 42, each made of two strokes from x = 12 and x =
    // 52 down to the centre column.
    const float y = 18 + 14.0f * k;
    img.Line(12, y + 6, 32, y - 4, 3, {0.5f, 0.5f, 0.5f, 1});
    img.Line(52, y + 6, 32, y - 4, 3, {0.5f, 0.5f, 0.5f, 1});
  }
  return img;
}

Image Arm() {
  Image img = PanelTexture();
  img.FillCircle(32, 32, 12, {0.55f, 0.55f, 0.55f, 1});
  // The inner disc repaints the panel's base grey, so the dark disc is left as a ring 6 to 12
  // wide.
  img.FillCircle(32, 32, 6, {0.92f, 0.92f, 0.92f, 1});
  img.Line(32, 6, 32, 20, 3, {0.5f, 0.5f, 0.5f, 1});
  return img;
}

Image Weight() {
  Image img = PanelTexture();
  // Sixteen 45° strokes 8 px apart, each running from (k, 64) to (k + 64, 0). Starting at k = -64
  // lets the strokes that enter from the left still cover the top-left of the square.
  for (int k = -64; k < 64; k += 8) img.Line(static_cast<float>(k), 64, static_cast<float>(k) + 64, 0, 1.5f, {0.6f, 0.6f, 0.6f, 1});
  return img;
}

Image Frame() {
  Image img(32, 32, {0.9f, 0.9f, 0.9f, 1});
  for (int y = 0; y < 32; ++y) {
    // Only the left and right columns are darkened; the top and bottom rows keep the plain colour.
    img.Set(0, y, {0.6f, 0.6f, 0.6f, 1});
    img.Set(31, y, {0.6f, 0.6f, 0.6f, 1});
  }
  return img;
}

Image Cowl() {
  Image img(64, 64, {0.95f, 0.95f, 0.95f, 1});
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) img.Blend(x, y, {1, 1, 1, 1}, 0.5f * (1 - std::fabs(x - y) / 64.0f));
  return img;
}

// A wheel face: rim, spokes and hub, or the blurred face of a fast spinning wheel.
Image WheelFace(int spokes, bool holes, bool blurred) {
  constexpr int kSize = 128;
  constexpr float c = kSize / 2.0f;
  Image img(kSize, kSize, {0.3f, 0.3f, 0.3f, 1});
  // Outside the radius-62 disc the dark background shows in the corners; the rim ring at 52–56 is
  // drawn before the spokes, which end at its inner edge.
  img.FillCircle(c, c, 62, {0.95f, 0.95f, 0.95f, 1});
  img.FillRing(c, c, 52, 56, {0.6f, 0.6f, 0.6f, 1});
  if (blurred) {
    // The blurred face swaps spokes for seven pale rings (r = 12, 18, …, 48), each 2.5 px wide,
    // whose colour carries 0.7 alpha.
    for (int r = 12; r < 50; r += 6) img.FillRing(c, c, static_cast<float>(r), r + 2.5f, {0.75f, 0.75f, 0.75f, 0.7f});
  } else if (holes) {
    for (int k = 0; k < spokes; ++k) {
      // Holes and spokes sit at even angles, k × 360°/spokes.
      const float a = 2 * kPi * k / spokes;
      img.FillCircle(c + std::cos(a) * 32, c + std::sin(a) * 32, 10, {0.45f, 0.45f, 0.45f, 1});
    }
  } else {
    for (int k = 0; k < spokes; ++k) {
      const float a = 2 * kPi * k / spokes;
      img.Line(c + std::cos(a) * 12, c + std::sin(a) * 12, c + std::cos(a) * 52, c + std::sin(a) * 52, 7,
               {0.5f, 0.5f, 0.5f, 1});
    }
  }
  // The hub is drawn last so that it covers the inner ends of the spokes or holes.
  img.FillCircle(c, c, 12, {0.55f, 0.55f, 0.55f, 1});
  img.FillCircle(c, c, 5, {0.9f, 0.9f, 0.9f, 1});
  return img;
}

Image Tyre() {
  // Tread blocks; u runs four times round the tyre, v across its width.
  Image img(64, 64, {0.25f, 0.25f, 0.25f, 1});
  // Each stroke shifts 32 px across the height, so starting at x = -64 also fills the left edge
  // with tread.
  for (int x = -64; x < 64; x += 8) img.Line(static_cast<float>(x), 0, x + 32.0f, 64, 3, {0.1f, 0.1f, 0.1f, 1});
  return img;
}

Image Jet() {
  Image img = WheelFace(12, false, false);
  // A dark disc of radius 28 covers the inner half of the 12 spokes, and a light ring at 20–24 is
  // drawn on it, both around the 128-px image's centre.
  img.FillCircle(64, 64, 28, {0.35f, 0.35f, 0.35f, 1});
  img.FillRing(64, 64, 20, 24, {0.8f, 0.8f, 0.8f, 1});
  return img;
}

Image Balloon() {
  Image img(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) img.Set(x, y, (x / 8) % 2 == 0 ? Rgba{1, 1, 1, 1} : Rgba{0.8f, 0.8f, 0.8f, 1});
  return img;
}

// A soft vertical flame: bright and opaque near the top (the nozzle), fading and narrowing down.
Image Flame(Rgba core, Rgba edge) {
  constexpr int kSize = 64;
  Image img(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // v runs from 0 at the top to 1 at the bottom through pixel centres, and the half width
      // narrows from 0.5 to 0.05 of the image. u is the distance from the centre column, in units
      // of that half width.
      const float v = (y + 0.5f) / kSize;
      const float halfWidth = 0.45f * (1 - v) + 0.05f;
      const float u = std::fabs((x + 0.5f) / kSize - 0.5f) / halfWidth;
      // Pixels outside the flame's width are left as the image was constructed.
      if (u >= 1) continue;
      // At the top centre a ≈ 0.98 and ×1.4 clamps to 1; at mid height on the centre line a =
      // 0.25, giving alpha 0.35. The colour moves from edge towards core as u falls to 0.
      const float a = (1 - u * u) * (1 - v) * (1 - v);
      img.Set(x, y, WithAlpha(Mix(edge, core, 1 - u), std::clamp(a * 1.4f, 0.0f, 1.0f)));
    }
  return img;
}

// A round puff whose alpha falls off from the centre, with some noise in it.
Image Puff(Rgba colour, float noise, int seed) {
  constexpr int kSize = 64;
  Image img(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // r is the distance from the centre in units of the 32-px radius; pixels with r ≥ 1 are
      // skipped.
      const float r = std::hypot(x + 0.5f - 32, y + 0.5f - 32) / 32;
      if (r >= 1) continue;
      // The falloff is (1 - r)² × 1.6, so the centre clamps to 1 and r = 0.5 gives 0.4.
      float a = (1 - r) * (1 - r) * 1.6f;
      // The factor runs from 1 - noise to 1 as the noise value goes from 0 to 1. With noise = 0
      // (as for the bullet) the puff is the plain falloff.
      a *= 1 - noise + noise * FractalNoise(x / 8.0f, y / 8.0f, 3, seed);
      img.Set(x, y, WithAlpha(colour, std::clamp(a, 0.0f, 1.0f)));
    }
  return img;
}

Image Spray() {
  Image img(64, 64);
  for (int k = 0; k < 40; ++k) {
    // Taking the square root of the radius value spreads the 40 drops over the disc's area instead
    // of bunching them at the centre. The fixed seed makes every build draw the same drops.
    const float a = 2 * kPi * LatticeValue(k, 1, 21), r = 26 * std::sqrt(LatticeValue(k, 2, 21));
    img.FillCircle(32 + std::cos(a) * r, 32 + std::sin(a) * r, 1.5f + 2.5f * LatticeValue(k, 3, 21),
                   {0.95f, 0.97f, 1, 0.85f});
  }
  return img;
}

Image Water() {
  Image img = NoiseTexture(128, {0.55f, 0.7f, 0.85f, 1}, {0.85f, 0.93f, 1, 1}, 8, 4, 31);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // The sine along x + 2y has a period of 64 px in x and 32 px in y, so it repeats evenly
      // across the 128-px tile. The noise shifts its phase by up to 6 radians and the white blend
      // reaches 15%.
      const float ripple = 0.5f + 0.5f * std::sin((x + 2 * y) * 2 * kPi / 64 + 6 * FractalNoise(x / 16.0f, y / 16.0f, 2, 33, 8));
      img.Blend(x, y, {1, 1, 1, 1}, 0.15f * ripple);
    }
  return img;
}

// Sky around the eye: v runs from straight up (0) to straight down (1); u goes once around and the
// clouds repeat across the seam.
Image Sky() {
  constexpr int kW = 256, kH = 128;
  Image img(kW, kH);
  const Rgba zenith{0.25f, 0.45f, 0.85f, 1}, horizon{0.78f, 0.88f, 0.98f, 1}, below{0.55f, 0.62f, 0.66f, 1};
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float v = (y + 0.5f) / kH;
      // Above the horizon, raising 2v to the power 2.5 keeps the sky near the zenith colour longer
      // before it brightens. Below the horizon the colour reaches the ground tone at v ≈ 0.67 (0.5
      // + 1/6).
      Rgba c = v < 0.5f ? Mix(zenith, horizon, std::pow(v * 2, 2.5f)) : Mix(horizon, below, std::min(1.0f, (v - 0.5f) * 6));
      if (v > 0.15f && v < 0.5f) {
        // Both axes are scaled by kW, so noise cells are square: 8 across the width and 4 down the
        // height. The last argument, 8, matches the width, which keeps the clouds seamless where u
        // wraps.
        const float n = FractalNoise(x * 8.0f / kW, y * 8.0f / kW, 5, 41, 8);
        // Clouds appear where the noise passes 0.55–0.75 and only in the band 0.15 < v < 0.5. They
        // fade in until v = 0.3 and out from 0.42, so they never reach the zenith or the horizon
        // line.
        const float cloud = Smoothstep(0.55f, 0.75f, n) * Smoothstep(0.15f, 0.3f, v) * (1 - Smoothstep(0.42f, 0.5f, v));
        c = Mix(c, {1, 1, 1, 1}, cloud * 0.85f);
      }
      img.Set(x, y, c);
    }
  return img;
}

Image Road() {
  Image img = NoiseTexture(128, {0.25f, 0.25f, 0.27f, 1}, {0.45f, 0.45f, 0.47f, 1}, 16, 3, 91);
  // At about 2% density, dark grit specks are scattered over the asphalt noise.
  Speckle(img, {0.1f, 0.1f, 0.1f, 1}, 0.02f, 99);  // grit
  return img;
}

Image Grass() {
  Image img = NoiseTexture(128, {0.22f, 0.42f, 0.14f, 1}, {0.45f, 0.62f, 0.25f, 1}, 8, 5, 93);
  // Light green specks at about 3% density sit on the grass noise.
  Speckle(img, {0.6f, 0.75f, 0.3f, 1}, 0.03f, 101);  // blades
  return img;
}

Image Bush() {
  constexpr int kSize = 64;
  Image img(kSize, kSize);
  for (int k = 0; k < 90; ++k) {
    const float x = 4 + 56 * LatticeValue(k, 1, 51);
    // The square root biases blob centres towards larger y, so the bush is fuller at the bottom. x
    // stays within 4–60 and y within 6–64.
    const float y = 6 + 58 * std::sqrt(LatticeValue(k, 2, 51));
    // shade darkens each blob to between 60% and 100% of the base green; pixels no blob covers
    // keep the image's initial value.
    const float shade = 0.6f + 0.4f * LatticeValue(k, 3, 51);
    img.FillCircle(x, y, 3 + 3 * LatticeValue(k, 4, 51), {0.2f * shade, 0.5f * shade, 0.15f * shade, 1});
  }
  return img;
}

Image Rock() {
  Image img = NoiseTexture(128, {0.38f, 0.36f, 0.34f, 1}, {0.7f, 0.68f, 0.65f, 1}, 8, 5, 61);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float n = FractalNoise(x / 16.0f, y / 16.0f, 3, 63, 8);
      // Cracks are drawn where a second noise field lies within 0.015 of 0.5, which traces thin
      // contour lines through the stone.
      if (std::fabs(n - 0.5f) < 0.015f) img.Blend(x, y, {0.2f, 0.2f, 0.2f, 1}, 0.8f);
    }
  return img;
}

Image Ice() {
  Image img = NoiseTexture(128, {0.75f, 0.88f, 0.95f, 1}, {0.95f, 0.98f, 1, 1}, 4, 4, 71);
  for (int k = 0; k < 12; ++k) {
    const float x = 128 * LatticeValue(k, 1, 73), y = 128 * LatticeValue(k, 2, 73);
    // Twelve scratches with angles within half a turn and lengths of 10–40 px, drawn in white at
    // 0.8 alpha.
    const float a = kPi * LatticeValue(k, 3, 73), len = 10 + 30 * LatticeValue(k, 4, 73);
    img.Line(x, y, x + std::cos(a) * len, y + std::sin(a) * len, 1, {1, 1, 1, 0.8f});
  }
  return img;
}

}  // namespace

std::vector<NamedImage> BuildTextures() {
  std::vector<NamedImage> out;
  // Each image is moved into the list under the file name that the meshes and the land refer to.
  auto add = [&](const char* name, Image img) { out.push_back({name, std::move(img)}); };
  add("Chip.png", PanelTexture());
  add("Core.png", Core());
  add("Rudder.png", Rudder());
  add("Trim.png", Trim());
  add("Arm.png", Arm());
  add("Weight.png", Weight());
  add("Frame.png", Frame());
  add("Cowl.png", Cowl());
  add("Wheel.png", WheelFace(6, false, false));
  // The "2" variants are the blurred faces of the same wheels.
  add("Wheel2.png", WheelFace(6, false, true));
  add("NWheel.png", WheelFace(4, true, false));
  add("NWheel2.png", WheelFace(4, true, true));
  add("Tyre.png", Tyre());
  add("Jet.png", Jet());
  add("Balloon.png", Balloon());
  add("Fire.png", Flame({1, 0.95f, 0.7f, 1}, {1, 0.4f, 0.1f, 1}));
  add("Flash.png", Flame({1, 1, 0.9f, 1}, {1, 0.8f, 0.3f, 1}));
  add("Dust.png", Puff({0.8f, 0.72f, 0.6f, 1}, 0.5f, 81));
  add("Smoke.png", Puff({0.85f, 0.85f, 0.85f, 1}, 0.6f, 83));
  add("Bullet.png", Puff({1, 0.95f, 0.7f, 1}, 0, 85));
  add("Spray.png", Spray());
  add("Water.png", Water());
  add("Sky.png", Sky());
  add("Road.png", Road());
  add("Grass.png", Grass());
  // Sand and mud are plain noise pictures with no extra detail, so they are built inline.
  add("Sand.png", NoiseTexture(128, {0.78f, 0.7f, 0.5f, 1}, {0.92f, 0.86f, 0.68f, 1}, 16, 3, 95));
  add("Rock.png", Rock());
  add("Ice.png", Ice());
  add("Mud.png", NoiseTexture(128, {0.3f, 0.25f, 0.18f, 1}, {0.48f, 0.4f, 0.3f, 1}, 8, 4, 97));
  add("Bush.png", Bush());
  return out;
}

}  // namespace assets
