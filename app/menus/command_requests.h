// The requests and display switches that menu commands leave for the frame update and the frame
// drawing, besides the ten command requests of InputState.
#pragma once

#include <cstdint>

struct CommandRequests {
  std::int32_t modelDataRequest = 0;   // show the Model-Data dialog
  std::int32_t settingRequest = 0;     // show the Setting dialog
  std::int32_t netDialogRequest = 0;   // show the network dialog
  std::int32_t onModeRequest = 0;      // F1: the scenario's "OnMode" at the next drawn frame
  std::int32_t showExternalForce = 0;  // draw the air and water forces

  // No request left, no switch on.
  void Reset() { *this = CommandRequests{}; }
};

extern CommandRequests g_CommandRequests;
