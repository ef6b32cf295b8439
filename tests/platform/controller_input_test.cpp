// Game controllers through SDL's virtual joysticks, which need no device: axis values and their sign,
// the dead zone, the largest deflection winning across controllers, hat directions, the per-frame
// event limit, hot-plugging and the foreground.
#include <SDL.h>

#include <vector>

#include <gtest/gtest.h>

#include "platform/input/controller_values.h"
#include "platform/input/input_device_set.h"
#include "platform/input/input_update.h"

namespace {

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(devices_.Create(nullptr, DefaultActionMap()), 0); }

  // Attaches a virtual controller (6 axes, 20 buttons, 1 hat) and returns it as the device set opened it.
  SDL_Joystick* Attach(SDL_JoystickType type = SDL_JOYSTICK_TYPE_UNKNOWN) {
    const int index = SDL_JoystickAttachVirtual(type, 6, 20, 1);
    EXPECT_GE(index, 0) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    devices_.Poll();
    for (auto& device : devices_.Devices()) {
      if (device->instanceId == id) return device->joystick;
    }
    ADD_FAILURE() << "the controller was not added";
    return nullptr;
  }
  static void Detach(SDL_Joystick* joystick) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }
  // Each change is taken into the buffers on its own, as separate events.
  void Axis(SDL_Joystick* joystick, int axis, int16_t value) {
    SDL_JoystickSetVirtualAxis(joystick, axis, value);
    devices_.Poll();
  }
  void Hat(SDL_Joystick* joystick, uint8_t bits) {
    SDL_JoystickSetVirtualHat(joystick, 0, bits);
    devices_.Poll();
  }
  void Button(SDL_Joystick* joystick, int button, bool down) {
    SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
    devices_.Poll();
  }
  void Read() { UpdateInput(&devices_, input_, published_); }

  CInputDeviceSet devices_;
  InputState input_{};
  PublishedInput published_{};
};

TEST(ControllerValues, AxisRangeAndDeadZone) {
  struct Case {
    int16_t raw;
    int32_t expected;
  };
  const Case cases[] = {
      {0, 0},         {1638, 0},       {-1638, 0},  // inside 5 % either side
      {1700, 2},      {16384, 474},    {-16384, -474},
      {32767, 1000},  {-32768, -1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(AxisValueFromRaw(c.raw), c.expected);
  }
  // A trigger rests at its low end and counts from there.
  EXPECT_EQ(AxisValueFromRaw(-32768, -32768), 0);
  EXPECT_EQ(AxisValueFromRaw(-30000, -32768), 0);  // inside the dead zone
  EXPECT_EQ(AxisValueFromRaw(0, -32768), 474);
  EXPECT_EQ(AxisValueFromRaw(32767, -32768), 1000);
  EXPECT_EQ(AxisValueFromRaw(-32768, -16000), -1000);  // resting off-centre is not a trigger
}

TEST(ControllerValues, HatDirections) {
  struct Case {
    uint8_t bits;
    uint32_t expected;
  };
  const Case cases[] = {
      {SDL_HAT_CENTERED, kHatCentred}, {SDL_HAT_UP, 0},        {SDL_HAT_RIGHTUP, 4500},
      {SDL_HAT_RIGHT, 9000},           {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
      {SDL_HAT_LEFTDOWN, 22500},       {SDL_HAT_LEFT, 27000},  {SDL_HAT_LEFTUP, 31500},
      {SDL_HAT_UP | SDL_HAT_DOWN, kHatCentred},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.bits));
    EXPECT_EQ(HatValueFromBits(c.bits), c.expected);
  }
}

TEST_F(ControllerTest, AxesAreStoredWithTheirSignTurned) {
  SDL_Joystick* pad = Attach();
  Axis(pad, 0, 32767);   // Rotate left/right, pushed right
  Axis(pad, 1, -32768);  // Rotate up/down, pushed up
  Axis(pad, 2, 16384);   // Rotate in/out, half way
  Axis(pad, 5, 1000);    // Rotate Z, inside the dead zone
  Read();
  EXPECT_EQ(input_.rotateLeftRight, -1000.0f);
  EXPECT_EQ(input_.rotateUpDown, 1000.0f);
  EXPECT_EQ(input_.rotateInOut, -474.0f);
  EXPECT_EQ(input_.rotateZ, 0.0f);
  EXPECT_EQ(published_.analogAxes[0], -1000);  // action order: left/right first
  EXPECT_EQ(published_.analogAxes[1], 1000);
  EXPECT_EQ(published_.analogAxes[2], -474);
  EXPECT_EQ(published_.analogAxes[5], 0);

  Axis(pad, 0, 0);
  Read();
  EXPECT_EQ(published_.analogAxes[0], 0);
  EXPECT_EQ(published_.analogAxes[1], 1000);  // no event, no change
}

TEST_F(ControllerTest, UntouchedTriggersReadZero) {
  // A game controller's two triggers (axes 4 and 5) rest at the low end of their range.
  SDL_Joystick* pad = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
  Read();
  EXPECT_EQ(published_.analogAxes[4], 0);
  EXPECT_EQ(published_.analogAxes[5], 0);
  Axis(pad, 5, 32767);
  Read();
  EXPECT_EQ(published_.analogAxes[5], -1000);
  Axis(pad, 5, -32768);
  Read();
  EXPECT_EQ(published_.analogAxes[5], 0);
}

TEST_F(ControllerTest, TheLargestDeflectionWinsAndTiesKeepTheFirstController) {
  SDL_Joystick* first = Attach();
  SDL_Joystick* second = Attach();
  Axis(first, 0, 8000);
  Axis(second, 0, -20000);
  Read();
  EXPECT_EQ(published_.analogAxes[0], -AxisValueFromRaw(-20000));

  Axis(second, 0, 0);  // its event clears the field; the first controller's deflection fills it again
  Read();
  EXPECT_EQ(published_.analogAxes[0], -AxisValueFromRaw(8000));

  Axis(first, 3, 16384);
  Axis(second, 3, -16384);
  Read();
  EXPECT_EQ(published_.analogAxes[3], -474);
  EXPECT_EQ(input_.rotateX, -474.0f);
}

TEST_F(ControllerTest, HatDirectionsAsTheScriptsReadThem) {
  SDL_Joystick* pad = Attach();
  struct Case {
    uint8_t bits;
    int32_t expected;
  };
  const Case cases[] = {
      {SDL_HAT_UP, 0}, {SDL_HAT_RIGHT, -9000}, {SDL_HAT_CENTERED, 1}, {SDL_HAT_LEFTDOWN, -22500}, {SDL_HAT_DOWN, -18000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.bits));
    Hat(pad, c.bits);
    Read();
    EXPECT_EQ(published_.hatSwitch, c.expected);
  }
}

TEST_F(ControllerTest, ButtonsAreTheModelKeys) {
  SDL_Joystick* pad = Attach();
  Button(pad, 0, true);
  Button(pad, 16, true);
  Button(pad, 17, true);  // not bound by default
  Read();
  EXPECT_EQ(input_.buttonHeld[0], 1);
  EXPECT_EQ(input_.buttonEdge[0], 1);
  EXPECT_EQ(input_.buttonHeld[16], 1);
  for (int i = 0; i < kSystemKeyCount; ++i) EXPECT_EQ(input_.systemHeld[i], 0);
  for (int i = 0; i < kFrameActionCount; ++i) EXPECT_EQ(input_.actionHeld[i], 0);
  Button(pad, 0, false);
  Read();
  EXPECT_EQ(input_.buttonHeld[0], 0);
  EXPECT_EQ(input_.buttonHeld[16], 1);
}

TEST_F(ControllerTest, TenEventsAFrameTheRestLaterAndTheBufferHolds32) {
  SDL_Joystick* pad = Attach();
  for (int i = 0; i < 12; ++i) Button(pad, i, true);
  Read();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(input_.buttonEdge[i], i < 10 ? 1 : 0) << i;
  Read();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(input_.buttonEdge[i], i < 10 ? 0 : 1) << i;

  // 40 changes while nothing reads: the oldest are dropped, the last 32 (ending with the releases of
  // buttons 0-11 held above) arrive over four frames, in order.
  for (int round = 0; round < 2; ++round) {
    for (int i = 12; i < 16; ++i) Button(pad, i, round == 0);
  }
  for (int i = 0; i < 12; ++i) Button(pad, i, false);
  for (int i = 0; i < 12; ++i) Button(pad, i, true);
  for (int i = 0; i < 8; ++i) Button(pad, i, false);
  InputDevice& device = *devices_.Devices().back();
  EXPECT_EQ(device.queue.Size(), kDeviceQueueSize);
  for (int frame = 0; frame < 4; ++frame) Read();
  EXPECT_TRUE(device.queue.Empty());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(input_.buttonHeld[i], i >= 8 && i < 12 ? 1 : 0) << i;
}

TEST_F(ControllerTest, AMovingStickKeepsOneEventPerAxisInTheBuffer) {
  SDL_Joystick* pad = Attach();
  Button(pad, 0, true);
  for (int16_t raw = 2000; raw < 32000; raw += 500) Axis(pad, 0, raw);
  Button(pad, 0, false);
  EXPECT_EQ(devices_.Devices().back()->queue.Size(), 3);
  Read();
  EXPECT_EQ(published_.analogAxes[0], -AxisValueFromRaw(31500));
  EXPECT_EQ(input_.buttonEdge[0], 1);
  EXPECT_EQ(input_.buttonHeld[0], 0);
}

TEST_F(ControllerTest, UnpluggingReleasesWhatTheControllerHeld) {
  SDL_Joystick* pad = Attach();
  Button(pad, 2, true);
  Axis(pad, 1, 30000);
  Read();
  ASSERT_EQ(input_.buttonHeld[2], 1);
  ASSERT_NE(published_.analogAxes[1], 0);
  const std::size_t count = devices_.Devices().size();

  Detach(pad);
  devices_.Poll();
  Read();
  EXPECT_EQ(input_.buttonHeld[2], 0);
  EXPECT_EQ(published_.analogAxes[1], 0);
  EXPECT_EQ(devices_.Devices().size(), count - 1);

  // Plugged in again it is a new device with a zeroed state.
  SDL_Joystick* again = Attach();
  Button(again, 2, true);
  Read();
  EXPECT_EQ(input_.buttonEdge[2], 1);
}

TEST_F(ControllerTest, OutOfTheForegroundNothingIsBufferedAndHeldControlsAreReleased) {
  SDL_Joystick* pad = Attach();
  Button(pad, 1, true);
  Axis(pad, 4, -30000);
  Read();
  ASSERT_EQ(input_.buttonHeld[1], 1);
  devices_.SetForeground(false);
  Button(pad, 3, true);
  Read();
  EXPECT_EQ(input_.buttonHeld[1], 0);
  EXPECT_EQ(input_.buttonHeld[3], 0);
  EXPECT_EQ(published_.analogAxes[4], 0);
  devices_.SetForeground(true);
  Button(pad, 3, false);
  Button(pad, 3, true);
  Read();
  EXPECT_EQ(input_.buttonHeld[3], 1);
}

}  // namespace
