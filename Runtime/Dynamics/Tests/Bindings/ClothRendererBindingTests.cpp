// The cloth renderer's calls as scripts make them: registered together after
// the cloth calls, the setting stored without touching a suspended cloth, and
// a gone renderer raising.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/Tests/PhysicsManagerForTests.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cstring>
#include <string>

namespace
{
// The comparison stops at the prefix's length. A name shorter than the prefix fails at its own
// terminator, so no length check is needed.
bool HasPrefix(const char* name, const char* prefix)
{
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

TEST(ClothRendererBindings, BothCallsAreRegisteredTogetherBetweenTheClothAndTheTerrainCollider)
{
    const std::vector<RegisteredInternalCall>& calls = GetRegisteredInternalCalls();
    // calls.size() stands for "not found" in both minimums: it is larger than any index, so the
    // first match replaces it.
    size_t first = calls.size(), count = 0, lastCloth = 0, firstTerrain = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
    {
        if (HasPrefix(calls[i].name, "TovixEngine.ClothRenderer::"))
        {
            first = std::min(first, i);
            ++count;
        }
        else if (HasPrefix(calls[i].name, "TovixEngine.InteractiveCloth::") || HasPrefix(calls[i].name, "TovixEngine.SkinnedCloth::"))
            lastCloth = i;
        else if (HasPrefix(calls[i].name, "TovixEngine.TerrainCollider::"))
            firstTerrain = std::min(firstTerrain, i);
    }
    // This has to stop the test: with no match, first is still calls.size() and the lines below
    // would index past the end.
    ASSERT_EQ(2u, count);
    EXPECT_STREQ("TovixEngine.ClothRenderer::get_pauseWhenNotVisible", calls[first].name);
    EXPECT_STREQ("TovixEngine.ClothRenderer::set_pauseWhenNotVisible", calls[first + 1].name);
    // Positions are checked, not just counts: if the last cloth call sits at 40, the renderer's
    // two are at 41 and 42 and the terrain collider's first at 43.
    EXPECT_EQ(lastCloth + 1, first);
    if (firstTerrain != calls.size())
    {
        EXPECT_EQ(first + 2, firstTerrain);
    }
}

TEST(ClothRendererBindings, TheSettingIsStoredOnlyAndAGoneRendererRaises)
{
    EnsurePhysicsManagerForTests();
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    const Vector3f corners[] = {Vector3f(0, 30, 0), Vector3f(1, 30, 0), Vector3f(0, 30, 1), Vector3f(1, 30, 1)};
    const Vector3f up[] = {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
    const uint16_t triangles[] = {0, 2, 1, 1, 2, 3};
    mesh->SetVertices(corners, 4);
    mesh->SetNormals(up, 4);
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles);

    Tovix::GameObject& go = CreateTestGameObject("Banner");
    std::string error;
    auto* cloth = static_cast<Tovix::InteractiveCloth*>(AddComponent(go, ClassID(InteractiveCloth), &error));
    ASSERT_NE(nullptr, cloth) << error;
    cloth->SetMesh(PPtr<Mesh>(mesh));
    auto* renderer = static_cast<ClothRenderer*>(AddComponent(go, ClassID(ClothRenderer), &error));
    ASSERT_NE(nullptr, renderer) << error;

    // Going out of sight suspends the cloth because the setting starts on. The count of 1 is what
    // the next steps must leave alone or release.
    renderer->RendererBecameInvisible();
    ASSERT_EQ(1, cloth->GetSuspendCount());
    EXPECT_EQ("True|False", CallProbeText("ClothRendererPauseOff", {WrapperOf(renderer)}));
    EXPECT_FALSE(renderer->GetPauseWhenNotVisible());
    EXPECT_EQ(1, cloth->GetSuspendCount()) << "switching it off wakes nothing";
    renderer->RendererBecameVisible();
    EXPECT_EQ(0, cloth->GetSuspendCount()) << "seen again: the suspension goes";
    EXPECT_EQ("ok", CallProbeText("ClothRendererPauseOn", {WrapperOf(renderer)}));
    EXPECT_TRUE(renderer->GetPauseWhenNotVisible());

    // The wrapper is fetched while the renderer still exists; afterwards it is the script's only
    // handle on a destroyed component.
    MonoObject* wrapper = WrapperOf(renderer);
    DestroyObjectHighLevel(&go);
    // The first 31 characters are the exception's type, the colon and the space; the message after
    // them is not compared.
    EXPECT_EQ("System.NullReferenceException: ", CallProbeText("ClothRendererPauseOn", {wrapper}).substr(0, 31));
    // The mesh is an object of its own, not a component, so destroying the game object leaves it
    // to the test. It goes last, after the cloth that uses it.
    DestroySingleObject(mesh);
}
} // namespace
