// The remote vehicles on a recording device: each chip drawn in its pose and colour, the tyre of a
// wheel, the markers in the players' colours far first, and the flames of plain jets under the Jet
// regulation, each drawing one number from the program's generator; the markers' order with NaN
// distances, taken without an allocation.
#include "app/draw/remote_vehicle_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "app/scene/camera.h"
#include "app/scene/scene_meshes.h"
#include "base/random.h"
#include "net/net_play.h"
#include "platform/network/byte_io.h"
#include "platform/render/recording_device.h"
#include "platform/time/clock.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime calls these hooks on every allocation and release of the process.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

// Counts the heap allocations that this thread makes while the counter lives.
class ThreadAllocations {
 public:
  static bool CanCount() {
#if defined(__SANITIZE_ADDRESS__)
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnAllocate, &OnRelease) != 0;
    return installed;
#else
    return false;
#endif
  }
  ThreadAllocations() { t_count = &count_; }
  ~ThreadAllocations() { t_count = nullptr; }
  ThreadAllocations(const ThreadAllocations&) = delete;
  ThreadAllocations& operator=(const ThreadAllocations&) = delete;
  int Count() const { return count_; }

 private:
  static void OnAllocate(const volatile void*, std::size_t) {
    if (t_count != nullptr) ++*t_count;
  }
  static void OnRelease(const volatile void*) {}

  static thread_local int* t_count;
  int count_ = 0;
};

thread_local int* ThreadAllocations::t_count = nullptr;

const std::filesystem::path kResources = std::filesystem::path(VANTOR_BIN_DIR) / "Resources";

StateEntry Absolute(Vector3 p) {
  StateEntry e;
  StoreU16(e.bytes, kAbsoluteEntryBase);
  std::memcpy(e.bytes + 4, &p.x, 4);
  std::memcpy(e.bytes + 8, &p.y, 4);
  std::memcpy(e.bytes + 12, &p.z, 4);
  return e;
}

StateEntry ChipEntry(int type, std::uint16_t colour, std::uint8_t value = 0, std::int16_t dx = 0) {
  StateEntry e;
  StoreU16(e.bytes + 2, colour);
  e.bytes[4] = static_cast<std::uint8_t>(type);
  e.bytes[5] = value;
  StoreU16(e.bytes + 6, static_cast<std::uint16_t>(dx));
  e.bytes[15] = 100;
  return e;
}

class RemoteVehicleDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateMeshHolders(g_ProgramPictures);
    std::string error;
    ASSERT_TRUE(LoadSceneMeshes(kResources, error)) << error;
    for (auto& mesh : g_Meshes) mesh->Restore(device);
  }
  void TearDown() override {
    for (auto& mesh : g_Meshes) mesh->Invalidate(device);
    DeleteMeshHolders();
  }
  // A vehicle in `slot` of player `id`: a red core at `at`, a wheel (option 1, effect 1: a tyre) and a
  // plain jet of value 50 beside it.
  void Place(int slot, std::uint32_t id, std::uint32_t colour, Vector3 at) {
    RemotePlayer& p = net.remotePlayers->latest[slot];
    p.id = id;
    p.colour = colour;
    const StateEntry entries[] = {Absolute(at), ChipEntry(0, 0x7C00), ChipEntry(4, 0x001F, 25, 60),
                                  ChipEntry(7, 0x03E0, 50, -60)};
    std::memcpy(p.entries, entries, sizeof entries);
    p.size = 2 + sizeof entries;
    p.arrivalTime = 1000;
  }
  static Vector3 Translation(const RenderMatrix& m) { return {m.m[12], m.m[13], m.m[14]}; }

  RecordingDevice device;
  ManualClock clock{1000};
  NetPlay net{clock, {}};
};

TEST_F(RemoteVehicleDrawingTest, ChipsInTheirPosesAndColoursThenMarkersFarFirst) {
  Place(0, 5, 0xFF0000, {10, 2, 3});
  Place(3, 6, 0x00FF00, {100, 2, 3});
  const Vector3 eye(0, 2, 3);
  DrawRemoteVehicles(device, net, g_Camera, {}, 1000, eye);
  const auto& draws = device.Draws();
  ASSERT_FALSE(draws.empty());
  // The first chip of slot 0: the core, red, at the root.
  const Vector3 first = Translation(draws.front().world);
  EXPECT_FLOAT_EQ(first.x, 10.0f);
  EXPECT_FLOAT_EQ(first.y, 2.0f);
  EXPECT_NEAR(draws.front().material.diffuse.r, 31.0f / 32.0f, 1e-6f);
  EXPECT_EQ(draws.front().material.diffuse.b, 0.0f);
  // The wheel's tyre is scaled 0.75 across (option 1) and drawn before the wheel, 0.6 m along x.
  bool tyre = false;
  for (const auto& d : draws)
    if (std::fabs(Translation(d.world).x - 10.6f) < 1e-4f && std::fabs(d.world.m[0] - 0.75f) < 1e-4f) tyre = true;
  EXPECT_TRUE(tyre);
  // The markers come last, the far (green) one first, lit by their emissive colour.
  std::vector<std::pair<float, float>> markers;  // emissive red, green
  for (const auto& d : draws)
    if (d.material.emissive.r > 0.5f || d.material.emissive.g > 0.5f)
      markers.push_back({d.material.emissive.r, d.material.emissive.g});
  ASSERT_GE(markers.size(), 2u);
  EXPECT_GT(markers.front().second, 0.5f);
  EXPECT_GT(markers.back().first, 0.5f);
  {
    std::lock_guard<std::mutex> guard(net.session.lock);
    EXPECT_EQ(net.remotePlayers->latest[0].drawnCount, 3);
    EXPECT_FLOAT_EQ(net.remotePlayers->latest[0].anchor.x, 10.0f);
  }
}

TEST_F(RemoteVehicleDrawingTest, PlainJetsFlameUnderTheJetRegulation) {
  Place(0, 5, 0xFF0000, {10, 2, 3});
  DrawRemoteVehicles(device, net, g_Camera, {}, 1000, {0, 0, 0});
  device.ClearCalls();
  const std::size_t before = device.Draws().size();
  SeedRandom(0);
  DrawRemoteJetEffects(device, net, g_Camera, true);
  EXPECT_GT(device.Draws().size(), before);
  const int afterOne = Rand();
  SeedRandom(0);
  Rand();
  EXPECT_EQ(afterOne, Rand());  // one number per flame
  const std::size_t drawn = device.Draws().size();
  DrawRemoteJetEffects(device, net, g_Camera, false);
  EXPECT_EQ(device.Draws().size(), drawn);
  EXPECT_TRUE(device.Flag(RenderFlag::AlphaBlend));
}

TEST_F(RemoteVehicleDrawingTest, FreeAndEmptySlotsDrawNothing) {
  Place(0, 0, 0xFF0000, {10, 2, 3});  // no player
  Place(1, 7, 0xFF0000, {10, 2, 3});
  net.remotePlayers->latest[1].size = 0;  // nothing received since the last refill
  DrawRemoteVehicles(device, net, g_Camera, {}, 1000, {0, 0, 0});
  DrawRemoteJetEffects(device, net, g_Camera, true);
  EXPECT_TRUE(device.Draws().empty());
}

// The order a drawing of thirty slots takes, into the place it is given.
std::vector<int> Order(const std::vector<float>& distances) {
  std::vector<int> order(distances.size(), -1);
  MarkerOrder(distances, order);
  return order;
}

TEST(RemoteMarkerOrder, MarkersGoFarFirstAndNaNDistancesKeepTheOrderStrict) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> distances = {5.0f, nan, 20.0f, 1.0f, nan, 20.0f, 7.0f};
  const std::vector<int> expected = {2, 5, 6, 0, 3, 1, 4};
  EXPECT_EQ(Order(distances), expected);
  // Many NaNs among numbers: the sort stays a permutation (a broken order would read past the ends).
  std::vector<float> many(30, nan);
  for (int i = 0; i < 30; i += 3) many[i] = static_cast<float>(i);
  std::vector<int> sorted = Order(many);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 30; ++i) EXPECT_EQ(sorted[i], i);
}

// The drawing allocates nothing in a frame: the order of thirty markers takes no memory of the heap
// (counted through the address sanitizer's allocation hook, which the tests run under).
TEST(RemoteMarkerOrder, OrderingThirtyMarkersAllocatesNothing) {
  if (!ThreadAllocations::CanCount()) GTEST_SKIP() << "allocations are counted only under the address sanitizer";
  std::array<float, kRemoteSlotCount> distances;
  for (int slot = 0; slot < kRemoteSlotCount; ++slot) distances[slot] = static_cast<float>((slot * 7) % 11);
  distances[4] = std::numeric_limits<float>::quiet_NaN();
  std::array<int, kRemoteSlotCount> order;
  int allocations = 0;
  {
    const ThreadAllocations counting;
    MarkerOrder(distances, order);
    allocations = counting.Count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(order.front(), 3);  // the first slot at the largest distance, 10
  EXPECT_EQ(order.back(), 4);   // the NaN last
}

}  // namespace
