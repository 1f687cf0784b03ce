// Halos on the recording device: handles of the manager's entries, the
// vertices one draw writes for what the camera sees (fade near the eye,
// layers, the cap on one draw), and the components that own entries.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/Tests/LightTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Shaders/VBO.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(HaloVertex) == 24, "position, colour bytes, one texture coordinate");

// Keeps the bytes of the last chunk.
class HaloCapturingVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t, uint32_t maxVertices, uint32_t, RenderMode mode, void** outVB, void** outIB) override
    {
        lastMode = mode;
        bytes.assign(size_t(maxVertices) * sizeof(HaloVertex), 0);
        *outVB = bytes.data();
        if (outIB)
            *outIB = nullptr;
        return true;
    }
    void ReleaseChunk(uint32_t actualVertices, uint32_t) override { released = actualVertices; }
    void DrawChunk(const ChannelAssigns&) override { drawn = released; }
    std::vector<HaloVertex> Vertices() const
    {
        std::vector<HaloVertex> out(drawn);
        if (drawn > 0)
            std::memcpy(out.data(), bytes.data(), drawn * sizeof(HaloVertex));
        return out;
    }
    std::vector<uint8_t> bytes;
    RenderMode lastMode = kDrawIndexedTriangles;
    uint32_t released = 0;
    uint32_t drawn = 0;
};

class HaloCapturingDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return vbo; }
    HaloCapturingVBO vbo;
};
} // namespace

class HaloTest : public RenderLoopTest
{
protected:
    void SetUpDevice() override
    {
        SetGfxDevice(&capture);
        SetRealGfxDevice(&capture);
    }
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        m_SavedManager = GetManagerPtrFromContext(ManagerContext::kHaloManager);
        m_SavedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        ScriptMapper* mapper = Make<ScriptMapper>();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        mapper->AddShader(*MakeShader(R"(Shader "Hidden/Internal-Halo" { SubShader { Pass { ZWrite Off Blend One One } } })"));
        manager = Make<HaloManager>();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerPtrInContext(ManagerContext::kHaloManager, manager);
    }
    void TearDown() override
    {
        if (Tovix::Material* material = LoadHaloMaterial())
            made.push_back(material->GetInstanceID());
        SetManagerPtrInContext(ManagerContext::kHaloManager, m_SavedManager);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_SavedMapper);
        RenderLoopTest::TearDown();
    }
    int AddHalo(const Vector3f& position, float size, unsigned layers = 1, ColorRGBA32 color = ColorRGBA32(200, 100, 50, 255))
    {
        const int handle = manager->AddHalo();
        manager->UpdateHalo(handle, position, color, size, layers);
        return handle;
    }
    // The camera at the origin looking along +z draws the manager's halos.
    std::vector<HaloVertex> Draw(Camera& camera)
    {
        CullResults results;
        camera.Cull(results);
        GetRenderManager().SetCurrentCamera(&camera);
        capture.vbo.drawn = 0;
        manager->RenderRenderable(results);
        return capture.vbo.Vertices();
    }
    Halo& NewHaloComponent(const Vector3f& position)
    {
        Tovix::GameObject& go = NewGameObject("Halo");
        gameObjects.push_back(go.GetInstanceID());
        go.GetTransform().SetPosition(position);
        Halo* halo = static_cast<Halo*>(Object::Produce(ClassID(Halo), 0, kMemBaseObject, kCreateObjectDefault));
        halo->Reset();
        go.AddComponentInternal(halo);
        halo->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *halo;
    }
    std::vector<int> Handles() const
    {
        std::vector<int> handles;
        for (const HaloManager::Halo& halo : manager->GetHalos())
            handles.push_back(halo.handle);
        return handles;
    }

    HaloCapturingDevice capture;
    HaloManager* manager = nullptr;

private:
    Object* m_SavedManager = nullptr;
    Object* m_SavedMapper = nullptr;
};

TEST_F(HaloTest, HandlesFollowTheLastEntryAndUnknownHandlesChangeNothing)
{
    const int first = manager->AddHalo();
    const int second = manager->AddHalo();
    manager->AddHalo();
    manager->DeleteHalo(second);
    manager->AddHalo();
    EXPECT_EQ(1, first);
    EXPECT_EQ((std::vector<int>{1, 3, 4}), Handles());

    manager->UpdateHalo(7, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 9.0f, 8);
    manager->DeleteHalo(7);
    EXPECT_EQ((std::vector<int>{1, 3, 4}), Handles());
    for (const HaloManager::Halo& halo : manager->GetHalos())
    {
        EXPECT_EQ(Vector3f(0, 0, 0), halo.position);
        EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), halo.color);
        EXPECT_EQ(1.0f, halo.size);
        EXPECT_EQ(1u, halo.layers);
    }
    const auto& renderables = GetRenderManager().GetRenderables();
    int registrations = 0;
    for (const auto& entry : renderables)
        if (entry.second == manager)
            registrations += entry.first == 3000 ? 1 : 100;
    EXPECT_EQ(1, registrations) << "once, at queue 3000";
}

TEST_F(HaloTest, HalosFadeInBetweenOneAndTwoRadiiAndVanishCloserOrBehind)
{
    Camera& camera = NewListeningCamera();
    struct Case
    {
        float depth;
        bool drawn;
        int scale; // of 256
    };
    for (const Case& c : {Case{5.0f, true, 256}, Case{2.0f, true, 256}, Case{1.5f, true, 129}, Case{1.01f, true, 4},
                          Case{0.5f, false, 0}, Case{-3.0f, false, 0}})
    {
        manager->DeleteHalo(manager->GetHalos().empty() ? 0 : manager->GetHalos().back().handle);
        AddHalo(Vector3f(0.25f, -0.5f, c.depth), 1.0f);
        const std::vector<HaloVertex> vertices = Draw(camera);
        if (!c.drawn)
        {
            EXPECT_TRUE(vertices.empty()) << c.depth;
            continue;
        }
        ASSERT_EQ(21u, vertices.size()) << c.depth;
        const ColorRGBA32 expected(uint8_t(200 * c.scale >> 8), uint8_t(100 * c.scale >> 8), uint8_t(50 * c.scale >> 8),
                                   uint8_t(255 * c.scale >> 8));
        for (const HaloVertex& v : vertices)
            EXPECT_EQ(expected, v.color) << c.depth;
    }
    EXPECT_EQ(DynamicVBO::kDrawTriangleStrip, capture.vbo.lastMode);
}

TEST_F(HaloTest, HalosWithoutAPositiveSizeAreNotDrawn)
{
    Camera& camera = NewListeningCamera();
    struct Case
    {
        float depth, size;
    };
    for (const Case& c : {Case{5.0f, 0.0f}, Case{-0.5f, -1.0f}, Case{5.0f, -1.0f}, Case{5.0f, NAN}})
    {
        manager->DeleteHalo(manager->GetHalos().empty() ? 0 : manager->GetHalos().back().handle);
        AddHalo(Vector3f(0, 0, c.depth), c.size);
        EXPECT_TRUE(Draw(camera).empty()) << c.depth << " " << c.size;
    }
}

TEST_F(HaloTest, OneHaloIsAFanOfEightTrianglesFacingTheCamera)
{
    Camera& camera = NewListeningCamera();
    AddHalo(Vector3f(1, 2, 10), 2.0f);
    const std::vector<HaloVertex> v = Draw(camera);
    ASSERT_EQ(21u, v.size());
    // View space: the camera looks down -z, so +z in the world is -z here.
    const Vector3f centre(1, 2, -10 + 0.333f * 2);
    const float ring[9][2] = {{-2, 0}, {-2, -2}, {0, -2}, {2, -2}, {2, 0}, {2, 2}, {0, 2}, {-2, 2}, {-2, 0}};
    std::vector<int> centres = {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20};
    for (int i : centres)
    {
        EXPECT_NEAR(centre.x, v[i].position.x, 1e-4f) << i;
        EXPECT_NEAR(centre.z, v[i].position.z, 1e-4f) << i;
        EXPECT_EQ(0.5f, v[i].u);
        EXPECT_EQ(0.5f, v[i].v);
    }
    for (int k = 0; k < 9; ++k)
    {
        const HaloVertex& p = v[2 + 2 * k];
        EXPECT_NEAR(1 + ring[k][0], p.position.x, 1e-4f) << k;
        EXPECT_NEAR(2 + ring[k][1], p.position.y, 1e-4f) << k;
        EXPECT_NEAR(-10.0f, p.position.z, 1e-4f) << k;
        EXPECT_FLOAT_EQ(0.5f + ring[k][0] / 4.0f, p.u) << k;
        EXPECT_FLOAT_EQ(0.5f + ring[k][1] / 4.0f, p.v) << k;
    }
}

TEST_F(HaloTest, CameraLayersReplacementShadersAndTheCapDecideWhatIsDrawn)
{
    Camera& camera = NewListeningCamera();
    AddHalo(Vector3f(0, 0, 10), 1.0f, 1u << 3);
    AddHalo(Vector3f(0, 0, 12), 1.0f, 1u << 4);
    camera.SetCullingMask(1u << 4);
    EXPECT_EQ(21u, Draw(camera).size()) << "the halo on layer 3 is not seen";

    // A HaloLayer on the camera changes nothing.
    HaloLayer* layer = static_cast<HaloLayer*>(Object::Produce(ClassID(HaloLayer), 0, kMemBaseObject, kCreateObjectDefault));
    layer->Reset();
    camera.GetGameObject().AddComponentInternal(layer);
    layer->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(21u, Draw(camera).size());

    camera.SetReplacementShader(MakeUnlitShader("Test/Replacement", ""), "");
    EXPECT_TRUE(Draw(camera).empty());
    camera.SetReplacementShader(nullptr, "");

    camera.SetCullingMask(~0u);
    while (manager->GetHalos().size() < HaloManager::kMaxDrawnHalos + 1)
        AddHalo(Vector3f(0, 0, 10), 1.0f);
    EXPECT_EQ(21u * HaloManager::kMaxDrawnHalos, Draw(camera).size());
}

TEST_F(HaloTest, WithoutTheHaloShaderNothingIsDrawnButEntriesStay)
{
    SetManagerPtrInContext(ManagerContext::kScriptMapper, Make<ScriptMapper>());
    if (Tovix::Material* material = LoadHaloMaterial())
        DestroySingleObject(material);
    Camera& camera = NewListeningCamera();
    AddHalo(Vector3f(0, 0, 10), 1.0f);
    EXPECT_TRUE(Draw(camera).empty());
    EXPECT_EQ(1u, manager->GetHalos().size());
}

TEST_F(HaloTest, ComponentOwnsAnEntryThatFollowsItsTransform)
{
    Halo& halo = NewHaloComponent(Vector3f(1, 2, 3));
    ASSERT_EQ(1, halo.GetHandle());
    ASSERT_EQ(1u, manager->GetHalos().size());
    EXPECT_EQ(Vector3f(1, 2, 3), manager->GetHalos()[0].position);
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 255), manager->GetHalos()[0].color);
    EXPECT_EQ(5.0f, manager->GetHalos()[0].size);

    halo.GetGameObject().SetLayer(6);
    halo.GetGameObject().GetTransform().SetPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(Vector3f(4, 5, 6), manager->GetHalos()[0].position);
    EXPECT_EQ(1u << 6, manager->GetHalos()[0].layers);

    halo.SetEnabled(false);
    EXPECT_EQ(0, halo.GetHandle());
    EXPECT_TRUE(manager->GetHalos().empty());
}

TEST_F(HaloTest, StoredColourKeepsItsByteOrderInBothStreamOrders)
{
    Halo& halo = NewHaloComponent(Vector3f(0, 0, 0));
    halo.SetColor(ColorRGBA32(10, 20, 30, 40));
    halo.SetSize(2.5f);
    TypeTree tree;
    BuildTypeTree(halo, tree);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Color", "m_Size"}), names);

    // A stream of the other byte order: every 4-byte value reversed except
    // the enabled byte, and the colour, whose bytes are r, g, b, a in both.
    const Bytes plain = WriteStored(halo);
    ASSERT_EQ(20u, plain.size());
    Bytes swapped = plain;
    for (size_t word : {0, 1, 4})
        std::reverse(swapped.begin() + word * 4, swapped.begin() + word * 4 + 4);
    for (bool swap : {false, true})
    {
        Halo& read = NewHaloComponent(Vector3f(0, 0, 0));
        if (swap)
            ReadStored<true>(read, swapped);
        else
            ReadStored<false>(read, plain);
        EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), read.GetColor()) << "swapped " << swap;
        EXPECT_EQ(2.5f, read.GetSize()) << "swapped " << swap;
    }
}

TEST_F(HaloTest, LightsOwnAHaloOfTheirColourIntensityAndRangeWhileTheyDrawOne)
{
    Light& light = NewLight(kLightPoint, Vector3f(1, 2, 3), 10.0f);
    gameObjects.push_back(light.GetGameObject().GetInstanceID());
    light.SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    light.SetIntensity(1.0f);
    EXPECT_TRUE(manager->GetHalos().empty()) << "no halo until asked for";
    light.SetDrawHalo(true);
    ASSERT_EQ(1u, manager->GetHalos().size());
    // Without render settings the halo strength is the default 0.5.
    const HaloManager::Halo& halo = manager->GetHalos()[0];
    EXPECT_EQ(Vector3f(1, 2, 3), halo.position);
    EXPECT_EQ(ColorRGBA32(128, 64, 32, 128), halo.color);
    EXPECT_FLOAT_EQ(5.0f, halo.size);
    light.SetColor(ColorRGBAf(NAN, 0.5f, 0.25f, 1));
    EXPECT_EQ(ColorRGBA32(0, 64, 32, 128), manager->GetHalos()[0].color) << "a NaN component gives 0";
    light.SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));

    light.SetEnabled(false);
    EXPECT_TRUE(manager->GetHalos().empty());
    light.SetEnabled(true);
    EXPECT_EQ(1u, manager->GetHalos().size());
    light.SetDrawHalo(false);
    EXPECT_TRUE(manager->GetHalos().empty());
}

// A halo and a light with a halo kept across a level change (as by
// DontDestroyOnLoad): the old level's manager goes, the new level's numbers
// its entries from 1 again, and the loader tells the survivors the level was
// loaded. Each keeps its own entry; none writes into or removes another's.
TEST_F(HaloTest, SurvivorsOfALevelChangeTakeNewEntriesAndLeaveTheNewLevelsHaloAlone)
{
    Halo& survivor = NewHaloComponent(Vector3f(1, 1, 1));
    Light& light = NewLight(kLightPoint, Vector3f(2, 2, 2), 10.0f);
    gameObjects.push_back(light.GetGameObject().GetInstanceID());
    light.SetDrawHalo(true);
    ASSERT_EQ(2u, manager->GetHalos().size());

    DestroySingleObject(manager);
    manager = Make<HaloManager>();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    SetManagerPtrInContext(ManagerContext::kHaloManager, manager);
    EXPECT_EQ(0, survivor.GetHandle()) << "its entry went with the old manager";
    Halo& newLevels = NewHaloComponent(Vector3f(0, 5, 0));
    MessageData level;
    level.SetData(1, kIntParameter);
    for (Tovix::GameObject* go : {&survivor.GetGameObject(), &light.GetGameObject(), &newLevels.GetGameObject()})
        go->SendMessageAny(kLevelWasLoaded, level);

    auto entryOf = [&](int handle) -> const HaloManager::Halo* {
        for (const HaloManager::Halo& halo : manager->GetHalos())
            if (halo.handle == handle)
                return &halo;
        return nullptr;
    };
    const std::vector<int> handles = Handles();
    ASSERT_EQ(3u, handles.size());
    EXPECT_EQ(1, newLevels.GetHandle());
    EXPECT_NE(survivor.GetHandle(), newLevels.GetHandle());
    EXPECT_TRUE(handles[0] != handles[1] && handles[1] != handles[2] && handles[0] != handles[2]);
    ASSERT_NE(nullptr, entryOf(survivor.GetHandle()));
    EXPECT_EQ(Vector3f(1, 1, 1), entryOf(survivor.GetHandle())->position);

    survivor.GetGameObject().GetTransform().SetPosition(Vector3f(9, 9, 9));
    light.GetGameObject().GetTransform().SetPosition(Vector3f(8, 8, 8));
    EXPECT_EQ(Vector3f(9, 9, 9), entryOf(survivor.GetHandle())->position);
    ASSERT_NE(nullptr, entryOf(newLevels.GetHandle()));
    EXPECT_EQ(Vector3f(0, 5, 0), entryOf(newLevels.GetHandle())->position) << "only the survivors' own entries move";

    survivor.SetEnabled(false);
    light.SetDrawHalo(false);
    ASSERT_EQ((std::vector<int>{newLevels.GetHandle()}), Handles()) << "the new level's halo stays";
    newLevels.GetGameObject().GetTransform().SetPosition(Vector3f(0, 6, 0));
    EXPECT_EQ(Vector3f(0, 6, 0), entryOf(newLevels.GetHandle())->position);
}
