// Lens flares on the recording device: the stored forms, the manager's
// slots and per-camera fades (with a fake ray caster standing in for
// physics), the texture layouts, and the sprites one flare writes.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/Tests/LightTestSupport.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Shaders/VBO.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Vertices() copies raw chunk bytes into this struct, so its layout must match what the flare
// writes: 12 bytes of position, 4 of colour and 8 of texture coordinates, 24 in all.
struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};

// Keeps the bytes of the last chunk.
class CapturingVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t, uint32_t maxVertices, uint32_t, RenderMode, void** outVB, void** outIB) override
    {
        // Each request replaces the previous bytes with zeros. The extra byte keeps the buffer
        // non-empty, and its pointer usable, when no vertices are asked for.
        bytes.assign(size_t(maxVertices) * sizeof(FlareVertex) + 1, 0);
        *outVB = bytes.data();
        // The caller may pass no index slot at all. When it does, it gets null, since this buffer
        // offers vertices only.
        if (outIB)
            *outIB = nullptr;
        return true;
    }
    void ReleaseChunk(uint32_t actualVertices, uint32_t) override { released = actualVertices; }
    void DrawChunk(const ChannelAssigns&) override { ++draws; }
    // Returns a copy, so the vertices of one draw stay readable after the next GetChunk overwrites
    // the bytes. The length is the count given to ReleaseChunk, not the maximum requested: 16
    // vertices copy 384 bytes.
    std::vector<FlareVertex> Vertices() const
    {
        std::vector<FlareVertex> out(released);
        std::memcpy(out.data(), bytes.data(), released * sizeof(FlareVertex));
        return out;
    }
    std::vector<uint8_t> bytes;
    uint32_t released = 0;
    int draws = 0;
};

// Hands out the same buffer on every call, so `draws` adds up over a whole render until a test
// sets it back to 0.
class CapturingDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return vbo; }
    CapturingVBO vbo;
};

// A wall across every ray on one layer.
class FakeRaycast : public IRaycast
{
public:
    int BatchIntersect(const std::vector<BatchedRaycast>&, std::vector<BatchedRaycastResult>&, unsigned, bool) const override
    {
        return 0;
    }
    // The ray's origin, direction and length play no part: it hits when the wall's layer bit is in
    // the mask. With the wall on layer 9, a mask without bit 9 passes. The test for -1 comes first
    // because a shift by a negative count is undefined. HitInfo is left unfilled.
    bool Raycast(const Ray&, float, int layerMask, HitInfo&) override
    {
        ++rays;
        return wallLayer >= 0 && (unsigned(layerMask) & (1u << wallLayer)) != 0;
    }
    int wallLayer = -1;
    // Counts the rays asked for, hit or not, so a test can tell "hidden by the wall" from "no ray
    // was cast".
    int rays = 0;
};

// Searches direct children only and returns null when the name is absent. The pointer leads into
// the tree and is good until the tree is rebuilt.
TypeTree* FindChild(TypeTree& node, const char* name)
{
    for (TypeTree& child : node.m_Children)
        if (std::strcmp(child.m_Name.c_str(), name) == 0)
            return &child;
    return nullptr;
}

std::vector<std::string> ChildNames(const TypeTree& node)
{
    std::vector<std::string> names;
    for (const TypeTree& child : node.m_Children)
        names.push_back(child.m_Name);
    return names;
}
} // namespace

class FlareTest : public RenderLoopTest
{
protected:
    // Both device pointers get the capture, so code that draws through either one lands in the
    // same log and vertex buffer.
    void SetUpDevice() override
    {
        SetGfxDevice(&capture);
        SetRealGfxDevice(&capture);
    }
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        m_SavedTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        time = Make<TimeManager>();
        // A fixed step makes the frame counts exact: a fade speed of 3 over 1/60 s moves a fade by
        // 0.05 a frame.
        time->SetDeltaTimeHack(1.0f / 60.0f);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    }
    void TearDown() override
    {
        // The ray casters are locals of the test bodies and are already destroyed here, so the
        // global pointer must be cleared before anything can cast a ray.
        SetRaycastInterface(nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_SavedTime);
        // The manager lives for the process: leave it without this test's slots.
        FlareManager& manager = FlareManager::Get();
        // Goes over every slot by index, free or used. A slot left in use would shift the indices
        // the next test gets and show up in its fades.
        for (size_t i = 0; i < manager.GetFlares().size(); ++i)
            manager.DeleteFlare(int(i));
        RenderLoopTest::TearDown();
    }
    // The order matters: Reset gives the defaults, the game object is attached next, and
    // AwakeFromLoad comes last, when the component can rely on both.
    template<class T> T& AddComponent(Tovix::GameObject& go)
    {
        T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        component->Reset();
        go.AddComponentInternal(component);
        component->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *component;
    }
    // Layer and position are set before the component is added, so they are in place when the
    // flare wakes and takes its slot.
    LensFlare& NewLensFlare(const Vector3f& position, int layer = 0)
    {
        Tovix::GameObject& go = NewGameObject("Flare");
        gameObjects.push_back(go.GetInstanceID());
        go.SetLayer(layer);
        go.GetTransform().SetPosition(position);
        return AddComponent<LensFlare>(go);
    }
    // A camera at the origin looking along +z with a flare layer.
    Camera& FlareCamera()
    {
        Camera& camera = NewListeningCamera();
        AddComponent<FlareLayer>(camera.GetGameObject());
        GetRenderManager().SetCurrentCamera(&camera);
        return camera;
    }
    // Gives -1 when the camera has no fade table or the flare has no slot. Real fades run from 0
    // to 1, so a missing one cannot pass for a hidden one.
    float Fade(const Camera& camera, const LensFlare& flare) const
    {
        const std::vector<float>* fades = FlareManager::Get().GetFadeValues(camera.GetInstanceID());
        return fades != nullptr && flare.GetHandle() >= 0 ? (*fades)[size_t(flare.GetHandle())] : -1.0f;
    }
    // Frames until the fade reaches the value, at most 100.
    int FramesUntil(const Camera& camera, const LensFlare& flare, float value)
    {
        // The fade is read after the update, so the result is the number of updates run, and a
        // fade already at the value gives 1, not 0. The tolerance absorbs the rounding of many
        // small steps. A result of -1 means the value was not reached. Some tests call this only
        // to drive the fade and ignore the result.
        for (int frame = 1; frame <= 100; ++frame)
        {
            FlareManager::Get().Update();
            if (std::fabs(Fade(camera, flare) - value) < 1e-4f)
                return frame;
        }
        return -1;
    }

    CapturingDevice capture;
    TimeManager* time = nullptr;

private:
    Object* m_SavedTime = nullptr;
};

TEST_F(FlareTest, StoredFormsKeepTheirFieldsInOrder)
{
    Flare* flare = Make<Flare>();
    flare->Reset();
    ASSERT_EQ(1u, flare->GetElements().size());
    TypeTree tree;
    BuildTypeTree(*flare, tree);
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_FlareTexture", "m_TextureLayout", "m_Elements", "m_UseFog"}), ChildNames(tree));
    // Three 4-byte values, four colour floats, four single bytes: 32 bytes.
    flare->GetElements().resize(3);
    // Taking the difference of two sizes cancels the name, the texture and the other common
    // fields. Two elements more must cost 2 x 32 = 64 bytes, so padding or an added field shows at
    // once.
    const size_t withThree = WriteStored(*flare).size();
    flare->GetElements().resize(1);
    EXPECT_EQ(64u, withThree - WriteStored(*flare).size());

    LensFlare& lens = NewLensFlare(Vector3f(0, 0, 0));
    BuildTypeTree(lens, tree);
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Flare", "m_Color", "m_Brightness", "m_FadeSpeed",
                                        "m_IgnoreLayers", "m_Directional"}),
              ChildNames(tree));
    EXPECT_NE(0, FindChild(tree, "m_Color")->m_MetaFlag & 0x200000);
    // A mask of 6 has bits 1 and 2 set, so a new flare ignores layers 1 and 2.
    EXPECT_EQ(6u, lens.GetIgnoreLayers());
    EXPECT_EQ(3.0f, lens.GetFadeSpeed());
}

// A stored value the setters would refuse takes Reset's value on reading,
// before the flare reaches its slot.
TEST_F(FlareTest, StoredValuesThatAreNotFiniteOrOutOfRangeTakeTheirDefaults)
{
    // Besides NaN and infinity the rows use 3e38, which is a finite float. It is refused for its
    // size, so a check for finiteness alone would not be enough.
    const float nan = std::nanf(""), inf = INFINITY;
    const ColorRGBAf red(1, 0, 0, 1), reset(1, 1, 1, 0);
    // Each row after the control spoils one field. The expected columns then show that the field
    // falls back by itself while its neighbours keep their stored values. A colour falls back as a
    // whole: NaN in red alone gives (1, 1, 1, 0).
    struct Row
    {
        const char* name;
        float brightness, fadeSpeed;
        ColorRGBAf color;
        float readBrightness, readFadeSpeed;
        ColorRGBAf readColor;
    } rows[] = {
        {"control", 0.5f, 2, red, 0.5f, 2, red},
        {"brightness NaN", nan, 2, red, 1, 2, red},
        {"brightness 3e38", 3e38f, 2, red, 1, 2, red},
        {"fade speed NaN", 0.5f, nan, red, 0.5f, 3, red},
        {"fade speed +inf", 0.5f, inf, red, 0.5f, 3, red},
        {"colour NaN red", 0.5f, 2, ColorRGBAf(nan, 0, 0, 1), 0.5f, 2, reset},
    };
    for (const Row& row : rows)
    {
        LensFlare& lens = NewLensFlare(Vector3f(0, 0, 5));
        lens.SetBrightness(row.brightness);
        lens.SetFadeSpeed(row.fadeSpeed);
        lens.SetColor(row.color);
        const Bytes bytes = WriteStored(lens);
        // Reset wipes the object between writing and reading, so the control row's 0.5 and 2 can
        // only have come from the bytes.
        lens.Reset();
        EXPECT_EQ(bytes.size(), ReadStored<false>(lens, bytes)) << row.name;
        // CheckConsistency has to run between the read and AwakeFromLoad, because waking passes
        // the values on to the manager.
        lens.CheckConsistency();
        lens.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(row.readBrightness, lens.GetBrightness()) << row.name;
        EXPECT_EQ(row.readFadeSpeed, lens.GetFadeSpeed()) << row.name;
        EXPECT_EQ(row.readColor, lens.GetColor()) << row.name;
        ASSERT_GE(lens.GetHandle(), 0);
        // The slot holds its own copy of the values. Comparing it with the component catches a bad
        // value that was copied before it was replaced.
        const FlareManager::FlareEntry& slot = FlareManager::Get().GetFlares()[size_t(lens.GetHandle())];
        EXPECT_EQ(lens.GetBrightness(), slot.brightness) << row.name;
        EXPECT_EQ(lens.GetFadeSpeed(), slot.fadeSpeed) << row.name;
    }

    Flare* flare = Make<Flare>();
    flare->Reset();
    flare->GetElements().resize(3);
    // Each element is spoiled in a different field, so the three checks below cover size, position
    // and colour separately. The count of 3 must survive: a bad element is mended, not dropped.
    flare->GetElements()[0].m_Size = nan;
    flare->GetElements()[1].m_Position = -3e38f;
    flare->GetElements()[2].m_Color = ColorRGBAf(1, inf, 1, 1);
    const Bytes bytes = WriteStored(*flare);
    flare->Reset();
    ReadStored<false>(*flare, bytes);
    flare->CheckConsistency();
    ASSERT_EQ(3u, flare->GetElements().size());
    EXPECT_EQ(0.5f, flare->GetElements()[0].m_Size);
    EXPECT_EQ(0.0f, flare->GetElements()[1].m_Position);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 0), flare->GetElements()[2].m_Color);
}

TEST_F(FlareTest, SlotsAreReusedLowestFirstAndStartHiddenForEveryCamera)
{
    Camera& camera = FlareCamera();
    FlareManager& manager = FlareManager::Get();
    const int a = manager.AddFlare();
    const int b = manager.AddFlare();
    const int c = manager.AddFlare();
    // Neighbouring indices are expected because TearDown frees every slot, so lowest-first hands
    // them out in a row. The rest of the test builds on a < b < c.
    ASSERT_EQ(b, a + 1);
    ASSERT_EQ(c, a + 2);
    const std::vector<float>* fades = manager.GetFadeValues(camera.GetInstanceID());
    ASSERT_NE(nullptr, fades);
    // The camera came before the flares, so its table must have grown with them to cover the
    // highest slot.
    ASSERT_GT(fades->size(), size_t(c));
    // c is freed before a, yet a comes back first. A queue of freed slots would return c here.
    manager.DeleteFlare(c);
    manager.DeleteFlare(a);
    EXPECT_EQ(a, manager.AddFlare());
    EXPECT_EQ(c, manager.AddFlare());
    // The table is fetched again, as adding flares may have changed it. A reused slot must start
    // at 0 and not with its former owner's fade.
    EXPECT_EQ(0.0f, (*manager.GetFadeValues(camera.GetInstanceID()))[size_t(a)]);
}

TEST_F(FlareTest, FlaresFadeInOverTwentyFramesAndOutOverFortyAtSixtyHertz)
{
    Camera& camera = FlareCamera();
    LensFlare& flare = NewLensFlare(Vector3f(0, 0, 10));
    // The default speed of 3 gives 3 / 60 = 0.05 a frame, and 1 / 0.05 = 20 frames.
    EXPECT_EQ(20, FramesUntil(camera, flare, 1.0f)) << "no ray caster: every flare in view fades in";

    FakeRaycast wall;
    wall.wallLayer = 0;
    SetRaycastInterface(&wall);
    // Forty frames for the same distance are 0.025 a frame, so fading out runs at half the speed
    // of fading in.
    EXPECT_EQ(40, FramesUntil(camera, flare, 0.0f)) << "hidden behind the wall";

    // Out of view: it fades out without asking the ray caster.
    SetRaycastInterface(nullptr);
    // Without a ray caster the flare comes back to 1, so the second fade-out starts from the same
    // value as the first.
    FramesUntil(camera, flare, 1.0f);
    // At x = 100 and z = 10 the flare lies about 84 degrees off the camera's axis, well outside
    // the view.
    flare.GetGameObject().GetTransform().SetPosition(Vector3f(100, 0, 10));
    SetRaycastInterface(&wall);
    wall.rays = 0;
    EXPECT_EQ(40, FramesUntil(camera, flare, 0.0f));
    // No ray at all shows that the view test comes before the ray, which spares the physics query
    // for flares that are out of sight.
    EXPECT_EQ(0, wall.rays);
}

TEST_F(FlareTest, IgnoredLayersPassTheRayAndAFlareOnItsOwnIgnoredLayerKeepsItsFade)
{
    Camera& camera = FlareCamera();
    FakeRaycast wall;
    SetRaycastInterface(&wall);
    LensFlare& flare = NewLensFlare(Vector3f(0, 0, 10));
    // Bit 9 is left out of the ray's mask, so the fake wall on layer 9 reports no hit and the fade
    // runs its normal 20 frames.
    flare.SetIgnoreLayers(1u << 9);
    wall.wallLayer = 9;
    EXPECT_EQ(20, FramesUntil(camera, flare, 1.0f)) << "a wall on an ignored layer does not hide it";

    flare.GetGameObject().SetLayer(9);
    // Passes the flare's changed layer on to the manager, which works from its own slots.
    flare.UpdateFlare();
    // The wall moves to layer 0, which this flare does not ignore. A flare handled as usual would
    // lose 10 x 0.025 and stand at 0.75 after the loop, so a fade of exactly 1 shows it was
    // skipped.
    wall.wallLayer = 0;
    for (int frame = 0; frame < 10; ++frame)
        FlareManager::Get().Update();
    EXPECT_EQ(1.0f, Fade(camera, flare)) << "on its own ignored layer the flare is left alone";
}

TEST_F(FlareTest, ReenablingTheFlareLayerRestartsEveryFadeAndNewCamerasInheritNothing)
{
    Camera& camera = FlareCamera();
    LensFlare& flare = NewLensFlare(Vector3f(0, 0, 10));
    // The fade is brought to 1 first. Otherwise the 0 after re-enabling the layer would prove
    // nothing.
    FramesUntil(camera, flare, 1.0f);
    FlareLayer& layer = *camera.GetGameObject().QueryComponent<FlareLayer>();
    // Disabling the layer drops this camera's whole table, and enabling it makes a new one filled
    // with 0. The flare's slot is untouched by both.
    layer.SetEnabled(false);
    EXPECT_EQ(nullptr, FlareManager::Get().GetFadeValues(camera.GetInstanceID()));
    layer.SetEnabled(true);
    EXPECT_EQ(0.0f, Fade(camera, flare));

    // The camera goes before its flare layer: its fades still go with the layer.
    const int id = camera.GetInstanceID();
    Tovix::GameObject& go = camera.GetGameObject();
    // Runs from the last index down, because a removal shifts the components behind it. The camera
    // is detached before it is destroyed, so the game object is not left with a pointer to it.
    for (int i = go.GetComponentCount() - 1; i >= 0; --i)
        if (go.GetComponentPtrAtIndex(i) == &camera)
        {
            go.RemoveComponentAtIndex(i);
            DestroySingleObject(&camera);
        }
    // The camera can no longer be looked up here, so the layer has to find the table without it. A
    // table left behind would stay under an id that nothing removes.
    layer.SetEnabled(false);
    EXPECT_EQ(nullptr, FlareManager::Get().GetFadeValues(id));
    Camera& next = FlareCamera();
    EXPECT_NE(id, next.GetInstanceID());
    EXPECT_EQ(0.0f, Fade(next, flare));
}

TEST_F(FlareTest, LayoutsCutTheTextureIntoImages)
{
    // The inset for u and v, taken off an image's edges so that filtering does not pull in its
    // neighbour. The two values differ, so a mix-up of the axes shows.
    const Vector2f h(0.01f, 0.02f);
    struct Case
    {
        int layout;
        unsigned image;
        FlareUVRect expected;
    };
    // In layout 0, image 4 covers u 0.5 to 1 and v 0 to 0.25, which the inset narrows to
    // 0.51..0.99 and 0.02..0.23. Layout 1's image 0 has no inset at u = 0 and v = 1. Layout 3 has
    // two columns and two rows, so image 5 falls in a third row, with v from -0.5 to 0: the index
    // is neither clamped nor wrapped. Layout 4 is three by three, and image 4 is its middle.
    const Case cases[] = {
        {0, 0, {0.01f, 0.99f, 0.52f, 0.98f}},
        {0, 4, {0.51f, 0.99f, 0.02f, 0.23f}},
        {1, 0, {0.0f, 0.99f, 0.52f, 1.0f}},
        {1, 2, {0.0f, 0.49f, 0.02f, 0.25f}},
        {1, 4, {0.76f, 0.99f, 0.395f, 0.48f}},
        {3, 5, {0.51f, 0.99f, -0.48f, -0.02f}},
        {4, 4, {1.0f / 3 + 0.01f, 2.0f / 3 - 0.01f, 1.0f / 3 + 0.02f, 2.0f / 3 - 0.02f}},
        // A stored layout below 0 is layout 0.
        {-1, 0, {0.01f, 0.99f, 0.52f, 0.98f}},
        {-7, 4, {0.51f, 0.99f, 0.02f, 0.23f}},
    };
    for (const Case& c : cases)
    {
        const FlareUVRect r = GetFlareImageRect(c.layout, c.image, h);
        EXPECT_NEAR(c.expected.uMin, r.uMin, 1e-5f) << c.layout << " image " << c.image;
        EXPECT_NEAR(c.expected.uMax, r.uMax, 1e-5f) << c.layout << " image " << c.image;
        EXPECT_NEAR(c.expected.vMin, r.vMin, 1e-5f) << c.layout << " image " << c.image;
        EXPECT_NEAR(c.expected.vMax, r.vMax, 1e-5f) << c.layout << " image " << c.image;
    }
}

TEST_F(FlareTest, ElementsLieOnTheLineThroughTheCentreTintedByBrightness)
{
    Flare* flare = Make<Flare>();
    flare->Reset();
    // With fog off, the sizes and tints below depend on the arguments alone and not on any render
    // settings.
    flare->SetUseFog(false);
    std::vector<FlareElement>& elements = flare->GetElements();
    // Position 0, the default, puts a sprite on the flare itself. The sprite's centre is the
    // flare's x and y times (1 - position): from (2, 1), position 1 gives (0, 0) and position 2
    // gives (-2, -1).
    elements.assign(4, FlareElement());
    elements[0].m_Position = 1.0f; // at the centre
    elements[1].m_Position = 2.0f; // mirrored
    elements[2].m_UseLightColor = false;
    elements[2].m_Fade = false;
    elements[2].m_Color = ColorRGBAf(1, 0.5f, 0.25f, 1);
    elements[3].m_Rotate = true;
    elements[3].m_Zoom = false;
    elements[3].m_Size = 1.0f;
    ChannelAssigns channels;
    flare->Render(Vector3f(2, 1, -10), 0.5f, ColorRGBAf(1, 1, 1, 1), channels);
    const std::vector<FlareVertex> v = capture.vbo.Vertices();
    // Four elements at four vertices each. Element i starts at vertex 4i, so index 8 is the
    // untinted one and 12 the rotating one.
    ASSERT_EQ(16u, v.size());
    // Averages two opposite corners, which gives the middle of the sprite whether it is rotated or
    // not.
    auto centre = [&](int element) {
        const Vector3f& a = v[size_t(element) * 4].position;
        const Vector3f& c = v[size_t(element) * 4 + 2].position;
        return Vector3f((a.x + c.x) / 2, (a.y + c.y) / 2, (a.z + c.z) / 2);
    };
    EXPECT_NEAR(0.0f, centre(0).x, 1e-5f);
    EXPECT_NEAR(0.0f, centre(0).y, 1e-5f);
    EXPECT_NEAR(-2.0f, centre(1).x, 1e-5f);
    EXPECT_NEAR(-1.0f, centre(1).y, 1e-5f);
    // Without the light colour and without fade the tint still dims.
    EXPECT_EQ(ColorRGBA32(128, 64, 32, 128), v[8].color);
    // Default elements: white with alpha 0, times the colour, times brightness.
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 0), v[0].color);
    // Zoom scales the sprite with brightness: half-size 0.5 x -10 x 0.01 x 0.5.
    EXPECT_NEAR(2 * 0.5f * 10 * 0.01f * 0.5f, v[0].position.x - v[2].position.x, 1e-5f);
    // Upper right corner gets (uMax, vMax) without rotation.
    EXPECT_GT(v[0].position.x, v[2].position.x);
    EXPECT_GT(v[0].position.y, v[2].position.y);
    EXPECT_GT(v[0].u, v[2].u);

    // A flare at the very centre turns its rotating sprites as for (1, 0).
    flare->Render(Vector3f(0, 0, -10), 1.0f, ColorRGBAf(1, 1, 1, 1), channels);
    const std::vector<FlareVertex> w = capture.vbo.Vertices();
    // Here s is -0.14, so corner 12 lies at (0.14, 0) and corner 13 at (0, 0.14) from the centre.
    // At the centre the flare has no direction to normalise, so without a fixed one the corners
    // would come out as NaN.
    const float s = -10.0f * 0.01f * 1.4f;
    EXPECT_NEAR(-s, w[12].position.x, 1e-5f);
    EXPECT_NEAR(0.0f, w[12].position.y, 1e-5f);
    EXPECT_NEAR(0.0f, w[13].position.x, 1e-5f);
    EXPECT_NEAR(-s, w[13].position.y, 1e-5f);

    // A NaN brightness or colour component takes 0 in the tint bytes.
    flare->Render(Vector3f(2, 1, -10), NAN, ColorRGBAf(1, 1, 1, 1), channels);
    // A NaN brightness spoils all four products, so every byte is 0. Converting NaN to an integer
    // is undefined in C++, so it has to be caught before the conversion.
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), capture.vbo.Vertices()[8].color);
    // `elements` refers to the flare's own list, so this change reaches the next Render. Only red
    // becomes 0, and the other channels keep the 64, 32 and 128 from before.
    elements[2].m_Color = ColorRGBAf(NAN, 0.5f, 0.25f, 1);
    flare->Render(Vector3f(2, 1, -10), 0.5f, ColorRGBAf(1, 1, 1, 1), channels);
    EXPECT_EQ(ColorRGBA32(0, 64, 32, 128), capture.vbo.Vertices()[8].color);
}

TEST_F(FlareTest, FogDimsAndShrinksDistantFlares)
{
    RenderSettings* settings = Make<RenderSettings>();
    settings->Reset();
    settings->SetUseFog(true);
    settings->SetFogDensity(0.01f);
    // The global settings are saved here and put back right after the loop, before the checks.
    Object* saved = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    Flare* flare = Make<Flare>();
    flare->Reset();
    ChannelAssigns channels;
    std::vector<float> widths;
    std::vector<int> reds;
    for (float depth : {-10.0f, -100.0f})
    {
        flare->Render(Vector3f(0, 0, depth), 1.0f, ColorRGBAf(1, 1, 1, 1), channels);
        const std::vector<FlareVertex> v = capture.vbo.Vertices();
        // Sprites grow with distance, so the width is divided by it. Without fog both depths would
        // give 0.01 (0.1 / 10 and 1 / 100), and what the second one lacks is the work of the fog.
        widths.push_back((v[0].position.x - v[2].position.x) / -depth);
        reds.push_back(v[0].color.r);
    }
    SetManagerPtrInContext(ManagerContext::kRenderSettings, saved);
    EXPECT_LT(widths[1], widths[0]);
    EXPECT_LT(reds[1], reds[0]);
}

TEST_F(FlareTest, CamerasWithAFlareLayerDrawTheFadedInFlaresSharingOnePassPerTexture)
{
    Object* savedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
    ScriptMapper* mapper = Make<ScriptMapper>();
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    // The flare shader is found under this name through the mapper. Its pass sets a fixed colour
    // that nothing else here uses, so counting that SetColor call counts how often the pass was
    // applied.
    mapper->AddShader(*MakeShader(R"(Shader "Hidden/Internal-Flare" { SubShader { Pass { ZWrite Off Color (0.25,0.5,0.75,1) } } })"));
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(8, 8, 5, 0, 1, 0));
    Flare* textured = Make<Flare>();
    textured->Reset();
    textured->SetTexture(texture);
    Flare* bare = Make<Flare>();
    bare->Reset();

    Camera& camera = FlareCamera();
    NewLensFlare(Vector3f(0, 0, 10)).SetFlare(textured);
    NewLensFlare(Vector3f(1, 0, 10)).SetFlare(textured);
    NewLensFlare(Vector3f(-1, 0, 10)).SetFlare(bare);
    CullResults results;
    camera.Cull(results);
    // The counters are cleared after the cull, so they cover the render alone.
    capture.vbo.draws = 0;
    capture.ClearCalls();
    camera.Render(results, kRenderFlagSetRenderTarget);
    // Two draws against one pass: the flares that share a texture still draw one by one but reuse
    // the material set-up.
    EXPECT_EQ(2, capture.vbo.draws) << "the flare without a texture is skipped";
    EXPECT_EQ(1, capture.CountCalls("SetColor 0.25 0.5 0.75 1")) << "one pass for flares of one texture";

    // Without the flare layer nothing is drawn.
    camera.GetGameObject().QueryComponent<FlareLayer>()->SetEnabled(false);
    capture.vbo.draws = 0;
    // A new cull with new results, so that nothing gathered while the layer was enabled can be
    // drawn.
    CullResults again;
    camera.Cull(again);
    camera.Render(again, kRenderFlagSetRenderTarget);
    EXPECT_EQ(0, capture.vbo.draws);
    // The flare material was made by the renderer and not by this test, so its id is added to the
    // list by hand.
    if (Tovix::Material* material = GetFlareMaterial())
        made.push_back(material->GetInstanceID());
    SetManagerPtrInContext(ManagerContext::kScriptMapper, savedMapper);
}

TEST_F(FlareTest, LightsPutTheirFlareAtThemOrFarAlongTheirFacing)
{
    Flare* asset = Make<Flare>();
    asset->Reset();
    Light& light = NewLight(kLightPoint, Vector3f(4, 5, 6));
    gameObjects.push_back(light.GetGameObject().GetInstanceID());
    // Looks the slot up by the asset's id and skips unused entries, since a freed slot may still
    // hold an old id. The pointer leads into the manager's list, so it is fetched again after each
    // change to the light.
    auto slotOf = [&]() -> const FlareManager::FlareEntry* {
        for (const FlareManager::FlareEntry& entry : FlareManager::Get().GetFlares())
            if (entry.used && entry.flare == asset->GetInstanceID())
                return &entry;
        return nullptr;
    };
    EXPECT_EQ(nullptr, slotOf());
    light.SetFlare(asset);
    const FlareManager::FlareEntry* entry = slotOf();
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(Vector3f(4, 5, 6), entry->position);
    EXPECT_FALSE(entry->directional);
    // The same mask of 6 a new lens flare has, though this slot belongs to a light.
    EXPECT_EQ(6u, entry->ignoreLayers);

    light.SetType(kLightDirectional);
    // The angles are in radians: a quarter turn about y takes +z to +x. For a directional light
    // the slot holds this unit direction and not a place, hence an x of 1 where the light itself
    // stands at x = 4.
    light.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, 1.5707963f, 0)));
    // Writes the slot anew from the light's present type and rotation.
    light.SetupFlare();
    entry = slotOf();
    ASSERT_NE(nullptr, entry);
    EXPECT_TRUE(entry->directional);
    EXPECT_NEAR(1.0f, entry->position.x, 1e-5f);

    light.SetEnabled(false);
    // Disabling the light frees its slot, although the asset stays assigned to it.
    EXPECT_EQ(nullptr, slotOf());
}
