// The shader values a light's shadow receivers read.
#include "Runtime/Camera/ShadowReceiverParams.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/LightTestSupport.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

namespace
{
// Resolves the shader name to its slot and reads what the device was given, so the checks see the
// values as set, not as computed.
Vector4f BuiltinVector(const GfxDevice& device, const char* name)
{
    int index = -1;
    EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
    return device.GetBuiltinParamValues().GetVectorParam(index);
}
} // namespace

TEST(ShadowReceiverParams, MatrixFadeRangeAndOffsetsForAPointLight)
{
    ScopedQualitySettings quality;
    quality.Level().shadowProjection = 0;
    quality.Level().shadowDistance = 50.0f;
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    ScopedWindowRect window(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    Camera& camera = NewCamera();
    camera.SetFar(100.0f);
    Light& light = NewLight(kLightPoint, Vector3f(1.0f, 2.0f, 3.0f), 10.0f);
    light.GetWritableShadowSettings().m_Strength = 0.75f;
    RenderTexture* map = static_cast<RenderTexture*>(
        Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    map->Reset();
    // Width and height differ so that swapped axes would show in the offsets.
    map->SetWidth(512);
    map->SetHeight(256);
    Matrix4x4f shadowMatrix = Matrix4x4f::identity;
    // A marker off the diagonal: finding 7 at (0, 3) later shows that the matrix arrived and was
    // not transposed.
    shadowMatrix.Get(0, 3) = 7.0f;

    // Both passes use the same camera, light and map, so the second also shows that earlier values
    // are overwritten.
    for (bool dual : {false, true})
    {
        SCOPED_TRACE(dual ? "dual lightmaps" : "single lightmaps");
        SetLightShadowProps(camera, light, map, shadowMatrix, dual);
        int index = -1;
        ASSERT_TRUE(IsMatrixBuiltinParam("_World2Shadow", &index));
        EXPECT_FLOAT_EQ(7.0f, device.GetBuiltinParamValues().GetMatrixParam(index).Get(0, 3));
        // The position is followed by one over the light's range: 1 / 10 = 0.1.
        EXPECT_EQ(Vector4f(1.0f, 2.0f, 3.0f, 0.1f), BuiltinVector(device, "_LightPositionRange"));
        const Vector4f fade = BuiltinVector(device, "tovix_LightmapFade");
        // One minus the strength: 1 - 0.75 = 0.25.
        EXPECT_FLOAT_EQ(0.25f, fade.x);
        EXPECT_FLOAT_EQ(0.1f, fade.z);
        const Vector4f data = BuiltinVector(device, "_LightShadowData");
        EXPECT_FLOAT_EQ(fade.x, data.x);
        // With dual lightmaps the z and w of _LightShadowData are zeroed, while x keeps the
        // strength term and tovix_LightmapFade keeps its values.
        EXPECT_FLOAT_EQ(dual ? 0.0f : fade.z, data.z);
        EXPECT_FLOAT_EQ(dual ? 0.0f : fade.w, data.w);
        // Half a texel on each axis, 0.5 / 512 and 0.5 / 256, with opposite signs; the second
        // offset is the first one mirrored.
        EXPECT_EQ(Vector4f(0.5f / 512.0f, -0.5f / 256.0f, 0.0f, 0.0f), BuiltinVector(device, "_ShadowOffsets1"));
        EXPECT_EQ(Vector4f(-0.5f / 512.0f, 0.5f / 256.0f, 0.0f, 0.0f), BuiltinVector(device, "_ShadowOffsets2"));
    }

    DestroySingleObject(map);
    DestroyHierarchy(light.GetGameObject());
    DestroyHierarchy(camera.GetGameObject());
    // Cleared last, after the objects are gone, because device is a local that ends with this
    // test.
    SetGfxDevice(nullptr);
}
