#pragma once
// Game objects of the UI tests made from code: a rect-transform game object
// (below a parent when one is given, its local values kept) and a
// component added to one, failing the test when it cannot be added.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <string>

namespace ui_test
{
inline Tovix::GameObject& NewRectObject(const char* name, Transform* parent)
{
    Tovix::GameObject& go = CreateGameObject(name, "RectTransform", nullptr);
    if (parent != nullptr)
        go.GetTransform().SetParent(parent, kLocalPositionStays);
    return go;
}

template<class T>
T& AddTo(Tovix::GameObject& go)
{
    std::string error;
    Tovix::Component* component = AddComponent(go, T::GetClassIDStatic(), &error);
    EXPECT_NE(nullptr, component) << error;
    return *static_cast<T*>(component);
}
} // namespace ui_test
