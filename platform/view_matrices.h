// Builders for the camera and object matrices the drawing code hands to a RenderDevice, in the
// row-vector, left-handed convention: view space looks along +z, the projection maps depth to 0..1.
#pragma once

#include "platform/render_types.h"

// a x b: a applies first.
RenderMatrix MultiplyMatrices(const RenderMatrix& a, const RenderMatrix& b);

RenderMatrix TranslationMatrix(float x, float y, float z);
RenderMatrix ScalingMatrix(float x, float y, float z);
RenderMatrix RotationYMatrix(float radians);
RenderMatrix RotationXMatrix(float radians);

// View from eye towards at with the up direction (left-handed look-at).
RenderMatrix LookAtMatrix(const float eye[3], const float at[3], const float up[3]);

// Perspective with a vertical field of view, width / height aspect, near and far planes; view depth
// near..far maps to 0..1 and w = view depth.
RenderMatrix PerspectiveMatrix(float fieldOfViewY, float aspect, float nearPlane, float farPlane);

// Transforms a point (w = 1) and returns x, y, z, w of the result.
void TransformPoint(const RenderMatrix& m, const float point[3], float out[4]);
