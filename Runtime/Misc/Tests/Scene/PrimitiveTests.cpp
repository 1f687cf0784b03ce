#include "Runtime/Misc/CreatePrimitive.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Interfaces/IPhysics.h"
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
    int GetDefaultDiffuseMaterial() override { return 1234; }
    void SetMaterial(Component& renderer, int material, int index) override
    {
        gCalls.push_back(renderer.GetClassName() + " material " + std::to_string(material) + " at " + std::to_string(index));
    }
};

// Only the capsule height is of interest; the rest must not be reached.
class CapsulePhysics : public IPhysics
{
public:
    void CapsuleColliderSetHeight(CapsuleCollider& collider, float height) override
    {
        gCalls.push_back(reinterpret_cast<Component&>(collider).GetClassName() + " height " + std::to_string(height));
    }
    void SetRigidBodyState(Rigidbody&, const RigidBodyState&) override { Unexpected(); }
    void GetRigidBodyState(const Rigidbody&, RigidBodyState*) override { Unexpected(); }
    Vector3f GetRigidBodyVelocity(const Rigidbody&) override { return Unexpected(), Vector3f(); }
    Vector3f GetGravity() override { return Unexpected(), Vector3f(); }
    void* CreateNxMeshFromNxStream(bool, const NxStream&) override { return Unexpected(), nullptr; }
    void ReleaseNxTriangleMesh(NxTriangleMesh&) override { Unexpected(); }
    void ReleaseNxConvexMesh(NxConvexMesh&) override { Unexpected(); }
    ScriptingObjectPtr ConvertContactToMono(Collision*) override { return Unexpected(), nullptr; }
    int GetColliderMaterialInstanceID(Collider&) override { return Unexpected(), 0; }
    int GetColliderSharedMeshInstanceID(MeshCollider&) override { return Unexpected(), 0; }
    bool CreateNxStreamFromTovixMesh(Mesh*, bool, const Matrix4x4f&, TransformType, MemoryStream&) override { return Unexpected(), false; }
    void* CreateNxMeshFromTovixMesh(Mesh*, bool, const Matrix4x4f&, TransformType) override { return Unexpected(), nullptr; }
    MemoryStream* CreateNxStreamFromTovixMesh(Mesh&, bool) override { return Unexpected(), nullptr; }
    void DeleteMemoryStream(MemoryStream*) override { Unexpected(); }
    void ReleaseHeightField(NxHeightField&) override { Unexpected(); }
    NxHeightField* CreateNxHeightField(NxHeightFieldDesc&) override { return Unexpected(), nullptr; }
    void SetUpSkinnedBuffersOnSkinnedCloth(Tovix::SkinnedCloth&, void*, void*, void*, unsigned long) override { Unexpected(); }
    void GetProfilerStats(PhysicsStats&) override { Unexpected(); }

private:
    static void Unexpected() { ADD_FAILURE() << "primitive creation reached an unrelated physics call"; }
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
    EXPECT_EQ(gCalls, (std::vector<std::string>{"MeshFilter mesh 0", "MeshRenderer material 1234 at 0"}));
    DestroyObjectHighLevel(go);
}

TEST_F(Primitives, UnknownTypesCreateNothing)
{
    const int before = GameObjectCount();
    for (int type : {-1, 6, 1000})
        EXPECT_EQ(CreatePrimitive(type), nullptr) << type;
    EXPECT_EQ(GameObjectCount(), before);
    EXPECT_TRUE(gCalls.empty());
}
