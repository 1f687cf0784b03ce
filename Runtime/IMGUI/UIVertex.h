#pragma once
// The 60-byte vertex that text layout writes and that scripts and canvas
// renderers exchange by address: position, normal, colour, two texture
// coordinate sets and a tangent, in this order and without padding. A
// default-made vertex is the neutral one: at the origin, facing -z, white,
// tangent (1, 0, 0, -1).

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>
#include <type_traits>

namespace UI
{
struct UIVertex
{
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, -1);
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    Vector2f uv0 = Vector2f(0, 0);
    Vector2f uv1 = Vector2f(0, 0);
    Vector4f tangent = Vector4f(1, 0, 0, -1);
};

static_assert(sizeof(UIVertex) == 60, "UIVertex is exchanged by address with a 60-byte stride");
static_assert(offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 && offsetof(UIVertex, tangent) == 44,
              "UIVertex field offsets are fixed");
static_assert(std::is_trivially_copyable<UIVertex>::value, "UIVertex is copied bytewise");
} // namespace UI
