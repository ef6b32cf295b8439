// When the own vehicle state goes out: while the session has players, and more than 125 ms after the
// last send. The frame update and the peer tool both keep to it.
#pragma once

#include <cstdint>

// Milliseconds that must pass, and then some, between two sends of the own vehicle state.
inline constexpr std::uint32_t kVehicleStateInterval = 125;

// True when a send is due at `now` (ms); `lastSend` then becomes `now`. The difference is taken
// unsigned, so the rule holds across the clock's wrap-around.
bool VehicleStateSendDue(std::uint32_t& lastSend, int playerCount, std::uint32_t now);
