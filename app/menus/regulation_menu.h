// The one place the regulation flags reach the menu and the world.
#pragma once

class MenuHost;

// The Regulation menu's checks from g_Regulation, and what they switch in the world: gravity on or off,
// and joints breakable unless Unbreakable is on.
void ApplyRegulation(MenuHost& menus);
