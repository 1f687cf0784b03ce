// Cube renders drawn by the GL device on EGL: six quads of six colours
// around the camera, one on each axis, come out one in the middle of each
// face, both in a cube render texture and read back into a cube map; a
// target that a face's script destroys is written no more.

#include "Runtime/Camera/CameraRenderTextureServices.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectDestruction.h"

#include <array>
#include <cstdlib>

namespace
{
const int kFaceSize = 32;

// One quad and the colour its face must show: color is the shader's text, expected the same colour
// in bytes.
struct FaceQuad
{
    Vector3f axis;
    Vector3f euler; // turns the quad's plane across the axis
    const char* color;
    std::array<int, 3> expected;
};

// In face order +X, -X, +Y, -Y, +Z, -Z.
const float kQuarter = 1.5707963f;
// Indexed by face number. An unturned quad is thin along Z and so faces the Z axis; a quarter turn
// about Y makes it face X, and a quarter turn about X makes it face Y.
const FaceQuad kFaceQuads[6] = {
    {{1, 0, 0}, {0, kQuarter, 0}, "(1,0,0,1)", {255, 0, 0}},   {{-1, 0, 0}, {0, kQuarter, 0}, "(0,1,0,1)", {0, 255, 0}},
    {{0, 1, 0}, {kQuarter, 0, 0}, "(0,0,1,1)", {0, 0, 255}},   {{0, -1, 0}, {kQuarter, 0, 0}, "(1,1,0,1)", {255, 255, 0}},
    {{0, 0, 1}, {0, 0, 0}, "(1,0,1,1)", {255, 0, 255}},        {{0, 0, -1}, {0, 0, 0}, "(0,1,1,1)", {0, 255, 255}},
};

class CameraCubemapGL : public RenderLoopFrameTest
{
protected:
    void SetUp() override
    {
        RenderLoopFrameTest::SetUp();
        // A skip in the base class only returns from the base SetUp, so it has to be tested here
        // before any GL work.
        if (IsSkipped())
            return;
        if (!gGraphicsCaps.hasRenderToTexture || !gGraphicsCaps.hasRenderToCubemap)
        {
            GTEST_SKIP() << "no cube render targets";
        }
        InstallCameraRenderTextureServices();
        for (const FaceQuad& face : kFaceQuads)
        {
            // Lighting Off keeps the colour exact. Cull Off matters because opposite quads share
            // one rotation, so the camera sees the front of one and the back of the other.
            Tovix::Material* material = MakeMaterial(
                MakeShader(std::string("Shader \"Test/Face\" { SubShader { Pass { Lighting Off Cull Off Color ") + face.color + " } } }"));
            // Three units out, the quad covers the middle of its face but leaves the corners to
            // the background.
            TestRenderer& renderer = NewRenderer(face.axis * 3.0f, {material});
            renderer.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.01f)));
            renderer.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(face.euler));
        }
        // Comes after the last change of bounds and rotation, so that the renders work with the
        // final placement.
        Renderer::UpdateAllRenderersInternal();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when there may be no valid context. The active
        // target is cleared first so that no pooled texture is still bound when the pool is
        // emptied.
        if (m_GL.IsValid())
        {
            RenderTexture::SetActive(nullptr);
            GetRenderBufferManager().Cleanup();
        }
        RenderLoopFrameTest::TearDown();
    }
    Camera& CentreCamera()
    {
        Camera& camera = NewListeningCamera();
        // Black is what the corner pixels are compared with.
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        return camera;
    }
    static void ExpectColor(std::array<int, 3> expected, std::array<int, 3> actual, int face)
    {
        // One step of rounding is allowed per channel: 254 passes for 255, and 253 fails.
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(std::abs(expected[i] - actual[i]), 1) << "face " << face << " channel " << i << ": " << actual[i];
    }

private:
};
} // namespace

TEST_F(CameraCubemapGL, EachFaceOfACubeRenderTextureSeesItsAxis)
{
    Camera& camera = CentreCamera();
    RenderTexture* cube = Make<RenderTexture>();
    cube->SetWidth(kFaceSize);
    cube->SetHeight(kFaceSize);
    cube->SetDimension(kTexDimCUBE);
    cube->SetDepthFormat(kDepthFormat24);
    ASSERT_TRUE(cube->Create());
    // Bit n of the mask selects face n, so 63 asks for all six.
    ASSERT_TRUE(camera.StandaloneRenderToCubemap(cube, 63));
    for (int face = 0; face < 6; ++face)
    {
        // ReadPixel reads from the active target, so each face is made active before its pixels
        // are read.
        RenderTexture::SetActive(cube, 0, CubemapFace(face));
        const std::array<int, 4> pixel = ReadPixel(kFaceSize / 2, kFaceSize / 2);
        ExpectColor(kFaceQuads[face].expected, {pixel[0], pixel[1], pixel[2]}, face);
        // A background corner shows that the quad fills only part of the face, so a face flooded
        // with the right colour would not pass.
        const std::array<int, 4> corner = ReadPixel(0, 0);
        ExpectColor({0, 0, 0}, {corner[0], corner[1], corner[2]}, face);
    }
    // GL keeps an error until it is asked for, so this also catches one raised by an earlier call
    // in the test.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(CameraCubemapGL, CubeMapFacesReadBackTheirAxesAndMaskedOutFacesStayAsTheyWere)
{
    Camera& camera = CentreCamera();
    Cubemap* cubemap = Make<Cubemap>();
    ASSERT_TRUE(cubemap->InitTexture(kFaceSize, kFaceSize, kTexFormatARGB32, 0, 6, 0));
    auto centre = [&](int face) {
        const ColorRGBAf c = cubemap->GetPixel(face, kFaceSize / 2, kFaceSize / 2);
        // Rounds to the nearest byte: 1.0 becomes 255.5 and is cut to 255, while 0 becomes 0.5 and
        // is cut to 0.
        return std::array<int, 3>{int(c.r * 255.0f + 0.5f), int(c.g * 255.0f + 0.5f), int(c.b * 255.0f + 0.5f)};
    };
    // Read before the render, since the test assumes nothing about what a new cube map holds.
    const std::array<int, 3> untouched = centre(3);
    // Clearing bit 3 gives 55, which leaves out face 3, the -Y face.
    ASSERT_TRUE(camera.StandaloneRenderToCubemap(cubemap, 63 & ~8));
    for (int face = 0; face < 6; ++face)
        ExpectColor(face == 3 ? untouched : kFaceQuads[face].expected, centre(face), face);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// A face's OnPostRender destroys the target at once and makes a new one of
// the same kind, which may take the freed memory: the call stops there and
// fails, and nothing is drawn into the new target.
TEST_F(CameraCubemapGL, ATargetDestroyedByAFacesScriptEndsTheCallAndTheNewOneIsLeftAlone)
{
    const ColorRGBAf magenta(1, 0, 1, 1);
    for (bool cubemapForm : {true, false})
    {
        SCOPED_TRACE(cubemapForm ? "cube map" : "cube render texture");
        Camera& camera = CentreCamera();
        // The camera then draws only through the direct call below, which does not need it
        // enabled.
        camera.SetEnabled(false);
        Cubemap* cubemap = nullptr;
        RenderTexture* cube = nullptr;
        if (cubemapForm)
        {
            cubemap = Make<Cubemap>();
            ASSERT_TRUE(cubemap->InitTexture(kFaceSize, kFaceSize, kTexFormatARGB32, 0, 6, 0));
        }
        else
        {
            cube = Make<RenderTexture>();
            cube->SetWidth(kFaceSize);
            cube->SetHeight(kFaceSize);
            cube->SetDimension(kTexDimCUBE);
            ASSERT_TRUE(cube->Create());
        }
        // The ID is kept because the pointer is of no use once the script has destroyed the
        // target, and a new object may sit at the same address.
        const int targetID = cubemapForm ? cubemap->GetInstanceID() : cube->GetInstanceID();
        Cubemap* fresh = nullptr;
        int postRenders = 0;
        CameraMessageAction() = [&](const std::string& message) {
            // Other messages return before the increment, so the counter holds the number of
            // OnPostRender calls, and only the first one goes on to destroy the target.
            if (message != "OnPostRender" || ++postRenders != 1)
                return;
            DestroyObjectHighLevel(Object::IDToPointer(targetID));
            fresh = Make<Cubemap>();
            ASSERT_TRUE(fresh->InitTexture(kFaceSize, kFaceSize, kTexFormatARGB32, 0, 6, 0));
            for (int face = 0; face < 6; ++face)
                for (int y = 0; y < kFaceSize; ++y)
                    for (int x = 0; x < kFaceSize; ++x)
                        fresh->SetPixel(face, x, y, magenta);
            // The cube map above is made in both forms and is the one checked at the end; this
            // adds a new object of the destroyed target's own type.
            if (!cubemapForm)
            {
                RenderTexture* other = Make<RenderTexture>();
                other->SetWidth(kFaceSize);
                other->SetHeight(kFaceSize);
                other->SetDimension(kTexDimCUBE);
                ASSERT_TRUE(other->Create());
            }
        };
        const bool rendered = cubemapForm ? camera.StandaloneRenderToCubemap(cubemap, 63) : camera.StandaloneRenderToCubemap(cube, 63);
        // The action refers to locals of this loop round, so it is removed before they go out of
        // scope.
        CameraMessageAction() = nullptr;
        EXPECT_FALSE(rendered);
        EXPECT_EQ(nullptr, Object::IDToPointer(targetID));
        EXPECT_EQ(1, postRenders) << "no face after the one whose script destroyed the target";
        // Stays null if the script never ran, and the checks below would then read through it.
        ASSERT_NE(nullptr, fresh);
        for (int face = 0; face < 6; ++face)
        {
            const ColorRGBAf c = fresh->GetPixel(face, kFaceSize / 2, kFaceSize / 2);
            // The channels are 0 or 1, which 8-bit storage gives back exactly, so no tolerance is
            // needed.
            EXPECT_EQ(magenta.r, c.r) << "face " << face;
            EXPECT_EQ(magenta.g, c.g) << "face " << face;
            EXPECT_EQ(magenta.b, c.b) << "face " << face;
        }
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
