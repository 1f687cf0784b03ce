/*
 * Starts one scene per suite, with the probe classes registered first, and destroys all objects
 * after each test. Path lookups start from m_Root, which is null until BuildLimbs sets it. Hash
 * and Member form bindings that name a path and an attribute by checksum.
 */
#include "Runtime/Animation/Tests/BindingSceneFixture.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/kinemar/animation/ClipMuscle.h"
#include "Runtime/kinemar/generic/crc32.h"

namespace BindingTest
{
void BindingScene::SetUpTestSuite()
{
    RegisterBindingProbeClasses();
    StartSceneForTests();
    kinemar::animation::InitializeMuscleClipTables();
}

void BindingScene::SetUp()
{
    m_Root = nullptr;
}

void BindingScene::TearDown()
{
    DestroyAllObjectsForTests();
}

Tovix::GameObject& BindingScene::NewObject(const char* name, Transform* parent)
{
    return NewGameObject(name, parent);
}

Tovix::GameObject& BindingScene::BuildLimbs()
{
    m_Root = &NewObject("Root");
    // Each limb is one top object and 19 segments, so ten limbs put 200 Transforms below the root.
    for (int limb = 0; limb < 10; ++limb)
    {
        Transform* parent = &NewObject(("Limb" + std::to_string(limb)).c_str(), &m_Root->GetTransform()).GetTransform();
        // Each new segment becomes the next parent, which gives paths such as "Limb3/Seg0/Seg1".
        for (int seg = 0; seg < 19; ++seg)
            parent = &NewObject(("Seg" + std::to_string(seg)).c_str(), parent).GetTransform();
    }
    return *m_Root;
}

Transform& BindingScene::At(const char* path)
{
    // BuildLimbs must have run in this test, because SetUp clears m_Root.
    Transform* found = FindRelativeTransformWithPath(m_Root->GetTransform(), path);
    EXPECT_NE(nullptr, found) << path;
    return *found;
}

Tovix::Component* BindingScene::AddComponentOf(Tovix::GameObject& go, int classID)
{
    Tovix::Component* component = AddComponent(go, classID);
    EXPECT_NE(nullptr, component) << classID;
    return component;
}

std::uint32_t Hash(const std::string& text)
{
    kinemar::crc32 crc;
    // The length leaves out the terminator, so only the text's own bytes count.
    crc.process_bytes(text.data(), text.size());
    return crc.checksum();
}

TovixEngine::Animation::GenericBinding Member(const std::string& path, int classID, const std::string& attribute,
                                               bool isPPtrCurve)
{
    TovixEngine::Animation::GenericBinding binding;
    binding.path = Hash(path);
    binding.attribute = Hash(attribute);
    // The binding keeps the class ID in 16 bits.
    binding.classID = std::uint16_t(classID);
    binding.isPPtrCurve = isPPtrCurve ? 1 : 0;
    return binding;
}
} // namespace BindingTest
