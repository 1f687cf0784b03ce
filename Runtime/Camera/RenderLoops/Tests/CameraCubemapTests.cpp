// Cube renders on the recording device: the refusals and their messages,
// the face mask, and what the camera looks like during and after the faces.

#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Renders cameras into cube textures on a recording device and checks what is refused, which faces
// are drawn and what state the camera is left in. The fixture turns on the device capabilities
// that cube rendering asks for and builds both kinds of destination, a cube RenderTexture and a
// Cubemap. The tests look into a running render through CameraMessageAction, sampling the camera
// at OnPreRender while a face's settings are in force. A CameraState taken before the render is
// compared with one taken after it, and FaceTargets gives the device's side of the same render.
class CameraCubemapTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, so the capabilities written below have the last word.
        RenderLoopTest::SetUp();
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.hasRenderToCubemap = true;
        gGraphicsCaps.supportsRenderTextureFormat[0] = true;
        gGraphicsCaps.maxRenderTextureSize = 4096;
    }
    // Size and dimension are set before AwakeFromLoad runs on the texture. Passing kTexDim2D gives
    // the flat texture that a cube render must refuse.
    RenderTexture* CubeTexture(TextureDimension dimension = kTexDimCUBE)
    {
        RenderTexture* texture = Make<RenderTexture>();
        texture->SetWidth(16);
        texture->SetHeight(16);
        texture->SetDimension(dimension);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return texture;
    }
    Cubemap* CubeMap(int format, int size = 16)
    {
        Cubemap* cubemap = Make<Cubemap>();
        // A size of 0 skips InitTexture, so the cubemap has no size of its own; the last refusal
        // case depends on that.
        if (size > 0)
            cubemap->InitTexture(size, size, format, 0, 6, 0);
        return cubemap;
    }
    // The faces bound as render targets, in order.
    std::vector<std::string> FaceTargets() const
    {
        std::vector<std::string> faces;
        for (const std::string& call : device.GetCalls())
            if (call.rfind("SetRenderTargets", 0) == 0)
                faces.push_back(call);
        return faces;
    }
    struct CameraState
    {
        float fov, aspect;
        bool implicitAspect, implicitView;
        int path, target;
        // The comparison is exact for the floats too: a render has to put back the very same field
        // of view and aspect, not values close to them.
        bool operator==(const CameraState&) const = default;
    };
    static CameraState StateOf(const Camera& camera)
    {
        return {camera.GetFov(), camera.GetAspect(), camera.IsImplicitAspect(), camera.IsImplicitWorldToCameraMatrix(),
                camera.GetRenderingPath(), camera.GetTargetTexturePPtr().GetInstanceID()};
    }
};

TEST_F(CameraCubemapTest, RefusalsLogTheirReasonAndLeaveTheCameraAlone)
{
    Camera& camera = NewListeningCamera();
    camera.SetFov(45.0f);
    const CameraState before = StateOf(camera);
    RenderTexture* flat = CubeTexture(kTexDim2D);
    GetRenderManager().SetCurrentCamera(nullptr);
    struct Case
    {
        const char* message;
        std::function<bool()> render;
    };
    // The casts on nullptr choose the overload, since a bare nullptr would fit both the
    // RenderTexture and the Cubemap form.
    const Case cases[] = {
        {"Render texture must be a cubemap", [&] { return camera.StandaloneRenderToCubemap(flat, 63); }},
        {"Render texture must be a cubemap", [&] { return camera.StandaloneRenderToCubemap(static_cast<RenderTexture*>(nullptr), 63); }},
        {"Cubemap is null", [&] { return camera.StandaloneRenderToCubemap(static_cast<Cubemap*>(nullptr), 63); }},
        {"Unsupported cubemap format - needs to be ARGB32 or RGB24",
         [&] { return camera.StandaloneRenderToCubemap(CubeMap(kTexFormatAlpha8), 63); }},
        // A size of 0 asks the pool for the current camera's size, and there is none.
        {"Error while rendering to cubemap - failed to get temporary render texture",
         [&] { return camera.StandaloneRenderToCubemap(CubeMap(kTexFormatARGB32, 0), 63); }},
    };
    for (const Case& c : cases)
    {
        ReceivedMessages().clear();
        // The log is open before the case runs, and some cases build their cubemap inside the
        // lambda. Building it must therefore log nothing, or the count of one line below fails.
        CapturedLog log;
        EXPECT_FALSE(c.render()) << c.message;
        ASSERT_EQ(1u, log.lines().size()) << c.message;
        // Only the start of the line is compared, so the logged line may go on after the message.
        EXPECT_EQ(0u, log.lines()[0].rfind(c.message, 0)) << log.lines()[0];
        EXPECT_TRUE(ReceivedCameraMessages().empty()) << c.message;
        EXPECT_EQ(before, StateOf(camera)) << c.message;
    }

    // Without cube render targets on the device: refused without a word.
    gGraphicsCaps.hasRenderToCubemap = false;
    CapturedLog log;
    EXPECT_FALSE(camera.StandaloneRenderToCubemap(CubeTexture(), 63));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(CameraCubemapTest, MaskPicksTheFacesEachSeenSquareAndNinetyDegreesWide)
{
    Camera& camera = NewListeningCamera();
    camera.SetFov(45.0f);
    camera.SetAspect(2.0f);
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(1, 2, 3));
    const CameraState before = StateOf(camera);
    RenderTexture* texture = CubeTexture();
    struct Case
    {
        int mask;
        std::vector<int> faces;
    };
    // Bit n of the mask picks face n: 8 is bit 3, and 0x21 is 32 + 1, hence faces 5 and 0, drawn
    // in rising order. A mask of 0 draws nothing and still counts as success.
    for (const Case& c : {Case{0, {}}, Case{8, {3}}, Case{63, {0, 1, 2, 3, 4, 5}}, Case{0x21, {0, 5}}})
    {
        std::vector<std::string> seen;
        // The action refers to this round's list, so it is set anew for each mask before the
        // render. Each entry holds face, field of view and aspect, as in "3 90 1", although the
        // camera itself was given 45 and 2.
        CameraMessageAction() = [&](const std::string& message) {
            if (message == "OnPreRender")
                seen.push_back(std::to_string(camera.GetCurrentCubeFace()) + " " + std::to_string(int(camera.GetFov())) + " " +
                               std::to_string(int(camera.GetAspect())));
        };
        // No face has the number -1, so finding it afterwards shows that the render named no face,
        // as mask 0 must.
        camera.SetCurrentCubeFace(-1);
        device.ClearCalls();
        EXPECT_TRUE(camera.StandaloneRenderToCubemap(texture, c.mask)) << c.mask;
        std::vector<std::string> expected;
        for (int face : c.faces)
            expected.push_back(std::to_string(face) + " 90 1");
        EXPECT_EQ(expected, seen) << "mask " << c.mask;
        std::vector<std::string> boundFaces;
        // Target bindings that end in "-1" name no face and are left out. For the others the
        // number after the last space is the face.
        for (const std::string& line : FaceTargets())
            if (line.back() != '1' || line.size() < 3 || line[line.size() - 2] != '-')
                boundFaces.push_back(line.substr(line.rfind(' ') + 1));
        std::vector<std::string> expectedFaces;
        for (int face : c.faces)
            expectedFaces.push_back(std::to_string(face));
        EXPECT_EQ(expectedFaces, boundFaces) << "mask " << c.mask << ": faces bound as targets";
        EXPECT_EQ(c.faces.empty() ? -1 : c.faces.back(), camera.GetCurrentCubeFace()) << "the last face rendered stays";
        EXPECT_EQ(before, StateOf(camera)) << "mask " << c.mask;
        // Mode 1 is set once for each face but mode 0 just once per call, even when the mask is
        // empty.
        EXPECT_EQ(int(c.faces.size()), device.CountCalls("SetUserBackfaceMode 1")) << "mask " << c.mask;
        EXPECT_EQ(1, device.CountCalls("SetUserBackfaceMode 0")) << "mask " << c.mask;
    }
}

TEST_F(CameraCubemapTest, FacesLookAlongTheirAxesFromTheCamera)
{
    Camera& camera = NewListeningCamera();
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(1, 2, 3));
    // Each face's view maps the camera's position plus its axis to (0, 0, -1).
    const Vector3f axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Vector3f> ahead;
    // View space looks down its negative z axis, so a point one unit ahead lands on (0, 0, -1).
    // For face 0 that point is (1, 2, 3) + (1, 0, 0) = (2, 2, 3). The axis is looked up by the
    // camera's current face, which must already be set when OnPreRender arrives.
    CameraMessageAction() = [&](const std::string& message) {
        if (message == "OnPreRender")
            ahead.push_back(camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(1, 2, 3) + axes[camera.GetCurrentCubeFace()]));
    };
    ASSERT_TRUE(camera.StandaloneRenderToCubemap(CubeTexture(), 63));
    ASSERT_EQ(6u, ahead.size());
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_NEAR(0.0f, ahead[face].x, 1e-5f) << face;
        EXPECT_NEAR(0.0f, ahead[face].y, 1e-5f) << face;
        EXPECT_NEAR(-1.0f, ahead[face].z, 1e-5f) << face;
    }
}

TEST_F(CameraCubemapTest, PrePassCameraRendersItsFacesForwardAndKeepsItsPath)
{
    gGraphicsCaps.hasPrePassRenderLoop = true;
    Camera& camera = NewListeningCamera();
    camera.SetRenderingPath(2);
    // Without this the test could pass on a device where the camera would have rendered forward
    // anyway.
    ASSERT_EQ(2, camera.CalculateRenderingPath());
    std::vector<int> paths;
    CameraMessageAction() = [&](const std::string& message) {
        if (message == "OnPreRender")
            paths.push_back(camera.CalculateRenderingPath());
    };
    EXPECT_TRUE(camera.StandaloneRenderToCubemap(CubeTexture(), 5));
    // Mask 5 is 1 + 4, faces 0 and 2, so two entries are expected. Path 1 holds only while the
    // faces render; the stored path is still 2.
    EXPECT_EQ((std::vector<int>{1, 1}), paths);
    EXPECT_EQ(2, camera.GetRenderingPath());
}

TEST_F(CameraCubemapTest, CubeMapFormRendersEveryMaskedFaceThroughOneTemporaryTexture)
{
    Camera& camera = NewListeningCamera();
    const CameraState before = StateOf(camera);
    for (int format : {kTexFormatARGB32, kTexFormatRGB24})
    {
        Cubemap* cubemap = CubeMap(format);
        int renders = 0;
        CameraMessageAction() = [&](const std::string& message) {
            if (message == "OnPreRender")
                ++renders;
        };
        camera.SetCurrentCubeFace(-1);
        // 0x16 is 16 + 4 + 2, so faces 1, 2 and 4 are drawn, which makes three renders.
        EXPECT_TRUE(camera.StandaloneRenderToCubemap(cubemap, 0x16)) << format;
        EXPECT_EQ(3, renders) << format;
        EXPECT_EQ(-1, camera.GetCurrentCubeFace()) << "the cube map form does not name faces";
        EXPECT_EQ(kTexColorSpaceSRGB, cubemap->GetStoredColorSpace()) << format;
        EXPECT_EQ(before, StateOf(camera)) << format;
    }
}
