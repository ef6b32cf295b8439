/*
 * Defines the three globals that the frame update, the drawing and the scripts share.
 */
#include "app/frame/script_published.h"

ScriptInput g_ScriptInput;
ScriptFrameInfo g_ScriptFrame;
CcdImage g_CcdImage{};
