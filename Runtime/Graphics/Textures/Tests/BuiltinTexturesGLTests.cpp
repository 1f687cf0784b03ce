// The built-in textures made on the OpenGL device on EGL and read back from
// GL: the attenuation ramp, the halo, the random-rotation tile and the dither
// mask byte-exact; the device's built-in texture names; generation once; the
// names bound again when the device is recreated.

#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Library/TextureInterface.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Tests/TextureGLTestSupport.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Graphics/Textures/TextureDeviceHooks.h"

#include <cmath>
#include <cstdarg>
#include <vector>

namespace
{
class BuiltinTexturesGL : public TextureGLTest
{
protected:
    void TearDown() override
    {
        // The built-in textures are released before the base fixture is torn down, while what it
        // set up is still there for the deletion.
        builtintex::ReleaseBuiltinTextures();
        TextureGLTest::TearDown();
    }
    // Reads level 0 of the texture's native GL object. The count is in elements of T, not pixels,
    // and must cover the whole level, because glGetTexImage writes without knowing the buffer's
    // size. A 16 x 16 RGBA byte image needs 16 * 16 * 4. The 0xCD fill makes elements that GL did
    // not write stand out from black.
    template<class T>
    static std::vector<T> Read(GLenum target, const Tovix::Texture& texture, GLenum format, GLenum type, size_t count)
    {
        glBindTexture(target, GLuint(TextureIdMap::QueryNativeTexture(texture.GetTextureID())));
        std::vector<T> out(count, T(0xCD));
        // GL pads rows to 4 bytes by default; 1 gives tightly packed rows, as the index arithmetic
        // of the tests expects.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(target, 0, format, type, out.data());
        return out;
    }
    static const Tessaline::TexEnv& BuiltinEnv(const char* name)
    {
        int index = -1;
        // An EXPECT, because ASSERT macros return without a value and cannot be used in a function
        // that returns a reference.
        EXPECT_TRUE(IsTexEnvBuiltinParam(name, &index)) << name;
        return GetGfxDevice().GetBuiltinParamValues().GetTexEnvParam(index);
    }
    static size_t TextureObjectCount()
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(ClassID(Texture), &objects, false);
        return objects.size();
    }
};

// The tile's generator and pixel rule, written out again.
std::vector<uint8_t> ExpectedRandomRotation()
{
    // The four words are the state of an xorshift generator. With x = 0 the first t is 0, so the
    // first pixel depends on w alone; the second step has x = 1 and t = 1 ^ 2048 = 2049. The order
    // of the assignments matters, as each word takes its neighbour's old value.
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
    // Clamps to 0..1 and rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
    auto toByte = [](float v) { return uint8_t(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f + 0.5f); };
    std::vector<uint8_t> out;
    for (int i = 0; i < 256; ++i)
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        // The low 23 bits times 2^-23 give a fraction below 1, which is then scaled to a full turn
        // in radians.
        const float angle = float(w & 0x7FFFFF) * 1.1920929e-7f * 6.2831855f;
        const uint8_t c = toByte(std::cos(angle) * 0.5f + 0.5f);
        // The four channels are the rotation matrix cos, -sin, sin, cos, moved from -1..1 to 0..1.
        // An angle of 0 would give 255, 128, 128, 255.
        out.insert(out.end(), {c, toByte(-std::sin(angle) * 0.5f + 0.5f), toByte(std::sin(angle) * 0.5f + 0.5f), c});
    }
    return out;
}
} // namespace

TEST_F(BuiltinTexturesGL, ReadBackByteExact)
{
    // Set before the generation, which makes the dither mask only with volume texture support.
    gGraphicsCaps.has3DTexture = true;
    builtintex::GenerateBuiltinTextures();

    Texture2D* attenuation = builtintex::GetAttenuationTexture();
    ASSERT_NE(nullptr, attenuation);
    if (gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha16])
    {
        EXPECT_EQ(kTexFormatAlpha16, attenuation->GetTextureFormat());
        const std::vector<uint16_t> ramp = Read<uint16_t>(GL_TEXTURE_2D, *attenuation, GL_ALPHA, GL_UNSIGNED_SHORT, 1024);
        EXPECT_EQ(65535, ramp[0]);
        // Halfway along, 65535 / (1 + 25 * 0.5) = 4854.4, so the stored value is 4854. In 8 bits
        // the same point is 255 / 13.5 = 18.9, stored as 19.
        EXPECT_EQ(4854, ramp[512]);
        // The curve alone would still give about 2523 here; the fade brings it down to 7.
        EXPECT_EQ(7, ramp[1023]);
        // 655 still follows 1 / (1 + 25 d); the fade starts at 656.
        EXPECT_EQ(uint16_t(65535.0f / (25.0f * 655.0f / 1024.0f + 1.0f) + 0.5f), ramp[655]);
        EXPECT_LT(ramp[656], uint16_t(65535.0f / (25.0f * 656.0f / 1024.0f + 1.0f) + 0.5f));
    }
    else
    {
        const std::vector<uint8_t> ramp = Read<uint8_t>(GL_TEXTURE_2D, *attenuation, GL_ALPHA, GL_UNSIGNED_BYTE, 1024);
        EXPECT_EQ(255, ramp[0]);
        EXPECT_EQ(19, ramp[512]);
        EXPECT_EQ(0, ramp[1023]);
    }

    Texture2D* halo = builtintex::GetHaloTexture();
    ASSERT_NE(nullptr, halo);
    const std::vector<uint8_t> spot = Read<uint8_t>(GL_TEXTURE_2D, *halo, GL_ALPHA, GL_UNSIGNED_BYTE, 64 * 64);
    EXPECT_EQ(255, spot[32 * 64 + 32]);
    for (int corner : {0, 63, 63 * 64, 63 * 64 + 63})
        EXPECT_EQ(0, spot[size_t(corner)]) << corner;

    Texture2D* rotation = builtintex::GetRandomRotationTexture();
    ASSERT_NE(nullptr, rotation);
    EXPECT_EQ(ExpectedRandomRotation(), Read<uint8_t>(GL_TEXTURE_2D, *rotation, GL_RGBA, GL_UNSIGNED_BYTE, 16 * 16 * 4));

    Texture3D* dither = builtintex::GetDitherMaskTexture();
    ASSERT_NE(nullptr, dither);
    EXPECT_EQ(0, dither->GetSettings().m_FilterMode);
    const std::vector<uint8_t> mask = Read<uint8_t>(GL_TEXTURE_3D, *dither, GL_ALPHA, GL_UNSIGNED_BYTE, 4 * 4 * 16);
    // The mask has 16 slices of 4 x 4 texels, addressed as slice * 16 + j. The first slice is
    // fully off, the last fully on, and slices z and 15 - z are complements, so checking z from 0
    // to 7 covers all pairs.
    for (int j = 0; j < 16; ++j)
    {
        EXPECT_EQ(0, mask[size_t(j)]) << j;
        EXPECT_EQ(255, mask[size_t(15 * 16 + j)]) << j;
        for (int z = 0; z < 8; ++z)
            EXPECT_EQ(255 - mask[size_t(z * 16 + j)], mask[size_t((15 - z) * 16 + j)]) << z << " " << j;
    }
    EXPECT_EQ(255, mask[size_t(8 * 16 + 1)]); // mask value 9 turns on at slice 8
    EXPECT_EQ(0, mask[size_t(7 * 16 + 1)]);

    Texture2D* black = builtintex::GetBlackTexture();
    ASSERT_NE(nullptr, black);
    // The 64 bytes are 16 RGBA texels, and alpha is expected to be 0 as well.
    EXPECT_EQ(std::vector<uint8_t>(64, 0), Read<uint8_t>(GL_TEXTURE_2D, *black, GL_RGBA, GL_UNSIGNED_BYTE, 64));
    EXPECT_EQ(13, black->GetHideFlags());
    EXPECT_EQ(black->GetTextureID().m_ID, builtintex::GetBlackTextureID().m_ID);
}

TEST_F(BuiltinTexturesGL, BuiltinNamesAndDefaultsAreBound)
{
    gGraphicsCaps.has3DTexture = true;
    builtintex::GenerateBuiltinTextures();
    EXPECT_EQ(builtintex::GetWhiteTexture(), BuiltinEnv("white").GetTexture());
    for (const char* name : {"black", "lightmap", "tovix_Lightmap", "tovix_LightmapInd", "tovix_LightmapThird"})
        EXPECT_EQ(builtintex::GetBlackTexture(), BuiltinEnv(name).GetTexture()) << name;
    EXPECT_EQ(BuiltinEnv("gray").GetTexture(), BuiltinEnv("grey").GetTexture());
    EXPECT_EQ(BuiltinEnv("grayscaleRamp").GetTexture(), BuiltinEnv("greyscaleRamp").GetTexture());
    // The comparison above would also hold for two null textures, so one of them is checked on its
    // own.
    EXPECT_NE(nullptr, BuiltinEnv("grayscaleRamp").GetTexture());
    EXPECT_EQ(builtintex::GetDitherMaskTexture(), BuiltinEnv("_DitherMaskLOD").GetTexture());
    EXPECT_EQ(builtintex::GetRandomRotationTexture(), BuiltinEnv("tovix_RandomRotation16").GetTexture());

    const TextureID default2D = builtintex::GetDefault2DTexture()->GetTextureID();
    EXPECT_EQ(default2D.m_ID, builtintex::GetDefaultTexture(kTexDim2D).m_ID);
    EXPECT_EQ(default2D.m_ID, builtintex::GetDefaultTexture(kTexDimAny).m_ID);
    EXPECT_EQ(builtintex::GetDefault3DTexture()->GetTextureID().m_ID, builtintex::GetDefaultTexture(kTexDim3D).m_ID);
    EXPECT_EQ(builtintex::GetDefaultCubeTexture()->GetTextureID().m_ID, builtintex::GetDefaultTexture(kTexDimCUBE).m_ID);
    EXPECT_EQ(0u, builtintex::GetDefaultTexture(kTexDimNone).m_ID);

    // A second generation makes nothing new.
    const size_t count = TextureObjectCount();
    // Both checks are needed: the count shows that no texture was added, the pointer that the
    // white one was not replaced by another.
    Texture2D* white = builtintex::GetWhiteTexture();
    builtintex::GenerateBuiltinTextures();
    EXPECT_EQ(count, TextureObjectCount());
    EXPECT_EQ(white, builtintex::GetWhiteTexture());
}

TEST_F(BuiltinTexturesGL, WithoutVolumeTexturesThereIsNoDitherMaskNorDefaultVolume)
{
    // Turning the capability off must remove only the volume textures: their getters return null,
    // the 3D default has ID 0 and the mask's name has no texture, while the default cube is still
    // made.
    gGraphicsCaps.has3DTexture = false;
    builtintex::GenerateBuiltinTextures();
    EXPECT_EQ(nullptr, builtintex::GetDitherMaskTexture());
    EXPECT_EQ(nullptr, builtintex::GetDefault3DTexture());
    EXPECT_EQ(0u, builtintex::GetDefaultTexture(kTexDim3D).m_ID);
    EXPECT_EQ(nullptr, BuiltinEnv("_DitherMaskLOD").GetTexture());
    EXPECT_NE(nullptr, builtintex::GetDefaultCubeTexture());
}

namespace
{
bool QuietLog(LogType, const char*, va_list)
{
    return false;
}
} // namespace

// The real start-up path: the device made by the player's set-up, the
// texture hooks installed, then the device torn down and made again.
TEST(BuiltinTexturesRecreate, NamesAreBoundAgainOnTheNewDevice)
{
    REQUIRE_GL_MASTER_CONTEXT();
    StartTextureClassesForTests();
    // This test has no fixture, so it keeps its own copy of the global capabilities and puts it
    // back at the end for the tests that follow.
    const GraphicsCaps savedCaps = gGraphicsCaps;
    SetLogEntryHandler(QuietLog);
    ASSERT_TRUE(InitializeGfxDevice());
    // The hooks have to be in place before RecreateGfxDevice, since the names are expected to be
    // bound again without another call from the test.
    InstallTextureDeviceHooks();
    builtintex::GenerateBuiltinTextures();
    Texture2D* white = builtintex::GetWhiteTexture();
    ASSERT_NE(nullptr, white);

    EXPECT_TRUE(RecreateGfxDevice());
    SetLogEntryHandler(nullptr);
    int index = -1;
    ASSERT_TRUE(IsTexEnvBuiltinParam("white", &index));
    // The device is fetched again after the recreation, so this looks at the new device's
    // parameters, while the texture object must be the same one as before.
    EXPECT_EQ(white, GetGfxDevice().GetBuiltinParamValues().GetTexEnvParam(index).GetTexture());
    EXPECT_TRUE(white->IsUploaded());
    // The player's device may run on a render thread: take the context.
    GetGfxDevice().AcquireThreadOwnership();
    glBindTexture(GL_TEXTURE_2D, GLuint(TextureIdMap::QueryNativeTexture(white->GetTextureID())));
    // Starts at zero while the texture is expected to be all 255, so a read that writes nothing
    // fails the comparison.
    std::vector<uint8_t> pixels(64, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    GetGfxDevice().ReleaseThreadOwnership();
    EXPECT_EQ(std::vector<uint8_t>(64, 255), pixels);

    // The textures are released while the device still exists; the hooks are then removed before
    // the device is destroyed.
    builtintex::ReleaseBuiltinTextures();
    SetGfxDeviceRecreateHooks(nullptr);
    DestroyGfxDevice();
    gGraphicsCaps = savedCaps;
}
