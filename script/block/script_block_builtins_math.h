// The built-ins that only the SCRIPT block has: constants, rounding, lengths, the C library's maths
// and the speed of a chip. Each takes and returns doubles; domain errors give NaN or infinity, which
// the script carries on with.
#pragma once

double ScriptPi();
double ScriptVel(double chip);
double ScriptSgn(double x);
double ScriptInt(double x);
double ScriptFix(double x);
double ScriptRound(double x);
double ScriptLen3(double x, double y, double z);
double ScriptLen2(double x, double y);
double ScriptAbs(double x);
double ScriptSqrt(double x);
double ScriptSin(double x);
double ScriptCos(double x);
double ScriptTan(double x);
double ScriptAsin(double x);
double ScriptAcos(double x);
double ScriptAtan(double x);
double ScriptExp(double x);
double ScriptFloor(double x);
double ScriptCeil(double x);
double ScriptLog(double x);
double ScriptLog10(double x);
double ScriptMod(double x, double y);
double ScriptAtan2(double y, double x);
double ScriptPow(double x, double y);
