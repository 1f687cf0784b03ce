#pragma once
// One vertex of a sprite's generated geometry, as the sprite renderers hand it
// to the batching code: a position and one texture coordinate, 20 bytes.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;
};

static_assert(sizeof(SpriteVertex) == 20, "sprite vertices are 20 bytes");
