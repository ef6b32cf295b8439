/*
 * Check and stamp in one call: a due send restarts the interval.
 */
#include "net/vehicle_state_send.h"

bool VehicleStateSendDue(std::uint32_t& lastSend, int playerCount, std::uint32_t now) {
  if (playerCount <= 0 || now - lastSend <= kVehicleStateInterval) return false;
  lastSend = now;
  return true;
}
