#pragma once
// A started scene with the binding probe classes, and a hierarchy of 200
// Transforms to bind against: "Root" with ten children "Limb0" ... "Limb9",
// each the top of a chain "Seg0" ... "Seg18".
#include <string>
#include "Runtime/Animation/Tests/BindingProbe.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Interfaces/IAnimationBinding.h"

#include <gtest/gtest.h>

namespace BindingTest
{
class BindingScene : public testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    Tovix::GameObject& NewObject(const char* name, Transform* parent = nullptr);
    // The 200-Transform hierarchy; returns the root.
    Tovix::GameObject& BuildLimbs();
    Transform& At(const char* path);
    template<class T> T& Add(Tovix::GameObject& go, int classID)
    {
        return *static_cast<T*>(AddComponentOf(go, classID));
    }
    Tovix::Component* AddComponentOf(Tovix::GameObject& go, int classID);

    Tovix::GameObject* m_Root = nullptr;
};

std::uint32_t Hash(const std::string& text);
// A float (or reference) binding of a plain member.
TovixEngine::Animation::GenericBinding Member(const std::string& path, int classID, const std::string& attribute,
                                               bool isPPtrCurve = false);
} // namespace BindingTest
