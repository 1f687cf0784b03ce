/*
 * Builds small terrains, cameras and renderers for the terrain tests and reads back what a camera
 * would draw. The factory methods record what they make in vectors, and TearDown uses these to
 * delete renderers and instances and to empty the cameras' lists before the base fixture goes. The
 * camera made last is the current one, and culling and renderer lookup depend on that. Results are
 * read in two places: the quadtree's node states for the chosen levels, and the camera's
 * intermediate list for the queued patches. A script mapper of the fixture's own stands in the
 * manager context during a test.
 */
#pragma once
// Terrains drawn for test cameras: hills made from code, the patch levels a
// renderer chose, and what reached the recording device.
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"
#include "Tools/DataFolderWriter/TerrainShaderTexts.h"

#include <cmath>
#include <vector>

class TerrainRenderTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since Make and the manager context are used right after it. A
        // derived fixture has to keep the same order to find the mapper in place.
        RenderLoopTest::SetUp();
        mapper = Make<ScriptMapper>();
        m_SavedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    }
    void TearDown() override
    {
        for (TerrainRenderer* renderer : renderers)
            delete renderer;
        renderers.clear();
        for (TerrainInstance* instance : instances)
        {
            // Unlisted before it is deleted, so the manager is not left with a dangling pointer
            // when a test ends early or does not remove its terrains. The manager may be absent,
            // hence the check.
            if (ITerrainManager* manager = GetITerrainManager())
                manager->RemoveTerrain(instance);
            instance->Flush();
            delete instance;
        }
        instances.clear();
        // Done while the camera pointers are still valid, before the base TearDown.
        for (Camera* camera : cameras)
            camera->ClearIntermediateRenderers();
        cameras.clear();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_SavedMapper);
        RenderLoopTest::TearDown();
    }

    // hills: smooth bumps of up to a third of the height.
    TerrainData* NewTerrainData(int resolution, float size, float height, bool hills = true)
    {
        TerrainData* data = Make<TerrainData>();
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(resolution);
        map.SetSize(Vector3f(size, height, size));
        if (hills)
        {
            // Read back from the map, so the array matches the width the map really has, whatever
            // SetResolution made of the request.
            const int n = map.GetWidth();
            std::vector<float> heights(size_t(n) * size_t(n));
            // Rows of z with x running fastest. The sum stays between 0.3 - 0.15 - 0.05 = 0.1 and
            // 0.3 + 0.15 + 0.05 = 0.5 of the full height; with a height of 120 that is 12 to 60
            // units.
            for (int z = 0; z < n; ++z)
                for (int x = 0; x < n; ++x)
                    heights[size_t(x + n * z)] = 0.3f + 0.15f * std::sin(float(x) * 0.031f) * std::cos(float(z) * 0.047f) +
                                                 0.05f * std::sin(float(x + 2 * z) * 0.11f);
            map.SetHeights(0, 0, n, n, heights.data(), false);
        }
        return data;
    }

    // Looking along +z from the position, pitched down by the angle (degrees).
    Camera& TerrainCamera(const Vector3f& position, float pitchDegrees)
    {
        Camera& camera = NewListeningCamera();
        camera.GetGameObject().GetTransform().SetPosition(position);
        // EulerToQuaternion takes radians, so the pitch is converted here and tests can write
        // degrees.
        camera.GetGameObject().GetTransform().SetRotation(
            EulerToQuaternion(Vector3f(pitchDegrees * 3.14159265f / 180.0f, 0, 0)));
        // Far enough that patches and trees a few thousand units away are not cut off by the far
        // plane.
        camera.SetFar(5000.0f);
        // Tests that make several cameras must set the current one again if they want an earlier
        // camera.
        GetRenderManager().SetCurrentCamera(&camera);
        cameras.push_back(&camera);
        return camera;
    }

    TerrainRenderer& NewRenderer(TerrainData* data, const Vector3f& position = Vector3f(0, 0, 0))
    {
        // Owned by the fixture and deleted in TearDown. The vector holds pointers, so references
        // returned earlier stay valid when it grows.
        renderers.push_back(new TerrainRenderer(0, PPtr<TerrainData>(data), position, -1));
        return *renderers.back();
    }

    // A terrain component's native half on a new game object at the position.
    TerrainInstance& NewInstance(TerrainData* data, const Vector3f& position = Vector3f(0, 0, 0), int layer = 0)
    {
        // The game object is noted by its instance id, while the terrain instance is held by
        // pointer and deleted by TearDown. Layer and position are set before the instance is made.
        Tovix::GameObject& go = NewGameObject("Terrain", nullptr, true);
        gameObjects.push_back(go.GetInstanceID());
        go.SetLayer(layer);
        go.GetTransform().SetPosition(position);
        instances.push_back(new TerrainInstance(&go));
        instances.back()->SetTerrainData(PPtr<TerrainData>(data));
        return *instances.back();
    }

    // The drawn level of every finest patch (-1 where none is drawn, -2
    // where two are), rows of y.
    static std::vector<int> DrawnLevels(TerrainRenderer& renderer)
    {
        // Patches per side at the finest level; the terrain is taken to be square, so the x count
        // serves for both axes.
        const int n = renderer.GetPatchCountX(0);
        std::vector<int> levels(size_t(n) * size_t(n), -1);
        for (const QuadTreeNode& node : renderer.GetQuadtree())
        {
            if (node.visibility != QuadTreeNode::kDrawn)
                continue;
            // A node of level L covers 2^L finest patches per side: level 2 at x = 1 has a span of
            // 4 and fills columns 4 to 7.
            const int span = 1 << node.level;
            for (int y = node.y * span; y < (node.y + 1) * span; ++y)
                for (int x = node.x * span; x < (node.x + 1) * span; ++x)
                {
                    int& cell = levels[size_t(x + n * y)];
                    // The first node to cover a cell writes its level; any further one turns it
                    // into -2, and it stays -2. Both marks are negative, so a caller can find gaps
                    // and overlaps with one test.
                    cell = cell == -1 ? node.level : -2;
                }
        }
        return levels;
    }

    std::vector<QuadTreeNodeRenderer*> Drawers(Camera& camera)
    {
        std::vector<QuadTreeNodeRenderer*> drawers;
        const IntermediateRenderers& list = camera.GetIntermediateRenderers();
        // The list can hold other kinds of renderer; the cast keeps the terrain patches and drops
        // the rest.
        for (size_t i = 0; i < list.GetRendererCount(); ++i)
            if (auto* drawer = dynamic_cast<QuadTreeNodeRenderer*>(list.GetSceneNodes()[i].renderer))
                drawers.push_back(drawer);
        return drawers;
    }

    // Draws what step 3 queued, as the render loop would, and empties the list.
    void DrawQueued(Camera& camera)
    {
        ChannelAssigns channels;
        for (QuadTreeNodeRenderer* drawer : Drawers(camera))
            drawer->Render(0, channels);
        // Emptied only after the loop, because the drawer pointers were taken from this list.
        camera.ClearIntermediateRenderers();
    }

    // The splat shaders and "Diffuse", the basemap's shader without a template.
    void RegisterTerrainShaders()
    {
        Shader* diffuse = MakeShader(kDiffuseShaderText);
        diffuse->SetName("Diffuse");
        // Goes into the fixture's own mapper, so the registration lasts no longer than the test.
        mapper->AddShader(*diffuse);
        for (const TerrainShaderText& shader : kTerrainShaderTexts)
        {
            Shader* made = MakeShader(shader.text);
            made->SetName(shader.name);
            mapper->AddShader(*made);
        }
    }

    ScriptMapper* mapper = nullptr;
    std::vector<TerrainRenderer*> renderers;
    std::vector<TerrainInstance*> instances;
    std::vector<Camera*> cameras;

private:
    Object* m_SavedMapper = nullptr;
};
