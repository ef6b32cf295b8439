// What the menus keep between frames: the two modeless dialogs, the load channel, the files sent or
// dropped while a modal box was open, and the text of the model last built.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/menus/load_queue.h"
#include "app/menus/model_data_dialog.h"
#include "app/menus/setting_dialog.h"
#include "platform/ui/load_channel.h"

struct MenuState {
  ModelDataDialog modelData{NewModelDataWindow};
  SettingDialog setting{NewSettingWindow};
  std::unique_ptr<LoadChannel> loadChannel;
  // Model files sent through the load channel or dropped inside a modal loop; loaded at the next frame,
  // in order.
  LoadQueue pendingLoads;
  // The text of the model last built: a file that builds without chips is refused and this comes back.
  std::string modelText;
};
