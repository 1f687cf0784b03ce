/*
 * Hands out temporary render textures and takes them back, moving each between a map of taken
 * textures and a list of free ones. GetTempBuffer first resolves a request to concrete values,
 * then looks for a free texture made for the same request, and creates one when there is none.
 * ReleaseTempBuffer stamps the texture with the current collection count, and GarbageCollect
 * advances that count and destroys entries that waited too long. The global pool must be set up
 * with InitRenderBufferManager before GetRenderBufferManager is used, since that dereferences the
 * pointer.
 */
#include "Runtime/Graphics/Textures/RenderBufferManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Textures/RenderTextureCameraServices.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
RenderBufferManager* gRenderBufferManager = nullptr;
const ProfilerInformation gRenderBufferCollect("RenderTexture.GarbageCollectTemporary", kProfilerRender);
const int kHideFlagsTempBuffer = 4;

bool IsPOT(int n) { return n > 0 && (n & (n - 1)) == 0; }

RenderTexture* FindRenderTexture(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID(RenderTexture)) ? static_cast<RenderTexture*>(object) : nullptr;
}

void DestroyIfAlive(int instanceID)
{
    if (RenderTexture* texture = FindRenderTexture(instanceID))
        DestroySingleObject(texture);
}

// A request value relative to the camera's size: -n divides it by n, any
// other value takes it whole.
int CameraRelativeSize(int requested, int cameraSize)
{
    // On a camera 1920 wide, -2 gives 960 and 0 gives 1920. The 64-bit negation matters for
    // INT_MIN, which has no positive int counterpart.
    return requested < 0 ? int(int64_t(cameraSize) / -int64_t(requested)) : cameraSize;
}
} // namespace

void RenderBufferManager::InitRenderBufferManager()
{
    if (gRenderBufferManager == nullptr)
        gRenderBufferManager = new RenderBufferManager();
}

void RenderBufferManager::CleanupRenderBufferManager()
{
    delete gRenderBufferManager;
    gRenderBufferManager = nullptr;
}

RenderBufferManager& GetRenderBufferManager()
{
    return *gRenderBufferManager;
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return gRenderBufferManager;
}

// Defaults, colour space and camera size are resolved before the search, so two requests that are
// written differently but mean the same share a texture.
RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, DepthBufferFormat depthFormat,
                                                  RenderTextureFormat colorFormat, unsigned flags,
                                                  RenderTextureReadWrite readWrite, int antiAliasing)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const RenderTextureFormat defaultHDR = device != nullptr ? device->GetDefaultHDRRTFormat() : RenderTextureFormat(2);
    if (colorFormat == RenderTextureFormat(7))
        colorFormat = device != nullptr ? device->GetDefaultRTFormat() : kRTFormatARGB32;
    if (colorFormat == RenderTextureFormat(9))
        colorFormat = defaultHDR;
    const bool linearSpace = GetActiveColorSpace() == kLinearColorSpace;
    const bool wantSRGB = readWrite == kRTReadWriteSRGB || (readWrite == kRTReadWriteDefault && linearSpace);
    // The default HDR format is kept without the sRGB flag, even when the caller asks for sRGB.
    const bool sRGB = wantSRGB && colorFormat != defaultHDR;
    const TextureDimension dimension = (flags & kRBCubemap) != 0 ? kTexDimCUBE : kTexDim2D;
    const bool depthHint = (flags & kRBDepthSurfaceHint) != 0;
    const bool fromScript = (flags & kRBCreatedFromScript) != 0;

    // One size that is not positive makes both relative to the camera: 512 by 0 gives the full
    // camera width, not 512.
    if (width <= 0 || height <= 0)
    {
        if ((flags & kRBCubemap) != 0)
            return nullptr;
        IRenderTextureCameraServices* services = GetRenderTextureCameraServices();
        Rectf cameraRect;
        if (services == nullptr || !services->GetCurrentCameraRect(cameraRect))
            return nullptr;
        int viewport[4];
        RectfToViewport(cameraRect, viewport);
        width = CameraRelativeSize(width, viewport[2]);
        height = CameraRelativeSize(height, viewport[3]);
    }
    if ((flags & kRBCubemap) != 0 && (!IsPOT(width) || width != height))
        return nullptr;
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;

    // What SetSRGBReadWrite keeps of the flag: sRGB only in linear space.
    const bool storedSRGB = sRGB && linearSpace;
    const Request request{width, height, depthFormat, colorFormat, dimension, storedSRGB, antiAliasing, depthHint};
    for (auto it = m_FreeTextures.begin(); it != m_FreeTextures.end(); ++it)
    {
        // Create changes only the size and the depth format; the rest must
        // still be as asked.
        RenderTexture* texture = FindRenderTexture(it->instanceID);
        // An entry whose texture was destroyed is passed over here and stays in the list until
        // GarbageCollect or Cleanup drops it.
        if (texture == nullptr || !(it->request == request) || texture->GetColorFormat() != colorFormat ||
            texture->GetDimension() != dimension || texture->GetSRGBReadWrite() != storedSRGB ||
            texture->GetAntiAliasing() != antiAliasing || texture->GetDepthSurfaceHint() != depthHint)
            continue;
        // The ID is read from the entry before the erase, which invalidates the iterator; the loop
        // is left by the return below.
        m_TakenTextures.emplace(it->instanceID, request);
        m_FreeTextures.erase(it);
        TextureSettings& settings = texture->GetSettings();
        // The previous user may have changed the filtering or wrapping, so a reused texture gets
        // its sampling state set afresh.
        settings.Reset();
        settings.m_WrapMode = kTexWrapClamp;
        settings.m_Aniso = 0;
        texture->ApplySettings();
        texture->SetCreatedFromScript(fromScript);
        if (fromScript)
            texture->DiscardContents();
        return texture;
    }

    ++m_TempBufferCounter;
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(kHideFlagsTempBuffer);
    texture->SetName(Format("TempBuffer %d", m_TempBufferCounter).c_str());
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(sRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetDepthSurfaceHint(depthHint);
    // Waking comes after the setters because it corrects sizes and sample count and links the
    // texture into the global list. The surfaces are not created here but when they are first
    // needed.
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_TakenTextures.emplace(texture->GetInstanceID(), request);
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    auto taken = m_TakenTextures.find(texture->GetInstanceID());
    if (taken == m_TakenTextures.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", texture->GetInstanceID());
        return;
    }
    // The entry is copied before the erase frees the request it reads. Appending at the back keeps
    // the list ordered by release.
    m_FreeTextures.push_back(FreeEntry{m_CurrentFrame, texture->GetInstanceID(), taken->second});
    m_TakenTextures.erase(taken);
}

// With maxAge 15, a texture released at count 10 survives the call that reaches 25 and is
// destroyed by the one that reaches 26. The unsigned subtraction holds across the wrap: released
// at 4294967295 and checked at count 1 gives age 2.
void RenderBufferManager::GarbageCollect(int maxAge)
{
    ++m_CurrentFrame;
    for (auto it = m_FreeTextures.begin(); it != m_FreeTextures.end();)
    {
        const uint32_t age = m_CurrentFrame - it->releasedAt;
        if (int64_t(age) <= int64_t(maxAge))
        {
            ++it;
            continue;
        }
        ProfilerScope sample(gRenderBufferCollect);
        const int instanceID = it->instanceID;
        // The record goes before the texture, so the list does not name an object that is being
        // destroyed.
        it = m_FreeTextures.erase(it);
        DestroyIfAlive(instanceID);
    }
}

// Both containers are moved into locals first, so the pool is already empty while the textures are
// destroyed. The explicit clear is there because a moved-from container has no guaranteed
// contents.
void RenderBufferManager::Cleanup()
{
    const std::map<int, Request> taken = std::move(m_TakenTextures);
    m_TakenTextures.clear();
    for (const auto& entry : taken)
        DestroyIfAlive(entry.first);
    const std::list<FreeEntry> free = std::move(m_FreeTextures);
    m_FreeTextures.clear();
    for (const FreeEntry& entry : free)
        DestroyIfAlive(entry.instanceID);
}
