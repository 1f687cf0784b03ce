#pragma once
// A running navigation scene for the component tests: the object model with
// message handlers, the layers and the scene settings in their context
// slots, a NavMesh asset of a procedural layout handed to the manager, game
// objects made from code, and navigation frames at a fixed delta time.
#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/DetourCrowd/DetourCrowd.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace NavigationTest
{
typedef std::vector<std::uint8_t> Bytes;

// One tile of 40 x 40 one-metre cells. The small walkable radius keeps the
// crowd's search box low (1.5 m up and down), so a point 3 m above the
// ground is not on the mesh.
inline NavGridLayout FieldLayout(int cells = 40)
{
    NavGridLayout layout;
    layout.cellsPerTile = cells;
    layout.maxPolys = 2048;
    layout.walkableRadius = 0.1f;
    return layout;
}

// A 24 m field cut in two by a blocked column at x = 12 (two islands).
inline NavGridLayout IslandsLayout()
{
    NavGridLayout layout = FieldLayout(24);
    layout.blocked = [](int gx, int) { return gx == 12; };
    return layout;
}

inline Bytes LayoutBytes(const NavGridLayout& layout)
{
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(BuildNavMeshSetBytes(MakeNavGridSet(layout), bytes, error)) << error;
    return bytes;
}

class SceneTest : public testing::Test
{
public:
    void SetUp() override
    {
        StartObjectModelWithMessagesForTests();
        ASSERT_NE(nullptr, GetNavMeshManagerPtr()) << "the settings' class initialisation makes the manager";
        layers = Produce<NavMeshLayers>();
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, layers);
        settings = Produce<NavMeshSettings>();
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, settings);
        SetIsWorldPlaying(true);
    }

    void TearDown() override
    {
        for (int instanceID : m_Made)
            if (Tovix::GameObject* go = PPtr<Tovix::GameObject>(instanceID))
                DestroyObjectHighLevel(go);
        m_Made.clear();
        SetIsWorldPlaying(false);
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, nullptr);
        DestroyAllObjectsForTests();
        GetNavMeshManager().CleanupMeshDependencies();
    }

    template<class T>
    T* Produce()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        return object;
    }

    // The scene's mesh: an asset of the layout, loaded through the settings.
    NavMesh* LoadScene(const NavGridLayout& layout = FieldLayout())
    {
        NavMesh* asset = Produce<NavMesh>();
        const Bytes bytes = LayoutBytes(layout);
        asset->SetData(bytes.data(), bytes.size());
        settings->SetNavMesh(asset);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        return asset;
    }

    Tovix::GameObject& Make(const char* name, const Vector3f& position, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Tovix::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        go.GetTransform().SetLocalScale(scale);
        go.GetTransform().SetPosition(position);
        m_Made.push_back(go.GetInstanceID());
        return go;
    }

    template<class T>
    T& Add(Tovix::GameObject& go)
    {
        std::string error;
        Tovix::Component* component = AddComponent(go, T::GetClassIDStatic(), &error);
        EXPECT_NE(nullptr, component) << error;
        return *static_cast<T*>(component);
    }

    NavMeshAgent& MakeAgent(const Vector3f& position, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        return Add<NavMeshAgent>(Make("Agent", position, scale));
    }

    static void Frames(int count, float dt = 1.0f / 30.0f)
    {
        for (int i = 0; i < count; ++i)
            GetNavMeshManager().UpdateWithDeltaTime(dt);
    }

    static dtCrowd* Crowd() { return GetNavMeshManager().GetCrowdSystem(); }

    NavMeshLayers* layers = nullptr;
    NavMeshSettings* settings = nullptr;

private:
    std::vector<int> m_Made;
};

inline float HorizontalDistance(const Vector3f& a, const Vector3f& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}
} // namespace NavigationTest
