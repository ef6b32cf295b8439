// The regulation flags: which influences the simulation applies. The menu and the scripts set them;
// the world step and the frame update read them. All on at start. Each world has its own
// (World::regulation).
#pragma once

#include <cstdint>
#include <type_traits>

// Seven flags in this order (a log records them in the same order).
struct Regulation {
  std::uint8_t gravity = 1;
  std::uint8_t air = 1;          // air and water forces
  std::uint8_t wheelTorque = 1;
  std::uint8_t jet = 1;
  std::uint8_t unbreakable = 1;
  std::uint8_t script = 1;
  std::uint8_t ccd = 1;
};

static_assert(std::is_trivially_copyable_v<Regulation> && sizeof(Regulation) == 7);

// The program world's flags (g_World.regulation).
extern Regulation& g_Regulation;
