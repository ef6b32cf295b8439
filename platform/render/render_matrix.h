// The device's matrix record to and from the numeric layer's Matrix4 (same row-major layout, row
// vectors, translation in the fourth row). The matrices themselves are built with base/.
#pragma once

#include "base/matrix4.h"
#include "platform/render/render_types.h"

RenderMatrix ToRenderMatrix(const Matrix4& m);
Matrix4 ToMatrix4(const RenderMatrix& r);
