// The whole program state back to how the program starts: the script, model and physics layers'
// (script/seam/script_state_reset.h) and the application's own: the published input and frame information,
// the frame update's held state, the camera, the loaded land, the application's folders, file names and
// requests. What the application object owns with its render device (the mesh holders, HUD
// textures, line buffer and light) is made and released with that object, not here.
// Every test fixture of a program that links the application starts from this state.
#pragma once

void ResetProgramState();
