// Texture uploads, sparse textures, GPU programs, read-backs, timer queries
// and native access of the client device.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxResourceCommandItems.h"
#include "Runtime/GfxDevice/threaded/ThreadedTimerQuery.h"

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height,
                                      int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, TextureUsageMode usageMode,
                                      TextureColorSpace colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, skipMipLevels,
                                             usageMode, colorSpace);
    // An upload changes the texture once and is not something to replay, so a display list being
    // recorded is marked as failed. The flag is set without asking whether a list is open, hence
    // m_CurrentDisplayList must point at a context whenever m_Serialize is set.
    m_CurrentDisplayList->recordFailed = true;
    WriteCommand(kGfxCmd_UploadTexture2D);
    Write(GfxCmdUploadTexture2D{texture, dimension, srcSize, width, height, format, mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace});
    // The pixels follow the header, and srcSize in that header tells the reader how many bytes to
    // take. Both must therefore be given the same size.
    WriteBufferData(srcData, srcSize);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height,
                                             int format, TextureColorSpace colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height, format, colorSpace);
    // As with a full upload, the partial one fails the recording but is still written to the
    // stream.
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
    // One block holds the data of the whole cube; faceDataSize travels in the header so that the
    // reader can find the faces within it.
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
    // The deletion keeps its place behind the commands already queued that use this texture, and
    // it is submitted at once instead of waiting for a later submit.
    WriteCommand(kGfxCmd_DeleteTexture);
    Write(texture);
    SubmitCommands();
}

GfxSparseTileSize GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, TextureColorSpace colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
    FailRecording();
    // The command carries the address of this local, so the function must not return before the
    // render thread has written to it; SubmitAndWait ensures that. One by one is what the caller
    // gets if the command leaves the result alone.
    GfxSparseTileSize result = {1, 1};
    WriteCommand(kGfxCmd_CreateSparseTexture);
    Write(GfxCmdCreateSparseTexture{texture, width, height, uint32_t(format), mipCount, int32_t(colorSpace), &result});
    SubmitAndWait();
    return result;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize, int srcPitch)
{
    if (!m_Serialize)
        return m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, srcData, srcSize, srcPitch);
    FailRecording();
    // Null data or a size of zero or less is sent as size 0 with no data behind it. For example,
    // null with srcSize 65536 gives a header with 0, and the reader must then expect no block.
    const int size = srcData != nullptr && srcSize > 0 ? srcSize : 0;
    WriteCommand(kGfxCmd_UploadSparseTextureTile);
    Write(GfxCmdUploadSparseTile{texture, tileX, tileY, mip, size, srcPitch});
    if (size > 0)
        WriteBufferData(srcData, size);
}

void GfxDeviceClient::DestroyGpuProgram(const GpuProgram* program)
{
    // The program's GL objects die where the context is: on the render
    // thread through the main stream, else here. A sub-program destroyed by
    // the render thread (10039) lands here there.
    if (!IsThreadedPath() || IsRealGfxDeviceThreadOwner())
        return m_RealDevice->DestroyGpuProgram(program);
    // Written to the main queue by name and not to m_CommandQueue, so that a list being recorded
    // does not take in the deletion. The command code is written as a plain GfxCmdInt for the same
    // reason, in place of WriteCommand.
    ThreadedStreamBuffer& main = GetMainCommandQueue();
    WriteGfxItem(main, GfxCmdInt{kGfxCmd_DestroyGpuProgram});
    WriteGfxItem(main, GfxCmdRef{program});
}

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (!m_Serialize)
        return m_RealDevice->CaptureScreenshot(left, bottom, width, height, rgba32);
    // Starts as false, so a command that reports nothing counts as a failure. The render thread
    // fills both this local and the caller's rgba32 through their addresses, which is why the call
    // blocks until it is done.
    bool result = false;
    WriteCommand(kGfxCmd_CaptureScreenshot);
    Write(GfxCmdCaptureScreenshot{left, bottom, width, height, rgba32, &result});
    SubmitAndWait();
    return result;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    if (!m_Serialize)
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    bool result = false;
    WriteCommand(kGfxCmd_ReadbackImage);
    // The image is passed by address and written by the render thread. The wait below keeps the
    // caller from reading it half filled and keeps &result valid.
    Write(GfxCmdReadbackImage{&image, left, bottom, width, height, destX, destY, &result});
    SubmitAndWait();
    return result;
}

intptr_t GfxDeviceClient::CreateExternalTextureFromNative(intptr_t nativeTex)
{
    // The guard holds the device until the function ends, so the call runs on this thread and its
    // result is known before the device is given back. The other native accessors below work in
    // the same way.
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
    if (!m_Serialize)
        return m_RealDevice->ProfileControl(control, param);
    // The control and its parameter are two separate items and must be read back in this order.
    WriteCommand(kGfxCmd_ProfileControl);
    Write(GfxCmdProfileControl{int32_t(control)});
    Write(GfxCmdUInt{param});
}

GfxTimerQuery* GfxDeviceClient::CreateTimerQuery()
{
    // The real device is not called here; the query object gets this client and goes through it.
    // It belongs to the caller until DeleteTimerQuery.
    return new ThreadedTimerQuery(*this);
}

void GfxDeviceClient::DeleteTimerQuery(GfxTimerQuery* query)
{
    // Null is accepted, as delete does nothing with it.
    delete query;
}

void GfxDeviceClient::BeginTimerQueries()
{
    if (!m_Serialize)
        return m_RealDevice->BeginTimerQueries();
    WriteCommand(kGfxCmd_BeginTimerQueries);
}

void GfxDeviceClient::EndTimerQueries()
{
    if (!m_Serialize)
        return m_RealDevice->EndTimerQueries();
    WriteCommand(kGfxCmd_EndTimerQueries);
    // Ending the queries submits, which also sends a BeginTimerQueries command that is still
    // waiting in the stream.
    SubmitCommands();
}
