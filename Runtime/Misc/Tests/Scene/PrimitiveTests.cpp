/*
 * Tests CreatePrimitive against fakes for its two outside dependencies, the primitive services and
 * the physics interface. Both fakes write to one shared call list, so the tests can check the
 * order of mesh, collider and material set-up across them. The finished game object is checked for
 * its name, active state and component order. Physics is installed only by the test that needs it,
 * which leaves the others to cover creation without a physics module.
 */
#include "Runtime/Misc/CreatePrimitive.h"
#include "Runtime/Misc/MiscCore/PrimitiveServices.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Tests/Support/StrictPhysics.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include <gtest/gtest.h>

using Tovix::Component;
using Tovix::GameObject;

namespace
{
std::vector<std::string> gCalls;

class RecordingServices : public IPrimitiveServices
{
public:
    void SetSharedMesh(Component& meshFilter, int mesh) override { gCalls.push_back(meshFilter.GetClassName() + " mesh " + std::to_string(mesh)); }
    // An arbitrary ID that can be recognised when it comes back in the SetMaterial line.
    int GetDefaultDiffuseMaterial() override { return 1234; }
    void SetMaterial(Component& renderer, int material, int index) override
    {
        gCalls.push_back(renderer.GetClassName() + " material " + std::to_string(material) + " at " + std::to_string(index));
    }
};

// Only the capsule height is of interest; the rest must not be reached.
class CapsulePhysics : public StrictPhysics
{
public:
    void CapsuleColliderSetHeight(CapsuleCollider& collider, float height) override
    {
        // std::to_string prints a float with six decimals, so a height of 2 is logged as "height
        // 2.000000".
        gCalls.push_back(reinterpret_cast<Component&>(collider).GetClassName() + " height " + std::to_string(height));
    }
};

class Primitives : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        SetPrimitiveServices(&m_Services);
        gCalls.clear();
    }
    void TearDown() override
    {
        // Both interfaces point at members of this fixture, so they are unset before it is
        // destroyed.
        SetPrimitiveServices(nullptr);
        SetIPhysics(nullptr);
    }
    static std::vector<std::string> ComponentsOf(const GameObject& go)
    {
        std::vector<std::string> names;
        for (int i = 0; i < go.GetComponentCount(); ++i)
            names.push_back(go.GetComponentAtIndex(i).GetClassName());
        return names;
    }
    // The cast selects the overload that takes a vector; no list is passed because only the
    // returned count is wanted.
    static int GameObjectCount() { return Object::FindObjectsOfType(ClassID(GameObject), static_cast<std::vector<Object*>*>(nullptr), false); }

    RecordingServices m_Services;
    CapsulePhysics m_Physics;
};
} // namespace

TEST_F(Primitives, EachShapeGetsItsNameComponentsMeshColliderSetUpAndMaterial)
{
    SetIPhysics(&m_Physics);
    struct Case
    {
        int type;
        const char* name;
        const char* collider;
        bool heightSet;
    } cases[] = {
        {kPrimitiveSphere, "Sphere", "SphereCollider", false},
        {kPrimitiveCapsule, "Capsule", "CapsuleCollider", true},
        {kPrimitiveCylinder, "Cylinder", "CapsuleCollider", true},
        {kPrimitiveCube, "Cube", "BoxCollider", false},
        {kPrimitivePlane, "Plane", "MeshCollider", false},
        {kPrimitiveQuad, "Quad", "MeshCollider", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        GameObject* go = CreatePrimitive(c.type);
        ASSERT_NE(go, nullptr);
        EXPECT_STREQ(go->GetName(), c.name);
        EXPECT_TRUE(go->IsActive());
        EXPECT_EQ(ComponentsOf(*go), (std::vector<std::string>{"Transform", "MeshFilter", c.collider, "MeshRenderer"}));
        // No built-in resource file is loaded here: the mesh reference is 0.
        std::vector<std::string> expected{"MeshFilter mesh 0"};
        // The height, where there is one, is set after the mesh and before the material.
        if (c.heightSet)
            expected.push_back(std::string(c.collider) + " height 2.000000");
        expected.push_back("MeshRenderer material 1234 at 0");
        EXPECT_EQ(gCalls, expected);
        DestroyObjectHighLevel(go);
    }
}

TEST_F(Primitives, CapsuleWithoutPhysicsModuleIsStillBuilt)
{
    GameObject* go = CreatePrimitive(kPrimitiveCapsule);
    ASSERT_NE(go, nullptr);
    // SetIPhysics wasn't called, so the height line is missing while the mesh and material steps
    // still run.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"MeshFilter mesh 0", "MeshRenderer material 1234 at 0"}));
    DestroyObjectHighLevel(go);
}

TEST_F(Primitives, UnknownTypesCreateNothing)
{
    const int before = GameObjectCount();
    for (int type : {-1, 6, 1000})
        EXPECT_EQ(CreatePrimitive(type), nullptr) << type;
    // An equal count shows that a rejected type doesn't leave a partly built game object behind.
    EXPECT_EQ(GameObjectCount(), before);
    EXPECT_TRUE(gCalls.empty());
}
