#include "Runtime/Misc/RenderBufferManagerHooks.h"

#include "External/tessaline/Runtime/ShaderPass.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"

namespace
{
void CleanupTempRenderTextures()
{
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->Cleanup();
}

void CleanupRenderBuffers()
{
    RenderBufferManager::CleanupRenderBufferManager();
    // Every render texture is destroyed by now; the list must not outlive
    // the engine into static destruction.
    RenderTexture::CleanupRenderTextureList();
}
} // namespace

void InstallRenderBufferManagerHooks()
{
    PlayerSubsystemHooks& hooks = GetPlayerSubsystemHooks();
    hooks.createRenderBufferManager = &RenderBufferManager::InitRenderBufferManager;
    hooks.cleanupTempRenderTextures = &CleanupTempRenderTextures;
    hooks.cleanupRenderBufferManager = &CleanupRenderBuffers;
    // The pool was emptied: the passes must not give their grab textures back.
    hooks.didClearAllTempRenderTextures = &Tessaline::Pass::DidClearAllTempRenderTextures;
}

void GarbageCollectTempRenderTextures(int maxAge)
{
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->GarbageCollect(maxAge);
}
