#pragma once
// The vertex of UI geometry, shared by address with the script side (script
// arrays of it are read in place with a stride of 60 bytes), the text
// generator and batch generation. Its layout is fixed.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>

namespace UI
{
struct UIVertex
{
    Vector3f position; // element local space
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};

static_assert(sizeof(UIVertex) == 60, "script arrays are read in place with a stride of 60");
static_assert(offsetof(UIVertex, position) == 0 && offsetof(UIVertex, normal) == 12 && offsetof(UIVertex, color) == 24 &&
                  offsetof(UIVertex, uv0) == 28 && offsetof(UIVertex, uv1) == 36 && offsetof(UIVertex, tangent) == 44,
              "the managed UIVertex has this layout");
} // namespace UI
