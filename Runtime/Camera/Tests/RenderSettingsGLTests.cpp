// The render settings across the graphics device's life on EGL: their class
// post-initialisation makes the built-in textures, and a device made again
// awakes them, so the new device has the level's fog and the shaders the
// attenuation texture again.

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/TextureDeviceHooks.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>

namespace
{
bool QuietLog(LogType, const char*, va_list)
{
    return false;
}

::Texture* GlobalTexture(const char* name)
{
    Tessaline::FastPropertyName property;
    property.Init(name);
    // Gives null both when the global property sheet doesn't exist and when it has no entry for
    // the name, so a missing texture fails a comparison instead of crashing the test.
    const Tessaline::TexEnv* env = Tessaline::g_GlobalProperties ? Tessaline::g_GlobalProperties->GetTexEnv(property) : nullptr;
    return env != nullptr ? env->GetTexture() : nullptr;
}

// Asks GetGfxDevice anew at each call, so after a rebuild it reads the new device's vectors.
Vector4f FogStart()
{
    int index = -1;
    IsVectorBuiltinParam("tovix_FogStart", &index);
    return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(index);
}
} // namespace

// Walks through a whole device life: initialise, apply the settings, recreate, check, destroy.
// Nothing touches the settings between the recreation and the checks, so the fog and textures
// found there were applied by the recreation itself.
TEST(RenderSettingsGL, ARebuiltDeviceGetsTheLevelsFogAndTexturesAgain)
{
    REQUIRE_GL_MASTER_CONTEXT();
    StartSceneForTests();
    // The capabilities are global, so they are copied before the device is initialised and put
    // back last.
    const GraphicsCaps savedCaps = gGraphicsCaps;
    SetLogEntryHandler(QuietLog);
    ASSERT_TRUE(InitializeGfxDevice());
    Tessaline::InitTessaline();
    InstallTextureDeviceHooks();
    // Textures left by earlier code would hide a post-initialisation that makes none, so they are
    // released first.
    builtintex::ReleaseBuiltinTextures();
    RenderSettings::PostInitializeClass();
    Texture2D* attenuation = builtintex::GetAttenuationTexture();
    ASSERT_NE(nullptr, attenuation) << "made by the post-initialisation";

    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings), 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    settings->SetUseFog(true);
    settings->SetFogMode(1);
    settings->SetLinearFogStart(7);
    Object* saved = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    // The settings are installed as the context's manager, and the test passes them to nothing
    // else that the recreation could find them by.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(attenuation, GlobalTexture("_LightTextureB0"));

    EXPECT_TRUE(RecreateGfxDevice());
    // A linear start of 7 fills all four components of the vector, hence (7, 7, 7, 7).
    EXPECT_EQ(Vector4f(7, 7, 7, 7), FogStart()) << "the new device's vectors start afresh";
    // The pointer is the one from before: the texture object outlives the old device and is bound
    // again, not replaced.
    EXPECT_EQ(attenuation, GlobalTexture("_LightTextureB0"));
    EXPECT_EQ(builtintex::GetHaloTexture(), GlobalTexture("_HaloFalloff"));

    // The old manager goes back before the settings are destroyed, so the context doesn't point at
    // a dead object.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, saved);
    DestroySingleObject(settings);
    builtintex::ReleaseBuiltinTextures();
    SetGfxDeviceRecreateHooks(nullptr);
    DestroyGfxDevice();
    SetLogEntryHandler(nullptr);
    gGraphicsCaps = savedCaps;
}
