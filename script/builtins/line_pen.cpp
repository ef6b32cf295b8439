/*
 * Defines the two global pens, g_LuaPen and g_ScriptPen.
 */
#include "script/builtins/line_pen.h"

LinePen g_LuaPen;
LinePen g_ScriptPen;
