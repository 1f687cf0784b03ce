// Frames of a level with occlusion data drawn by the GL device on EGL and
// read back: two rooms behind walls with door openings. The occlusion cull
// draws fewer renderers, yet the frame equals the plain cull's byte for byte;
// a closed door culls the room behind it; a camera outside every room gets
// exactly the plain cull.

#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/Tests/OcclusionTestSupport.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace OcclusionTest;

namespace
{
// Draws a level of three rooms in a row along z, parted by walls at 10 and 20, and reads whole
// frames back to compare occlusion culling with plain culling. SetUp builds the quads, portals,
// occlusion data and camera; each test then changes a door or the camera and renders through one
// helper that switches occlusion on or off. Pixels show what is seen, while the renderers'
// visibility counts show what was culled. Those counts carry over from frame to frame within a
// test, so the order of frames matters.
const int kOcclusionFrameSize = 256;

class OcclusionCullingGLTest : public RenderLoopFrameTest
{
protected:
    void SetUp() override
    {
        RenderLoopFrameTest::SetUp();
        // When the base fixture has skipped there is nothing to build on; the pointers stay null
        // and TearDown still runs.
        if (IsSkipped())
            return;
        target = Make<RenderTexture>();
        target->SetWidth(kOcclusionFrameSize);
        target->SetHeight(kOcclusionFrameSize);
        target->SetDepthFormat(kDepthFormat24);
        ASSERT_TRUE(target->Create());
        BuildLevel();
    }
    void TearDown() override
    {
        // The occlusion level goes first, while the renderers and portals it was installed with
        // still exist.
        level.reset();
        RenderTexture::SetActive(nullptr);
        RenderLoopFrameTest::TearDown();
    }

    // A w x h quad centred at (x, y, z), facing a camera that looks along +z.
    TestRenderer& Quad(float x, float y, float z, float w, float h, Tovix::Material* material)
    {
        TestRenderer& renderer = NewRenderer(Vector3f(x, y, z), {material});
        // The quad spans its bounds.
        renderer.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(w * 0.5f, h * 0.5f, 0.01f)));
        // Angles are in radians: this is a half turn about y, which brings the quad's front round
        // to the camera.
        renderer.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, 3.14159265f, 0)));
        Renderer::UpdateAllRenderersInternal();
        return renderer;
    }

    // The colour is pasted into the shader text, so it must be written as a bracketed list.
    // Lighting is off so the colour arrives unchanged and can be matched exactly in the frame.
    Tovix::Material* Colored(const char* name, const char* color)
    {
        return MakeMaterial(MakeShader(std::string("Shader \"") + name + "\" { SubShader { Pass { Lighting Off Color " + color + " } } }"));
    }

    // A wall across the whole view at z, open from x -1 to 1 and y 0 to 2.5.
    void WallWithDoor(float z, Tovix::Material* material)
    {
        // Four quads leave the opening free. The side ones are 49 wide around -25.5 and 25.5, so
        // they span 1 to 50 on either side; the upper one spans y 2.5 to 50 and the lower one -50
        // to 0.
        Quad(-25.5f, 0, z, 49, 100, material);
        Quad(25.5f, 0, z, 49, 100, material);
        Quad(0, 26.25f, z, 2, 47.5f, material);
        Quad(0, -25, z, 2, 50, material);
    }

    void BuildLevel()
    {
        Tovix::Material* grey = Colored("Test/Wall", "(0.5,0.5,0.5,1)");
        WallWithDoor(10, grey);
        WallWithDoor(20, grey);
        inRoom0 = &Quad(-1.5f, 1, 5, 1, 1, Colored("Test/Yellow", "(1,1,0,1)"));
        behindDoor = &Quad(0, 1, 15, 1, 1, Colored("Test/Red", "(1,0,0,1)"));
        // Spans x 3 to 4. A line from the camera past the door's edge, x 1 at z 10, has only
        // reached x 1.56 at z 15, so the wall hides this quad completely.
        besideDoor = &Quad(3.5f, 1, 15, 1, 1, Colored("Test/Green", "(0,1,0,1)"));
        // Its lower edge is at y 1.5, the camera's height, and the red quad's upper edge is there
        // too. Blue therefore shows above red instead of being covered by it.
        inRoom2 = &Quad(0, 2, 25, 1, 1, Colored("Test/Blue", "(0,0,1,1)"));
        doors = {&NewPortal(), &NewPortal()};
        gameObjects.push_back(doors[0]->GetGameObject().GetInstanceID());
        gameObjects.push_back(doors[1]->GetGameObject().GetInstanceID());
        level = std::make_unique<ScopedOcclusionLevel>();
        // The walls are left out of this list: they are drawn, but the occlusion data is not told
        // of them. One list feeds both calls, so the two agree on the order of the objects.
        const std::vector<Renderer*> objects = {inRoom0, behindDoor, besideDoor, inRoom2};
        level->Install(objects, doors, RoomsTome(3, objects));

        camera = &NewListeningCamera();
        camera->SetTargetTexture(target);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera->SetFar(100.0f);
        // Stands in the first room, before the wall at z 10.
        camera->GetGameObject().GetTransform().SetPosition(Vector3f(0, 1.5f, 1));
    }

    std::vector<uint8_t> Frame(bool occlusion)
    {
        camera->SetUseOcclusionCulling(occlusion);
        camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        RenderTexture::SetActive(target);
        // Four bytes a pixel make rows of 1024 bytes, a multiple of GL's default pack alignment of
        // 4, so the rows follow each other without padding.
        std::vector<uint8_t> pixels(size_t(kOcclusionFrameSize) * kOcclusionFrameSize * 4);
        glReadPixels(0, 0, kOcclusionFrameSize, kOcclusionFrameSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static bool HasColor(const std::vector<uint8_t>& pixels, uint8_t r, uint8_t g, uint8_t b)
    {
        // Alpha is ignored, and the match must be exact, without tolerance.
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            if (pixels[i] == r && pixels[i + 1] == g && pixels[i + 2] == b)
                return true;
        return false;
    }

    // Empty when the frames are equal byte for byte.
    static std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        // Names the first differing pixel by column and row, counted from the bottom row as GL
        // reads it: byte 1028 is pixel 257, so 1,1. Lengths are compared only when the common part
        // is equal.
        for (size_t i = 0; i < a.size() && i < b.size(); i += 4)
            if (std::memcmp(&a[i], &b[i], 4) != 0)
                return "pixel " + std::to_string((i / 4) % kOcclusionFrameSize) + "," + std::to_string((i / 4) / kOcclusionFrameSize) + ": " +
                       std::to_string(a[i]) + " " + std::to_string(a[i + 1]) + " " + std::to_string(a[i + 2]) + " against " +
                       std::to_string(b[i]) + " " + std::to_string(b[i + 1]) + " " + std::to_string(b[i + 2]);
        return a.size() == b.size() ? "" : "sizes differ";
    }

    RenderTexture* target = nullptr;
    Camera* camera = nullptr;
    TestRenderer *inRoom0 = nullptr, *behindDoor = nullptr, *besideDoor = nullptr, *inRoom2 = nullptr;
    std::vector<OcclusionPortal*> doors;
    std::unique_ptr<ScopedOcclusionLevel> level;

private:
};
} // namespace

TEST_F(OcclusionCullingGLTest, TheOcclusionFrameEqualsThePlainFrameWithFewerRenderers)
{
    // The occlusion frame has to come first: the plain frame draws the green quad and raises its
    // count, after which a count of 0 could no longer be shown.
    const std::vector<uint8_t> occluded = Frame(true);
    EXPECT_EQ(0, besideDoor->becameVisibleCount) << "hidden behind the wall, so never drawn";
    EXPECT_EQ(1, behindDoor->becameVisibleCount);
    EXPECT_EQ(1, inRoom2->becameVisibleCount);
    EXPECT_TRUE(HasColor(occluded, 255, 0, 0)) << "the room behind the door shows through it";
    EXPECT_TRUE(HasColor(occluded, 0, 0, 255)) << "and the room behind two doors";

    const std::vector<uint8_t> plain = Frame(false);
    EXPECT_EQ(1, besideDoor->becameVisibleCount) << "the plain cull draws it behind the wall";
    EXPECT_EQ("", FirstDifference(occluded, plain));
}

TEST_F(OcclusionCullingGLTest, ClosingADoorCullsTheRoomBehindIt)
{
    // The opening in the wall's geometry stays as it was, so blue missing from the frame is the
    // work of the cull and not of something drawn in front.
    doors[1]->SetIsOpen(false);
    const std::vector<uint8_t> frame = Frame(true);
    EXPECT_EQ(0, inRoom2->becameVisibleCount);
    EXPECT_FALSE(HasColor(frame, 0, 0, 255));
    EXPECT_TRUE(HasColor(frame, 255, 0, 0));
}

TEST_F(OcclusionCullingGLTest, ACameraOutsideEveryRoomDrawsThePlainFrame)
{
    // Moves the camera before the first room, to z -3.
    camera->GetGameObject().GetTransform().SetPosition(Vector3f(0, 1.5f, -3));
    const std::vector<uint8_t> occluded = Frame(true);
    // Checked before the plain frame is drawn, so the count comes from the occlusion frame alone.
    // The wall covers the green quad from here too, so the pixels could not tell.
    EXPECT_EQ(1, besideDoor->becameVisibleCount) << "no room to start from: nothing is culled by walls";
    EXPECT_EQ("", FirstDifference(occluded, Frame(false)));
}
