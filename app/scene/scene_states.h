// The lit scene's device states, set after every device creation or reset: textures modulated by the lit
// colour with linear filters, the depth test, no specular light or alpha blending (blending, when a pass
// turns it on, by the source's alpha), the scene's ambient light (kSceneAmbient), and light 0, the sun: directional, its
// colour the camera's tint. The program's frame and the window tests' scene both start from these.
#pragma once

#include "app/scene/camera.h"
#include "app/scene/scene_meshes.h"
#include "platform/render/render_device.h"

// Where the sun's light goes (x, y, z), and the share of its ambient light.
inline constexpr float kSunDirection[3] = {0.0f, -1.0f, -0.5f};
inline constexpr float kSunAmbient = 0.3f;

// The sun as light 0 holds it under this tint.
Light SunLight(const Tint& tint);
// Sets the states above, light 0 included and enabled; the transforms and the material are the caller's.
void SetSceneStates(RenderDevice& device, const Tint& tint);
