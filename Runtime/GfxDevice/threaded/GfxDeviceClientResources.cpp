// Texture uploads through the stream, and the operations whose objects the
// stream does not carry yet (vertex buffers, render surfaces, read-backs,
// timer queries, skinning and batching): for those the main thread takes the
// real device for the call, so they run in order with the stream.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxCommands.h"

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height,
                                      int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, TextureUsageMode usageMode,
                                      TextureColorSpace colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, skipMipLevels,
                                             usageMode, colorSpace);
    m_CurrentDisplayList->recordFailed = true;
    WriteCommand(kGfxCmd_UploadTexture2D);
    Write(GfxCmdUploadTexture2D{texture, dimension, srcSize, width, height, format, mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace});
    WriteBufferData(srcData, srcSize);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height,
                                             int format, TextureColorSpace colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height, format, colorSpace);
    m_CurrentDisplayList->recordFailed = true;
    WriteCommand(kGfxCmd_UploadTextureSubData2D);
    Write(GfxCmdUploadTextureSubData2D{texture, srcSize, mipLevel, x, y, width, height, format, colorSpace});
    WriteBufferData(srcData, srcSize);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size, int format,
                                        int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTextureCube(texture, srcData, srcSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
    m_CurrentDisplayList->recordFailed = true;
    WriteCommand(kGfxCmd_UploadTextureCube);
    Write(GfxCmdUploadTextureCube{texture, srcSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace});
    WriteBufferData(srcData, srcSize);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth,
                                      int format, int mipCount, uint32_t uploadFlags)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTexture3D(texture, srcData, srcSize, width, height, depth, format, mipCount, uploadFlags);
    m_CurrentDisplayList->recordFailed = true;
    WriteCommand(kGfxCmd_UploadTexture3D);
    Write(GfxCmdUploadTexture3D{texture, srcSize, width, height, depth, format, mipCount, uploadFlags});
    WriteBufferData(srcData, srcSize);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (!m_Serialize)
        return m_RealDevice->DeleteTexture(texture);
    WriteCommand(kGfxCmd_DeleteTexture);
    Write(texture);
    SubmitCommands();
}

GfxSparseTileSize GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, TextureColorSpace colorSpace)
{
    OwnedCall owned(*this);
    return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize, int srcPitch)
{
    OwnedCall owned(*this);
    m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, srcData, srcSize, srcPitch);
}

void GfxDeviceClient::DestroyGpuProgram(const GpuProgram* program)
{
    // A sub-program destroyed by the render thread (10039) lands here there.
    if (IsRealGfxDeviceThreadOwner())
        return m_RealDevice->DestroyGpuProgram(program);
    OwnedCall owned(*this);
    m_RealDevice->DestroyGpuProgram(program);
}

VBO* GfxDeviceClient::CreateVBO()
{
    OwnedCall owned(*this);
    return m_RealDevice->CreateVBO();
}

void GfxDeviceClient::DeleteVBO(VBO* vbo)
{
    OwnedCall owned(*this);
    m_RealDevice->DeleteVBO(vbo);
}

DynamicVBO& GfxDeviceClient::GetDynamicVBO()
{
    return m_RealDevice->GetDynamicVBO();
}

void GfxDeviceClient::BeginSkinning(int maxSkinCount)
{
    OwnedCall owned(*this);
    m_RealDevice->BeginSkinning(maxSkinCount);
}

bool GfxDeviceClient::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    OwnedCall owned(*this);
    return m_RealDevice->SkinMesh(skin, vbo);
}

void GfxDeviceClient::EndSkinning()
{
    OwnedCall owned(*this);
    m_RealDevice->EndSkinning();
}

void GfxDeviceClient::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    OwnedCall owned(*this);
    m_RealDevice->BeginStaticBatching(channels, topology);
}

void GfxDeviceClient::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount)
{
    OwnedCall owned(*this);
    m_RealDevice->StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
}

void GfxDeviceClient::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int sourceChannels)
{
    OwnedCall owned(*this);
    m_RealDevice->EndStaticBatching(vbo, matrix, transformType, sourceChannels);
}

bool GfxDeviceClient::BeginDynamicBatching(const ChannelAssigns& shaderChannels, uint32_t channelsInVBO, size_t maxVertices, size_t maxIndices,
                                           GfxPrimitiveType topology)
{
    OwnedCall owned(*this);
    return m_RealDevice->BeginDynamicBatching(shaderChannels, channelsInVBO, maxVertices, maxIndices, topology);
}

uint32_t GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                           const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount)
{
    OwnedCall owned(*this);
    return m_RealDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte, indexCount);
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    OwnedCall owned(*this);
    m_RealDevice->EndDynamicBatching(transformType);
}

uint32_t GfxDeviceClient::DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                                             const uint16_t* indices, uint32_t indexCount, const ColorRGBA32& color)
{
    OwnedCall owned(*this);
    return m_RealDevice->DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
}

void GfxDeviceClient::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    OwnedCall owned(*this);
    m_RealDevice->AddBatchingStats(batchedTris, batchedVerts, batchedCalls);
}

GPUSkinningInfo* GfxDeviceClient::CreateGPUSkinningInfo()
{
    return m_RealDevice->CreateGPUSkinningInfo();
}

void GfxDeviceClient::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    OwnedCall owned(*this);
    m_RealDevice->DeleteGPUSkinningInfo(info);
}

void GfxDeviceClient::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    OwnedCall owned(*this);
    m_RealDevice->SkinOnGPU(info, lastThisFrame);
}

void GfxDeviceClient::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty)
{
    OwnedCall owned(*this);
    m_RealDevice->UpdateSkinSourceData(info, vertData, skinData, dirty);
}

void GfxDeviceClient::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    OwnedCall owned(*this);
    m_RealDevice->UpdateSkinBonePoses(info, boneCount, poses);
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                              TextureDimension dim, RenderTextureFormat format, uint32_t createFlags)
{
    m_CurrentDisplayList->recordFailed |= m_RecordDepth > 0;
    OwnedCall owned(*this);
    return m_RealDevice->CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format, createFlags);
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                              TextureDimension dim, DepthBufferFormat depthFormat, uint32_t createFlags)
{
    m_CurrentDisplayList->recordFailed |= m_RecordDepth > 0;
    OwnedCall owned(*this);
    return m_RealDevice->CreateRenderDepthSurface(textureID, width, height, samples, dim, depthFormat, createFlags);
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    OwnedCall owned(*this);
    m_RealDevice->DestroyRenderSurface(rs);
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face)
{
    SetRenderTargets(count, colorHandles, depthHandle, mipLevel, face, 0);
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face,
                                       uint32_t flags)
{
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveRenderColorSurfaces[i] = i < count ? colorHandles[i] : RenderSurfaceHandle();
    m_ActiveRenderDepthSurface = depthHandle;
    OwnedCall owned(*this);
    m_RealDevice->SetRenderTargets(count, colorHandles, depthHandle, mipLevel, face, flags);
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    OwnedCall owned(*this);
    m_RealDevice->ResolveColorSurface(srcHandle, dstHandle);
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& rs)
{
    OwnedCall owned(*this);
    m_RealDevice->DiscardContents(rs);
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle)
{
    OwnedCall owned(*this);
    m_RealDevice->ResolveDepthIntoTexture(colorHandle, depthHandle);
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveRenderColorSurfaces[index] : RenderSurfaceHandle();
}

bool GfxDeviceClient::IsRenderTargetConfigValid(uint32_t width, uint32_t height, RenderTextureFormat colorFormat, DepthBufferFormat depthFormat)
{
    return m_RealDevice->IsRenderTargetConfigValid(width, height, colorFormat, depthFormat);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags)
{
    OwnedCall owned(*this);
    m_RealDevice->SetSurfaceFlags(surf, flags, keepFlags);
}

intptr_t GfxDeviceClient::CreateExternalTextureFromNative(intptr_t nativeTex)
{
    OwnedCall owned(*this);
    return m_RealDevice->CreateExternalTextureFromNative(nativeTex);
}

void GfxDeviceClient::UpdateExternalTextureFromNative(TextureID tex, intptr_t nativeTex)
{
    OwnedCall owned(*this);
    m_RealDevice->UpdateExternalTextureFromNative(tex, nativeTex);
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    OwnedCall owned(*this);
    return m_RealDevice->GetNativeGfxDevice();
}

intptr_t GfxDeviceClient::GetNativeTexturePointer(TextureID id)
{
    OwnedCall owned(*this);
    return m_RealDevice->GetNativeTexturePointer(id);
}

intptr_t GfxDeviceClient::GetNativeTextureID(TextureID id)
{
    OwnedCall owned(*this);
    return m_RealDevice->GetNativeTextureID(id);
}

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    OwnedCall owned(*this);
    return m_RealDevice->CaptureScreenshot(left, bottom, width, height, rgba32);
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    OwnedCall owned(*this);
    return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height)
{
    OwnedCall owned(*this);
    m_RealDevice->GrabIntoRenderTexture(rs, rd, x, y, width, height);
}

bool GfxDeviceClient::IsPositionRequiredForTexGen(int texStageIndex) const
{
    return m_RealDevice->IsPositionRequiredForTexGen(texStageIndex);
}

bool GfxDeviceClient::IsNormalRequiredForTexGen(int texStageIndex) const
{
    return m_RealDevice->IsNormalRequiredForTexGen(texStageIndex);
}

bool GfxDeviceClient::IsPositionRequiredForTexGen() const
{
    return m_RealDevice->IsPositionRequiredForTexGen();
}

bool GfxDeviceClient::IsNormalRequiredForTexGen() const
{
    return m_RealDevice->IsNormalRequiredForTexGen();
}

void GfxDeviceClient::ProfileControl(GfxProfileControl control, unsigned param)
{
    OwnedCall owned(*this);
    m_RealDevice->ProfileControl(control, param);
}

GfxTimerQuery* GfxDeviceClient::CreateTimerQuery()
{
    OwnedCall owned(*this);
    return m_RealDevice->CreateTimerQuery();
}

void GfxDeviceClient::DeleteTimerQuery(GfxTimerQuery* query)
{
    if (query == nullptr)
        return;
    OwnedCall owned(*this);
    m_RealDevice->DeleteTimerQuery(query);
}

void GfxDeviceClient::BeginTimerQueries()
{
    OwnedCall owned(*this);
    m_RealDevice->BeginTimerQueries();
}

void GfxDeviceClient::EndTimerQueries()
{
    OwnedCall owned(*this);
    m_RealDevice->EndTimerQueries();
}
