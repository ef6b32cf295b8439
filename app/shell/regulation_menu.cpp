/*
 * Shows the regulation flags as menu check marks and applies the two the world reads itself,
 * gravity and breakability.
 */
#include "app/shell/regulation_menu.h"

#include "physics/regulation.h"
#include "physics/world.h"
#include "platform/ui/main_window.h"
#include "resources/menu_commands.h"

namespace {

const Vector3 kGravity{0.0f, -9.807f, 0.0f};

}  // namespace

void ApplyRegulation(MainWindow* window) {
  // Without a window the menu is skipped but the world is still updated.
  if (window != nullptr) {
    window->SetChecked(kCmdGravity, g_Regulation.gravity != 0);
    window->SetChecked(kCmdAir, g_Regulation.air != 0);
    window->SetChecked(kCmdWheelTorque, g_Regulation.wheelTorque != 0);
    window->SetChecked(kCmdJet, g_Regulation.jet != 0);
    window->SetChecked(kCmdUnbreakable, g_Regulation.unbreakable != 0);
    window->SetChecked(kCmdScript, g_Regulation.script != 0);
    window->SetChecked(kCmdCcd, g_Regulation.ccd != 0);
  }
  g_World.gravity = g_Regulation.gravity != 0 ? kGravity : Vector3{};
  // Breakable is the inverse of the unbreakable flag.
  g_World.breakable = g_Regulation.unbreakable != 0 ? 0 : 1;
}
