// One function per mesh. The drawing colours a chip through its mesh's first material, so that is
// always the chip's body; further materials are fixed accents.
#include "assets/meshes.h"

#include "assets/shapes.h"

#include <cmath>

namespace assets {
namespace {

MeshMaterial Material(Rgba diffuse, const char* texture = "", float power = 8, Vec3 specular = {0.3f, 0.3f, 0.3f},
                      Vec3 emissive = {}) {
  MeshMaterial m;
  m.diffuse = diffuse;
  m.power = power;
  m.specular = specular;
  m.emissive = emissive;
  m.texture = texture;
  return m;
}

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kDark{0.15f, 0.15f, 0.17f, 1};
constexpr Rgba kMetal{0.45f, 0.46f, 0.5f, 1};
constexpr Vec3 kPanel{0.6f, 0.1f, 0.6f};
constexpr float kWheelRadius = 0.3f;
constexpr int kRound = 24;  // segments of round chips

Mesh Named(const char* name) {
  Mesh m;
  m.name = name;
  return m;
}

// A panel chip: the 0.6 x 0.1 x 0.6 box with its texture on top and bottom.
Mesh Panel(const char* name, const char* texture) {
  Mesh m = Named(name);
  const int body = m.AddMaterial(Material(kWhite, texture));
  AddBox(m, {}, kPanel, body);
  return m;
}

Mesh Core() {
  Mesh m = Panel("Core", "Core.png");
  // A dark arrow on top shows the model's forward direction (+z).
  const int accent = m.AddMaterial(Material(kDark));
  AddPrismY(m, {{-0.12f, 0, 0.02f}, {0, 0, 0.24f}, {0.12f, 0, 0.02f}}, 0.05f, 0.056f, accent, accent, accent);
  AddPrismY(m, {{-0.04f, 0, -0.18f}, {-0.04f, 0, 0.02f}, {0.04f, 0, 0.02f}, {0.04f, 0, -0.18f}}, 0.05f, 0.056f,
            accent, accent, accent);
  return m;
}

// A frame chip: an open square of four bars, 0.05 thick, plus the given inner bars.
Mesh Frame(const char* name, bool barAlongZ, bool barAlongX) {
  Mesh m = Named(name);
  const int body = m.AddMaterial(Material(kWhite, "Frame.png"));
  constexpr float kBar = 0.07f, kThick = 0.05f, kEdge = 0.3f - kBar / 2;
  AddBox(m, {0, 0, kEdge}, {0.6f, kThick, kBar}, body);
  AddBox(m, {0, 0, -kEdge}, {0.6f, kThick, kBar}, body);
  AddBox(m, {kEdge, 0, 0}, {kBar, kThick, 0.6f - 2 * kBar}, body);
  AddBox(m, {-kEdge, 0, 0}, {kBar, kThick, 0.6f - 2 * kBar}, body);
  if (barAlongZ) AddBox(m, {}, {kBar * 0.7f, kThick * 0.8f, 0.6f - 2 * kBar}, body);
  if (barAlongX) AddBox(m, {}, {0.6f - 2 * kBar, kThick * 0.8f, kBar * 0.7f}, body);
  return m;
}

// A wheel: a 0.6 m disc, 0.1 thick along its axle (y); the faces carry the pattern and the chip's
// colour, the tread is dark.
Mesh Wheel(const char* name, const char* texture) {
  Mesh m = Named(name);
  const int face = m.AddMaterial(Material(kWhite, texture));
  const int tread = m.AddMaterial(Material(kDark, "", 4));
  AddFrustumY(m, {}, kWheelRadius, kWheelRadius, 0.1f, kRound, tread, face, face);
  return m;
}

Mesh Hub() {
  // The stub axle through the wheel and the short link back to the parent's edge at z = -0.3.
  Mesh m = Named("Dummy");
  const int body = m.AddMaterial(Material(kMetal, "", 20, {0.6f, 0.6f, 0.6f}));
  AddFrustumY(m, {}, 0.07f, 0.07f, 0.18f, 12, body, body, body);
  AddBox(m, {0, 0, -0.16f}, {0.06f, 0.04f, 0.28f}, body);
  return m;
}

Mesh Tyre() {
  // Outer diameter 1.2 and 0.1 wide: the drawing scales it to the wheel's size (0.51, 0.75 or 1)
  // and its width by the wheel's EFFECT.
  Mesh m = Named("WheelT");
  const int rubber = m.AddMaterial(Material({0.12f, 0.12f, 0.12f, 1}, "Tyre.png", 4));
  AddTubeY(m, {}, 0.6f, 0.5f, 0.1f, 32, rubber);
  return m;
}

Mesh Jet() {
  Mesh m = Named("Jet");
  const int body = m.AddMaterial(Material(kWhite, "Jet.png"));
  const int nozzle = m.AddMaterial(Material(kMetal, "", 30, {0.7f, 0.7f, 0.7f}));
  const int inside = m.AddMaterial(Material({0.05f, 0.05f, 0.05f, 1}));
  AddFrustumY(m, {}, kWheelRadius, kWheelRadius, 0.1f, kRound, body, body, body);
  // The nozzle points down (-y): the flame leaves there and the thrust pushes up.
  AddFrustumY(m, {0, -0.125f, 0}, 0.2f, 0.15f, 0.15f, 16, nozzle, nozzle, inside);
  return m;
}

Mesh Balloon() {
  // Drawn scaled by the balloon's size factor r; its buoyant sphere has the diameter 0.3 r.
  Mesh m = Named("Jet2");
  const int skin = m.AddMaterial(Material(kWhite, "Balloon.png", 20, {0.5f, 0.5f, 0.5f}));
  AddSphere(m, {}, 0.15f, 16, 12, {skin});
  AddFrustumY(m, {0, -0.16f, 0}, 0.015f, 0.03f, 0.03f, 8, skin, skin, skin);
  return m;
}

Mesh Flame() {
  // Drawn moved down 0.32, then scaled by (0.5, power, 0.5): from just below the nozzle downwards.
  Mesh m = Named("Fire");
  const int glow = m.AddMaterial(Material({0.3f, 0.15f, 0.05f, 0.9f}, "Fire.png", 0, {}, {1.0f, 0.6f, 0.25f}));
  AddCrossedQuadsY(m, -1.2f, 0.22f, 0.4f, 3, glow);
  return m;
}

Mesh Flash() {
  // The arm's muzzle flash along +z, drawn moved 0.3 forward and scaled by (0.6 q, 0.6 q, 2 q).
  Mesh m = Named("Fire2");
  const int glow = m.AddMaterial(Material({0.3f, 0.3f, 0.1f, 0.9f}, "Flash.png", 0, {}, {1.0f, 0.9f, 0.5f}));
  const std::size_t first = m.vertices.size();
  AddCrossedQuadsY(m, 0, 1, 0.5f, 2, glow);
  m.Transform(first, RotationX(90));  // turns +y into +z
  return m;
}

Mesh Arm() {
  Mesh m = Panel("ARM", "Arm.png");
  const int metal = m.AddMaterial(Material(kDark, "", 30, {0.6f, 0.6f, 0.6f}));
  AddBox(m, {0, 0.075f, 0.02f}, {0.16f, 0.05f, 0.2f}, metal);
  const std::size_t first = m.vertices.size();
  // The barrel along +z, the direction of fire.
  AddFrustumY(m, {0, 0, 0}, 0.035f, 0.03f, 0.36f, 12, metal, metal, metal);
  m.Transform(first, Then(RotationX(90), Translation({0, 0.075f, 0.3f})));
  return m;
}

Mesh Weight() {
  Mesh m = Panel("ChipH", "Weight.png");
  const int studs = m.AddMaterial(Material(kMetal, "", 20, {0.5f, 0.5f, 0.5f}));
  for (float x : {-0.18f, 0.18f})
    for (float z : {-0.18f, 0.18f}) AddFrustumY(m, {x, 0.06f, z}, 0.05f, 0.04f, 0.02f, 10, studs, studs, studs);
  return m;
}

// Cowls are light covers without collisions; each OPTION draws its own outline within the panel.
Mesh Cowl(int option) {
  const std::string name = "Type" + std::to_string(option);
  Mesh m = Named(name.c_str());
  const int body = m.AddMaterial(Material(kWhite, "Cowl.png", 16, {0.4f, 0.4f, 0.4f}));
  switch (option) {
    case 0:  // flat cover
      AddBox(m, {}, kPanel, body);
      break;
    case 1:  // thin skin (casts no shadow)
      AddBox(m, {}, {0.6f, 0.02f, 0.6f}, body);
      break;
    case 2:  // round disc, as its collision shape
      AddFrustumY(m, {}, 0.3f, 0.3f, 0.1f, kRound, body, body, body);
      break;
    case 3:  // wedge rising towards -z
      AddPrismY(m, {{-0.3f, 0, -0.3f}, {-0.3f, 0, 0.3f}, {0.3f, 0, 0.3f}, {0.3f, 0, -0.3f}}, -0.05f, -0.03f, body,
                body, body);
      {
        // The sloped top and its two triangular sides.
        const Vec3 a{-0.3f, -0.03f, 0.3f}, b{0.3f, -0.03f, 0.3f}, c{0.3f, 0.2f, -0.3f}, d{-0.3f, 0.2f, -0.3f};
        m.AddQuad(a, b, c, d, body);
        const Vec3 e{-0.3f, -0.03f, -0.3f}, f{0.3f, -0.03f, -0.3f};
        m.AddQuad(d, c, f, e, body);
        const std::uint32_t s0 = m.AddVertex(a, {-1, 0, 0}, 0, 1), s1 = m.AddVertex(d, {-1, 0, 0}, 1, 0),
                            s2 = m.AddVertex(e, {-1, 0, 0}, 1, 1);
        m.AddTriangle(s0, s1, s2, body);
        const std::uint32_t t0 = m.AddVertex(b, {1, 0, 0}, 0, 1), t1 = m.AddVertex(f, {1, 0, 0}, 1, 1),
                            t2 = m.AddVertex(c, {1, 0, 0}, 1, 0);
        m.AddTriangle(t0, t1, t2, body);
      }
      break;
    case 4: {  // half dome
      const std::size_t first = m.vertices.size();
      AddSphere(m, {}, 0.3f, 16, 12, {body});
      // Flatten the lower half onto the panel's bottom face.
      for (std::size_t i = first; i < m.vertices.size(); ++i) {
        MeshVertex& v = m.vertices[i];
        v.position.y = v.position.y < 0 ? -0.05f : v.position.y * 0.6f - 0.05f;
      }
      break;
    }
    default: {  // 5: pointed nose cone
      const std::size_t first = m.vertices.size();
      AddFrustumY(m, {}, 0.3f, 0.0f, 0.5f, kRound, body, body, body);
      m.Transform(first, Then(RotationX(90), Translation({0, 0, 0.05f})));
      break;
    }
  }
  return m;
}

Mesh Billboard(const char* name, const char* texture, Rgba diffuse) {
  Mesh m = Named(name);
  const int body = m.AddMaterial(Material(diffuse, texture, 0, {}));
  AddBillboard(m, body);
  return m;
}

Mesh Ball() {
  // Diameter 1, drawn scaled by the ball's diameter; two materials in alternating segments.
  Mesh m = Named("Ball");
  const int dark = m.AddMaterial(Material({0.5f, 0.5f, 0.5f, 1}, "", 30, {0.6f, 0.6f, 0.6f}));
  const int light = m.AddMaterial(Material(kWhite, "", 30, {0.6f, 0.6f, 0.6f}));
  AddSphere(m, {}, 0.5f, 16, 12, {dark, dark, light, light});
  return m;
}

Mesh Compass() {
  // A small arrow that shows the model's attitude: nose towards +z, fin up. Drawn at half size
  // into a 64-pixel view 3 m away with a 0.1 rad field of view.
  Mesh m = Named("Compus");
  const int nose = m.AddMaterial(Material({0.9f, 0.15f, 0.1f, 1}, "", 20, {0.5f, 0.5f, 0.5f}));
  const int tail = m.AddMaterial(Material({0.9f, 0.9f, 0.9f, 1}, "", 20, {0.5f, 0.5f, 0.5f}));
  const int fin = m.AddMaterial(Material({0.15f, 0.3f, 0.9f, 1}, "", 20, {0.5f, 0.5f, 0.5f}));
  AddPrismY(m, {{-0.18f, 0, 0.0f}, {0, 0, 0.28f}, {0.18f, 0, 0.0f}}, -0.02f, 0.02f, nose, nose, nose);
  AddPrismY(m, {{-0.08f, 0, -0.26f}, {-0.08f, 0, 0.0f}, {0.08f, 0, 0.0f}, {0.08f, 0, -0.26f}}, -0.02f, 0.02f, tail,
            tail, tail);
  AddBox(m, {0, 0.08f, -0.18f}, {0.02f, 0.12f, 0.12f}, fin);
  return m;
}

Mesh CompassRing() {
  Mesh m = Named("Compus2");
  const int body = m.AddMaterial(Material({0.9f, 0.9f, 0.9f, 1}));
  const std::size_t first = m.vertices.size();
  AddTorusZ(m, 0.26f, 0.015f, 32, 6, body);
  m.Transform(first, RotationX(90));
  return m;
}

Mesh Water() {
  // A 600 m square at height 0; the drawing scales it by 2 and lays tiles 1200 m apart.
  Mesh m = Named("water");
  const int body = m.AddMaterial(Material({0.3f, 0.5f, 0.7f, 0.55f}, "Water.png", 40, {0.8f, 0.8f, 0.8f}));
  constexpr int kCells = 10;
  constexpr float kHalf = 300, kStep = 2 * kHalf / kCells, kRepeat = 20;
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      const float x0 = -kHalf + i * kStep, x1 = x0 + kStep, z0 = -kHalf + j * kStep, z1 = z0 + kStep;
      m.AddQuad({x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, {x0, 0, z0}, body, x0 / kRepeat, -z1 / kRepeat, x1 / kRepeat,
                -z0 / kRepeat);
    }
  return m;
}

Mesh Ring() {
  // Radius 5 in the x-y plane (its axis is z): drawn scaled by 0.2 x the ring's radius.
  Mesh m = Named("CheckPoint");
  const int body = m.AddMaterial(Material({0.2f, 0.5f, 1.0f, 0.7f}, "", 20, {0.5f, 0.5f, 0.5f}));
  AddTorusZ(m, 5, 0.3f, 48, 8, body);
  return m;
}

Mesh Marker() {
  // A triangle pointing down at the remote vehicle, facing the viewer from both sides.
  Mesh m = Named("user");
  const int body = m.AddMaterial(Material({0, 0, 0, 1}, "", 0, {}));
  const Vec3 a{-0.3f, 0.3f, 0}, b{0.3f, 0.3f, 0}, c{0, -0.22f, 0};
  const std::uint32_t f0 = m.AddVertex(a, {0, 0, -1}, 0, 0), f1 = m.AddVertex(b, {0, 0, -1}, 1, 0),
                      f2 = m.AddVertex(c, {0, 0, -1}, 0.5f, 1);
  m.AddTriangle(f0, f1, f2, body);
  const std::uint32_t k0 = m.AddVertex(a, {0, 0, 1}, 0, 0), k1 = m.AddVertex(b, {0, 0, 1}, 1, 0),
                      k2 = m.AddVertex(c, {0, 0, 1}, 0.5f, 1);
  m.AddTriangle(k0, k2, k1, body);
  return m;
}

Mesh Sky() {
  // Seen from inside; centred on the eye and drawn without depth test, so it only has to lie
  // within the far plane (fog distance 600 and more).
  Mesh m = Named("SkyBox");
  const int body = m.AddMaterial(Material(kWhite, "Sky.png", 0, {}));
  AddSphere(m, {}, 250, 32, 16, {body}, true);
  return m;
}

}  // namespace

std::vector<NamedMesh> BuildMeshes() {
  std::vector<NamedMesh> out;
  auto add = [&](const char* file, Mesh mesh) { out.push_back({file, std::move(mesh)}); };
  add("Core.X", Core());
  add("Chip.X", Panel("Chip", "Chip.png"));
  add("Wheel.X", Wheel("Wheel", "Wheel.png"));
  add("NWheel.X", Wheel("NWheel", "NWheel.png"));
  add("Rudder.X", Panel("Rudder", "Rudder.png"));
  add("Trim.X", Panel("Trim", "Trim.png"));
  add("Dummy.X", Hub());
  add("Chip2.X", Frame("Chip2", false, false));
  add("Wheel2.X", Wheel("Wheel2", "Wheel2.png"));
  add("NWheel2.X", Wheel("NWheel2", "NWheel2.png"));
  add("Jet.X", Jet());
  add("Fire.X", Flame());
  add("Compus.X", Compass());
  add("Compus2.X", CompassRing());
  add("water.X", Water());
  add("CheckPoint.X", Ring());
  add("RudderF.X", Frame("RudderF", true, false));
  add("TrimF.X", Frame("TrimF", false, true));
  add("Dust.X", Billboard("Dust", "Dust.png", {0.55f, 0.45f, 0.35f, 1}));
  add("Splash.X", Billboard("Splash", "Spray.png", {0.9f, 0.95f, 1.0f, 1}));
  add("Ball.X", Ball());
  add("ChipH.X", Weight());
  add("WheelT.X", Tyre());
  for (int option = 0; option <= 5; ++option) add(("Type" + std::to_string(option) + ".X").c_str(), Cowl(option));
  add("JetEffect.X", Billboard("JetEffect", "Smoke.png", {0.7f, 0.7f, 0.7f, 1}));
  add("ARM.X", Arm());
  add("Fire2.X", Flash());
  add("Bullet.X", Billboard("Bullet", "Bullet.png", {1.0f, 0.9f, 0.6f, 1}));
  add("Jet2.X", Balloon());
  add("user.X", Marker());
  add("SkyBox.X", Sky());
  return out;
}

}  // namespace assets
