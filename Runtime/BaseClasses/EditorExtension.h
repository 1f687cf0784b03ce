#pragma once
#include "Runtime/BaseClasses/BaseObject.h"

// The common base of game objects, components and assets; adds nothing.
class EditorExtension : public Object
{
    REGISTER_DERIVED_CLASS(EditorExtension, Object)
};
