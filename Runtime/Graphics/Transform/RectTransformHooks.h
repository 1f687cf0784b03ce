#pragma once
// What re-parenting asks of a rect transform (class 224): its world-space
// position and rectangle before the move, restored after it; and a new
// layout after a transform was merged into it. RectTransform's class
// initialisation (the UI library, above this one) installs the hooks; before
// it, and in tests without the UI, they are null and skipped.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class Transform;

struct RectTransformHooks
{
    void (*getWorldSpace)(Transform& rectTransform, Vector3f& position, Rectf& rect) = nullptr;
    void (*setWorldSpace)(Transform& rectTransform, Vector3f& position, Rectf& rect) = nullptr;
    void (*dirtyRect)(Transform& rectTransform) = nullptr;
};

RectTransformHooks& GetRectTransformHooks();
