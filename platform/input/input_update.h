// The frame's reading of the input devices into the application's InputState: up to 10 buffered
// events per device, applied in order, then the axes merged across devices (the largest deflection
// wins) and published for the scripts.
#pragma once

#include "platform/input/input_state.h"

class CInputDeviceSet;

// Reads all devices; without a device set nothing changes. The edge flags are cleared first; held
// flags, axes and requests change only through events.
void UpdateInput(CInputDeviceSet* devices, InputState& input, PublishedInput& published);
// Reads all devices (so that what happened while a dialog was open is used up), then clears every
// held and edge flag. Axes and requests stay.
void ClearInputState(CInputDeviceSet* devices, InputState& input, PublishedInput& published);
