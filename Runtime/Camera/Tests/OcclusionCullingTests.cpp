// Cameras culling a level with occlusion data: rooms behind walls and closed
// doors are dropped, a camera outside every room gets the plain cull, the
// scene's static nodes and gates follow the data, doors follow their game
// objects, and shadow casters through the kit equal the plain cull's, also
// for a directional light culled from a camera cull.

#include "External/Umbra/UmbraTome.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/LightTestSupport.h"
#include "Runtime/Camera/Tests/OcclusionTestSupport.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstring>
#include <vector>

using namespace OcclusionTest;

namespace
{
// A camera near the start of a row of three rooms looks down the z axis at renderers in each of
// them, and tests compare which ones survive a cull. SetUp places the objects and two doors; a
// test then installs occlusion data built from the objects' boxes, so positions have to be final
// before Install. Cull runs the camera and returns sorted renderers, which Set makes comparable
// with an expected list. Door 0 leads from the first room to the second, door 1 from there to the
// third.
class OcclusionCullingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        HideEarlierSceneRenderers();
        camera = &NewCamera();
        camera->SetFar(100.0f);
        camera->GetGameObject().GetTransform().SetPosition(Vector3f(0, 1.5f, 1));
        inRoom0 = &RendererAt(Vector3f(0, 1, 5));
        behindDoor = &RendererAt(Vector3f(0, 1, 15));
        besideDoor = &RendererAt(Vector3f(3.5f, 1, 15));
        inRoom2 = &RendererAt(Vector3f(0, 1, 25));
        dynamicBesideDoor = &RendererAt(Vector3f(3.5f, 1, 16));
        // The position in this list is the object index in the occlusion data. dynamicBesideDoor
        // is left out on purpose and so stays a dynamic node.
        objects = {inRoom0, behindDoor, besideDoor, inRoom2};
        doors = {&NewPortal(), &NewPortal()};
    }

    TestRenderer& RendererAt(const Vector3f& position)
    {
        TestRenderer& r = NewTestRenderer();
        Renderer::UpdateAllRenderersInternal();
        r.GetGameObject().GetTransform().SetPosition(position);
        // Bounds are recalculated after the move, so the box that the occlusion data is built from
        // belongs to the new position.
        Tovix::GetScene().RecalculateDirtyBounds();
        return r;
    }

    // Runs one camera cull and gives the test's own visible renderers in pointer order, since the
    // order of the nodes is not what these tests check.
    std::vector<const BaseRenderer*> Cull(bool occlusion = true)
    {
        camera->SetUseOcclusionCulling(occlusion);
        CullResults results;
        camera->Cull(results);
        EXPECT_TRUE(results.isValid);
        // Read after the cull, because a failed visibility query clears the flag on the way. It
        // describes the latest call only.
        lastUsedOcclusion = results.sceneCullParameters.useOcclusionCulling;
        std::vector<const BaseRenderer*> out;
        // Only this test's renderers: earlier tests' stay in the scene.
        const BaseRenderer* mine[] = {inRoom0, behindDoor, besideDoor, inRoom2, dynamicBesideDoor};
        for (const VisibleNode& node : results.nodes)
            if (std::find(std::begin(mine), std::end(mine), node.renderer) != std::end(mine))
                out.push_back(node.renderer);
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::vector<const BaseRenderer*> Set(std::vector<const BaseRenderer*> list)
    {
        std::sort(list.begin(), list.end());
        return list;
    }

    ScopedWindowRect window{Rectf(0.0f, 0.0f, 640.0f, 480.0f)};
    ScopedOcclusionLevel level;
    Camera* camera = nullptr;
    TestRenderer *inRoom0 = nullptr, *behindDoor = nullptr, *besideDoor = nullptr, *inRoom2 = nullptr, *dynamicBesideDoor = nullptr;
    // An entry's index becomes its scene node index once the data is installed; a null entry
    // leaves an empty node.
    std::vector<Renderer*> objects;
    std::vector<OcclusionPortal*> doors;
    bool lastUsedOcclusion = false;
};
} // namespace

TEST_F(OcclusionCullingTest, WallsAndClosedDoorsHideWhatIsBehindThem)
{
    level.Install(objects, doors, RoomsTome(3, objects));
    EXPECT_EQ(Set({inRoom0, behindDoor, inRoom2}), Cull());
    EXPECT_TRUE(lastUsedOcclusion);
    // The counts have to be read before the plain cull below, which does see besideDoor and could
    // announce it.
    EXPECT_EQ(0, besideDoor->becameVisibleCount) << "a hidden renderer is not announced";
    EXPECT_EQ(1, behindDoor->becameVisibleCount);
    const auto everything = Set({inRoom0, behindDoor, besideDoor, inRoom2, dynamicBesideDoor});
    EXPECT_EQ(everything, Cull(false)) << "the plain cull sees all of them";

    // Door 1 cuts off only the third room. Closing door 0 as well hides the second, since the
    // rooms lie in a row, and opening both brings back the first result.
    doors[1]->SetIsOpen(false);
    EXPECT_EQ(Set({inRoom0, behindDoor}), Cull());
    doors[0]->SetIsOpen(false);
    EXPECT_EQ(Set({inRoom0}), Cull());
    doors[0]->SetIsOpen(true);
    doors[1]->SetIsOpen(true);
    EXPECT_EQ(Set({inRoom0, behindDoor, inRoom2}), Cull());
}

TEST_F(OcclusionCullingTest, ACameraOutsideEveryRoomGetsThePlainCull)
{
    level.Install(objects, doors, RoomsTome(3, objects));
    // The rooms begin in front of this position, so the query finds no room to start from.
    camera->GetGameObject().GetTransform().SetPosition(Vector3f(0, 1.5f, -3));
    // The plain cull comes first because lastUsedOcclusion has to describe the occlusion cull when
    // it is checked.
    const auto plain = Cull(false);
    EXPECT_EQ(plain, Cull());
    EXPECT_FALSE(lastUsedOcclusion) << "the failed query withdraws occlusion from the rest of the cull";
}

TEST_F(OcclusionCullingTest, TheRebuildPutsObjectIAtNodeIAndTheCleanupDropsEmptySlots)
{
    Tovix::Scene& scene = Tovix::GetScene();
    const size_t nodesBefore = scene.GetNodeCount();
    // Objects 1 and 3 name no loaded renderer.
    const std::vector<Renderer*> withMissing = {inRoom2, nullptr, behindDoor, nullptr};
    const AABB nowhere(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // Boxes run parallel to withMissing: entries 1 and 3 need a placeholder so that behindDoor
    // keeps index 2.
    const std::vector<AABB> boxes = {Tovix::GetScene().GetRendererAABB(inRoom2->GetSceneHandle()), nowhere,
                                     Tovix::GetScene().GetRendererAABB(behindDoor->GetSceneHandle()), nowhere};
    level.Install(withMissing, doors, RoomsTome(3, boxes, 4));
    ASSERT_EQ(4u, scene.GetStaticObjectCount());
    EXPECT_EQ(0, inRoom2->GetSceneHandle());
    EXPECT_EQ(2, behindDoor->GetSceneHandle());
    EXPECT_EQ(nullptr, scene.GetRendererNode(1).renderer);
    EXPECT_EQ(nullptr, scene.GetRendererNode(3).renderer);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i, scene.GetRendererNode(i).pvsHandle);
    // The two loaded objects only move to new nodes; the two missing ones add an empty node each.
    EXPECT_EQ(nodesBefore + 2, scene.GetNodeCount());
    // Moving objects to the front displaces whatever was there, so each renderer's handle must
    // still lead to its own node.
    for (TestRenderer* r : {inRoom0, behindDoor, besideDoor, inRoom2, dynamicBesideDoor})
        EXPECT_EQ(static_cast<BaseRenderer*>(r), scene.GetRendererNode(r->GetSceneHandle()).renderer);

    // Dropping the data removes the two empty nodes again, which can renumber the rest. The
    // handles are therefore checked once more, and no node may keep a visibility index.
    level.settings().InvalidatePVSOnScene();
    EXPECT_EQ(0u, scene.GetStaticObjectCount());
    EXPECT_EQ(nodesBefore, scene.GetNodeCount());
    EXPECT_FALSE(scene.GetUmbraTome().HasData());
    for (TestRenderer* r : {inRoom0, behindDoor, besideDoor, inRoom2, dynamicBesideDoor})
    {
        EXPECT_EQ(static_cast<BaseRenderer*>(r), scene.GetRendererNode(r->GetSceneHandle()).renderer);
        EXPECT_EQ(-1, scene.GetRendererNode(r->GetSceneHandle()).pvsHandle);
    }
    // Doors keep their index, but reach nothing until the next rebuild.
    doors[0]->SetIsOpen(false);
    EXPECT_EQ(Set({inRoom0, behindDoor, besideDoor, inRoom2, dynamicBesideDoor}), Cull());
    // Starting a camera render performs the pending rebuild. It applies the stored state of door
    // 0, closed above, so only the first room remains visible.
    scene.BeginCameraRender();
    EXPECT_EQ(Set({inRoom0}), Cull());
}

TEST_F(OcclusionCullingTest, DoorsFollowTheirGameObjects)
{
    const auto throughDoor0 = Set({inRoom0, behindDoor, inRoom2});
    const auto door0Closed = Set({inRoom0});

    // Set before the first rebuild: only stored, then applied by it.
    doors[0]->SetIsOpen(false);
    // -1 means the door has no gate yet, so SetIsOpen has nothing to change but its own stored
    // state.
    EXPECT_EQ(-1, doors[0]->GetPortalIndex());
    level.Install(objects, doors, RoomsTome(3, objects));
    EXPECT_EQ(0, doors[0]->GetPortalIndex());
    EXPECT_EQ(door0Closed, Cull());

    // Deactivating opens the gate; awakening again restores the stored state.
    Tovix::GameObject& go = doors[0]->GetGameObject();
    // An inactive door must not block the view, although its stored state is still closed.
    go.Deactivate(kNormalDeactivate);
    EXPECT_EQ(throughDoor0, Cull());
    // Closing the door of an inactive game object leaves the gate open.
    doors[0]->SetIsOpen(false);
    EXPECT_EQ(throughDoor0, Cull());
    go.Activate();
    // The stored state was closed all along; activation hands it to the gate again.
    EXPECT_FALSE(doors[0]->GetIsOpen());
    EXPECT_EQ(door0Closed, Cull());
}

TEST_F(OcclusionCullingTest, AGateIndexOutsideTheDataIsReportedAndChangesNothing)
{
    level.Install(objects, doors, RoomsTome(3, objects));
    // The data has two doors, so 7 matches no gate.
    doors[1]->SetPortalIndex(7);
    {
        CapturedLog log;
        doors[1]->SetIsOpen(false);
        ASSERT_EQ(1u, log.lines().size());
        // rfind with position 0 looks only at the start of the line, so this is a prefix test.
        EXPECT_EQ(0u, log.lines()[0].rfind("Invalid portal index", 0));
    }
    // The third room is still visible: the failed close left door 1's gate open.
    EXPECT_EQ(Set({inRoom0, behindDoor, inRoom2}), Cull());
}

TEST_F(OcclusionCullingTest, GateUserIDsOutsideThePortalListKeepTheirGateClosed)
{
    // The four objects take user IDs 0 to 3 and the two doors 4 and 5. A first ID of 5 gives gate
    // 0 the ID 5, an open door, and gate 1 the ID 6, which names none and stays closed, so only
    // the third room is lost. A first ID of 0 gives both gates object IDs, and both stay closed.
    struct Case
    {
        const char* what;
        int firstGateUserID;
        std::vector<const BaseRenderer*> visible;
    };
    // Gate g carries user ID first + g; the portal list has two entries after the four objects.
    const Case cases[] = {
        {"both inside", 4, Set({inRoom0, behindDoor, inRoom2})},
        {"second past the end", 5, Set({inRoom0, behindDoor})},
        {"both far past the end", 1000, Set({inRoom0})},
        {"below the portal list", 0, Set({inRoom0})},
    };
    for (const Case& c : cases)
    {
        level.Install(objects, doors, RoomsTome(3, objects, c.firstGateUserID));
        EXPECT_EQ(c.visible, Cull()) << c.what;
    }
}

TEST_F(OcclusionCullingTest, ShadowCastersThroughTheKitAreThePlainCullsCasters)
{
    level.Install(objects, doors, RoomsTome(3, objects));
    camera->SetUseOcclusionCulling(true);
    CullResults results;
    camera->Cull(results);
    // Without camera visibility the two paths compared below would not differ, so the test stops
    // here.
    ASSERT_NE(nullptr, results.sceneCullingOutput.umbraVisibility);

    // A caster volume that keeps only the near half of the level.
    SceneCullingParameters params = results.sceneCullParameters;
    params.cameraCullingOutput = &results.sceneCullingOutput;
    params.shadowDirection = Vector3f(0, -1, 0);
    params.planeCount = 1;
    // The plane keeps points with 15 - z >= 0: the renderer at z = 5 is 10 inside, the one at z =
    // 25 is 10 outside.
    params.planes[0] = Plane(Vector3f(0, 0, -1), 15.0f);
    params.layerCullMode = kLayerCullNone;

    CullingOutput kit, plain;
    // Both outputs are created for the same renderer lists, so they can be compared list by list,
    // order included.
    CreateCullingOutput(params.renderers, kit);
    CreateCullingOutput(params.renderers, plain);
    CullShadowCastersWithUmbra(params, kit);
    CullSceneWithoutUmbra(params, plain);
    for (int k = 0; k < kCullingListCount; ++k)
    {
        const std::vector<int> a(kit.visible[k].indices, kit.visible[k].indices + kit.visible[k].size);
        const std::vector<int> b(plain.visible[k].indices, plain.visible[k].indices + plain.visible[k].size);
        EXPECT_EQ(b, a) << "list " << k;
    }
    // The hidden static renderer beside the door still casts.
    const int beside = besideDoor->GetSceneHandle();
    // Equal lists alone would also pass if both had lost this renderer, so its presence is checked
    // on its own.
    EXPECT_NE(kit.visible[0].indices + kit.visible[0].size, std::find(kit.visible[0].indices, kit.visible[0].indices + kit.visible[0].size, beside));
    DestroyCullingOutput(plain);
    DestroyCullingOutput(kit);
}

TEST_F(OcclusionCullingTest, ADirectionalLightsCastersKeepHiddenStaticCasters)
{
    ScopedQualitySettings quality;
    quality.Level().shadows = 1;
    quality.Level().shadowDistance = 50.0f;
    level.Install(objects, doors, RoomsTome(3, objects));
    Light& light = NewLight(kLightDirectional, Vector3f(0, 10, 0));
    // A quarter turn about x, pi / 2, points the light straight down.
    light.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(1.5707963f, 0, 0)));
    for (Renderer* r : objects)
        r->SetCastShadows(true);
    // The same caster is expected either way; the plain pass shows that it doesn't depend on the
    // camera's visibility being there.
    for (const bool occlusion : {true, false})
    {
        SCOPED_TRACE(occlusion ? "occlusion culling" : "plain culling");
        camera->SetUseOcclusionCulling(occlusion);
        CullResults results;
        camera->Cull(results);
        // This stops the test if a pass didn't take the path it is named after.
        ASSERT_EQ(occlusion, results.sceneCullingOutput.umbraVisibility != nullptr);
        // The camera's visibility reaches caster culling only with occlusion.
        EXPECT_EQ(occlusion ? &results.sceneCullingOutput : nullptr, results.shadowCullData.cameraCullingOutput);

        CullingOutput casters;
        CreateCullingOutput(results.sceneCullParameters.renderers, casters);
        CullShadowCasters(light, results.shadowCullData, false, casters);
        const IndexList& statics = casters.visible[kStaticRenderers];
        const std::vector<int> found(statics.indices, statics.indices + statics.size);
        // The renderer beside the door is hidden from the camera but casts.
        EXPECT_NE(found.end(), std::find(found.begin(), found.end(), besideDoor->GetSceneHandle()));
        DestroyCullingOutput(casters);
    }
    // The fixture doesn't track this light, so the test removes it before a later one can find it
    // in the scene.
    DestroyHierarchy(light.GetGameObject());
}

namespace
{
// Adds local lights to the rooms. VisibleLights doesn't filter by owner as Cull does for
// renderers, so lights left over from one test would show up in the next; PointLight therefore
// records each light and TearDown destroys them.
class OcclusionLightCullingTest : public OcclusionCullingTest
{
protected:
    void TearDown() override
    {
        for (Light* light : lights)
            DestroyHierarchy(light->GetGameObject());
        lights.clear();
    }

    Light& PointLight(const Vector3f& position, float range)
    {
        lights.push_back(&NewLight(kLightPoint, position, range));
        return *lights.back();
    }

    // The on-screen local lights of a camera cull.
    std::vector<const Light*> VisibleLights(bool occlusion)
    {
        camera->SetUseOcclusionCulling(occlusion);
        CullResults results;
        camera->Cull(results);
        std::vector<const Light*> out;
        for (const ActiveLight& active : results.activeLights.lights)
            if (!active.isOffscreen)
                out.push_back(active.light);
        // Sorted by pointer like the expected list from Lights, so the cull's own order doesn't
        // matter.
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::vector<const Light*> Lights(std::vector<const Light*> list)
    {
        std::sort(list.begin(), list.end());
        return list;
    }

    std::vector<Light*> lights;
};
} // namespace

TEST_F(OcclusionLightCullingTest, LightsWhoseRoomsAreUnseenAreDropped)
{
    level.Install(objects, doors, RoomsTome(3, objects));
    Light& inRoom0Light = PointLight(Vector3f(0, 2, 5), 2);
    Light& behindDoorLight = PointLight(Vector3f(0, 2, 15), 2);
    Light& inRoom2Light = PointLight(Vector3f(0, 2, 25), 2);
    // In the corner beside the door: inside the view, behind the wall.
    Light& hiddenLight = PointLight(Vector3f(4, 2, 15), 0.8f);

    // The plain cull keeps the hidden light, which proves it is inside the view: with range 0.8 at
    // x = 4 it covers x from 3.2 to 4.8. Its absence in the next check is then due to the wall.
    EXPECT_EQ(Lights({&inRoom0Light, &behindDoorLight, &inRoom2Light, &hiddenLight}), VisibleLights(false));
    EXPECT_EQ(Lights({&inRoom0Light, &behindDoorLight, &inRoom2Light}), VisibleLights(true))
        << "the hidden light is dropped, even where it would reach a visible renderer through the wall";
    // With door 1 closed the third room can't be reached, so its light goes while the one behind
    // the open door 0 stays.
    doors[1]->SetIsOpen(false);
    EXPECT_EQ(Lights({&inRoom0Light, &behindDoorLight}), VisibleLights(true));
}

TEST_F(OcclusionLightCullingTest, ACameraOutsideEveryRoomKeepsEveryLight)
{
    level.Install(objects, doors, RoomsTome(3, objects));
    camera->GetGameObject().GetTransform().SetPosition(Vector3f(0, 1.5f, -3));
    PointLight(Vector3f(0, 2, 5), 2);
    PointLight(Vector3f(0, 2, 15), 2);
    // The failed query reached no room; the lights flag stays set, yet no light may go.
    EXPECT_EQ(VisibleLights(false), VisibleLights(true));
    // Two empty lists would also be equal, so the number of lights is checked as well.
    EXPECT_EQ(2u, VisibleLights(true).size());
}
