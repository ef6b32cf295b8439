/*
 * Copies the regulation flags in g_Regulation to the menu's check marks and to the world. Gravity
 * is switched on or off as a whole, and the unbreakable flag decides whether chips can break.
 */
#include "app/menus/regulation_menu.h"

#include "app/menus/menu_host.h"
#include "physics/regulation.h"
#include "physics/world.h"
#include "resources/menu_commands.h"

namespace {

const Vector3 kGravity{0.0f, -9.807f, 0.0f};

}  // namespace

void ApplyRegulation(MenuHost& menus) {
  menus.SetMenuChecked(kCmdGravity, g_Regulation.gravity != 0);
  menus.SetMenuChecked(kCmdAir, g_Regulation.air != 0);
  menus.SetMenuChecked(kCmdWheelTorque, g_Regulation.wheelTorque != 0);
  menus.SetMenuChecked(kCmdJet, g_Regulation.jet != 0);
  menus.SetMenuChecked(kCmdUnbreakable, g_Regulation.unbreakable != 0);
  menus.SetMenuChecked(kCmdScript, g_Regulation.script != 0);
  menus.SetMenuChecked(kCmdCcd, g_Regulation.ccd != 0);
  // Gravity on is standard gravity pointing down the y axis; off is the zero vector.
  g_World.gravity = g_Regulation.gravity != 0 ? kGravity : Vector3{};
  // breakable is the inverse of unbreakable.
  g_World.breakable = g_Regulation.unbreakable != 0 ? 0 : 1;
}
