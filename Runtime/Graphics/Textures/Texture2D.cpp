/*
 * Holds a 2D texture's pixels in memory and brings them to the device. InitTexture checks and
 * allocates, InitTextureInternal records the layout, and UploadTexture sends the levels. The data
 * size describes the memory and the device size what the device accepts; where they differ,
 * m_TexID normally shows a rescaled copy and a second handle a padded one. After an upload, an
 * unreadable texture drops its pixels unless it is device-copy-only, so UploadToGfxDevice may have
 * to read the file again. The upload flags record which handles hold a device texture to delete.
 */
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DTransfer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/S3Decompression.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

// Of the image operations; their header's wrap-mode typedef clashes with the
// device's wrap-mode enumeration.
void BlitCopyCompressedImage(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* dest,
                             int destWidth, int destHeight, bool clearRest);
void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight);

namespace
{
const int kMaxTextureSize = 10000;

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 6 & 5 is 4.
// Zero and negative sides do not count as one.
bool IsPOT(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Rounds up: 5 gives 8, 8 stays 8, and anything below 1 gives 1. The cap stops the shift before it
// overflows an int, so sides above 1 << 30 return 1 << 30.
int NextPOT(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

// Rounds down: 10 is halved to 5, 2 and 1, which gives 3. Values of 1 or less give 0.
int Log2(int n)
{
    int l = 0;
    while (n > 1)
    {
        n >>= 1;
        ++l;
    }
    return l;
}

// The longer side decides: 10 by 4 has 1 + 3 = 4 levels, namely 10x4, 5x2, 2x1 and 1x1.
int MipCount(int width, int height) { return 1 + Log2(std::max(width, height)); }

// Sums in 64 bits so that CalculateStorageSize can compare the result with INT_MAX. A side that
// reaches 1 stays there while the longer one goes on shrinking.
int64_t ChainSize(int width, int height, int format, int levels)
{
    int64_t total = 0;
    for (int i = 0; i < levels; ++i)
        total += CalculateImageSize(std::max(1, width >> i), std::max(1, height >> i), uint32_t(format));
    return total;
}

std::string NamedMessage(const char* message, const Object& object)
{
    std::string text = message;
    const char* name = object.GetName();
    if (name != nullptr && name[0] != '\0')
        text += std::string(" (texture '") + name + "')";
    return text;
}
} // namespace

bool IsNPOTTextureAllowed(bool hasMipMap)
{
    // A cap of 2 allows other sizes everywhere, 1 only without mipmaps, and any other value not at
    // all.
    if (gGraphicsCaps.npot == 2)
        return true;
    return gGraphicsCaps.npot == 1 && !hasMipMap;
}

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_PixelData(nullptr), m_Width(0), m_Height(0), m_TextureFormat(kTexFormatARGB32),
      m_CompleteImageSize(0), m_ImageCount(0), m_TextureDimension(kTexDimNone), m_DeviceWidth(0), m_DeviceHeight(0),
      m_CreationFlags(0), m_MipMap(false), m_IsPOT(true), m_Uploaded(false), m_UnscaledUploaded(false),
      m_IsReadable(true), m_ReadAllowed(true), m_DeviceCopyOnly(false)
{
    // Taken up front together with m_TexID, although it is used only when the device size differs
    // from the data size.
    m_UnscaledTextureHandle = Tovix::CreateTextureIDOnRealDevice();
}

Texture2D::~Texture2D()
{
    // DestroyTexture clears the upload flags, so the cleanup after it does not delete the device
    // textures a second time.
    DestroyTexture();
    Texture2D::MainThreadCleanup();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

int Texture2D::GetRuntimeMemorySize() const
{
    return Super::GetRuntimeMemorySize() + GetStorageMemorySize();
}

void Texture2D::MainThreadCleanup()
{
    // Device textures are deleted while their handles are still valid. The base cleanup frees
    // m_TexID and therefore has to come last.
    if (m_Uploaded)
        GetGfxDevice().DeleteTexture(m_TexID);
    if (m_UnscaledUploaded)
        GetGfxDevice().DeleteTexture(m_UnscaledTextureHandle);
    m_Uploaded = m_UnscaledUploaded = false;
    if (m_UnscaledTextureHandle.IsValid())
    {
        UnregisterTextureID(m_UnscaledTextureHandle);
        Tovix::FreeTextureIDOnRealDevice(m_UnscaledTextureHandle);
        m_UnscaledTextureHandle = TextureID();
    }
    Super::MainThreadCleanup();
}

int64_t Texture2D::CalculateStorageSize(int width, int height, int format, bool mipmaps, int imageCount)
{
    if (width < 0 || height < 0 || width > kMaxTextureSize || height > kMaxTextureSize || !IsValidTextureFormat(format) ||
        imageCount < 0)
        return -1;
    const int64_t image = ChainSize(width, height, format, mipmaps ? MipCount(width, height) : 1);
    // The slack pixel that AllocateStorage adds counts towards the limit but not towards the
    // result. A 4 by 4 texture with mipmaps and 4 bytes per pixel has 64 + 16 + 4 = 84 bytes: 88
    // are checked against INT_MAX and 84 returned.
    const int64_t total = image * imageCount + GetBytesFromTextureFormat(format);
    return total > INT_MAX ? -1 : image * imageCount;
}

uint8_t* Texture2D::AllocateStorage(int64_t bytes, int format) const
{
    // One pixel of slack lets pixel code step past the last pixel.
    return static_cast<uint8_t*>(
        TOVIX_MALLOC_ALIGNED_NULL(kMemTexture, size_t(bytes) + size_t(GetBytesFromTextureFormat(format)), 32));
}

void Texture2D::FreeStorage()
{
    // The pointer is cleared because the rest of the class takes a null m_PixelData to mean that
    // there are no pixels, and because this can be called repeatedly.
    TOVIX_FREE(kMemTexture, m_PixelData);
    m_PixelData = nullptr;
}

// All checks come before any change, so a false result leaves the texture as it was. True does not
// promise pixels: storage stays null for a native texture or when the allocation fails, and size
// and format are recorded all the same.
bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t nativeTex)
{
    if (width < 0 || height < 0 || width > kMaxTextureSize || height > kMaxTextureSize)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipmaps = (flags & kMipmapMask) != 0;
    const int64_t total = CalculateStorageSize(width, height, format, mipmaps, imageCount);
    if (total < 0)
    {
        // The int byte counts of the texture and the device cannot hold it.
        ErrorStringObject(NamedMessage("Texture is too large for its byte counts", *this).c_str(), GetInstanceID());
        return false;
    }
    // The division is exact, since the total is the size of one image times the count. With no
    // images it is skipped, as it would divide by zero.
    const int imageSize = imageCount > 0 ? int(total / imageCount) : 0;
    uint8_t* storage = nullptr;
    if (nativeTex != 0)
        GetGfxDevice().UpdateExternalTextureFromNative(m_TexID, GetGfxDevice().CreateExternalTextureFromNative(nativeTex));
    else
    {
        storage = AllocateStorage(total, format);
        // Gives pixels that nobody has written a fixed value instead of leftover memory. The slack
        // pixel is not filled.
        if (storage != nullptr)
            std::memset(storage, 0xCD, size_t(total));
    }
    InitTextureInternal(width, height, format, imageSize, storage, flags, imageCount);
    return true;
}

void Texture2D::InitTextureInternal(int width, int height, int format, int imageSize, uint8_t* storage, int flags, int imageCount)
{
    // With kKeepOldStorage nothing is freed or deleted here, and the assignment to m_PixelData
    // below drops the pointer to the old pixels, so a caller that passes the flag has to hold on
    // to them itself.
    if ((flags & kKeepOldStorage) == 0)
        DestroyTexture();
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = imageSize;
    m_PixelData = storage;
    m_MipMap = (flags & kMipmapMask) != 0;
    m_CreationFlags = flags;
    m_ImageCount = imageCount;
    // Both calls read the fields set above: this one the size and m_MipMap, the next one the
    // format as well.
    UpdatePOTStatus();
    ComputeDeviceSize();
}

void Texture2D::UpdatePOTStatus()
{
    m_IsPOT = IsPOT(m_Width) && IsPOT(m_Height);
    // On a device with cap 1, a texture of another size and without mipmaps has to clamp, so the
    // stored wrap mode is overwritten.
    if (!m_IsPOT && !m_MipMap && gGraphicsCaps.npot == 1)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

bool Texture2D::IsNPOTAllowed() const
{
    return IsNPOTTextureAllowed(m_MipMap);
}

bool Texture2D::IsDXTSupported() const
{
    return gGraphicsCaps.hasS3TCCompression;
}

static int DeviceSide(int side, int format, bool mipmaps)
{
    // A refused file may leave any stored size: never overflow on it.
    if (side <= 0)
        return 0;
    // Rounds up to the format's multiple, then to a power of two if the device needs one: with a
    // multiple of 4, a side of 10 becomes 12 and then 16. The multiple is 64 bits wide so that the
    // sum cannot overflow for a huge side.
    const int64_t multiple = GetTextureSizeAllowedMultiple(format);
    side = int(std::min<int64_t>((side + multiple - 1) / multiple * multiple, INT_MAX));
    return IsNPOTTextureAllowed(mipmaps) ? side : NextPOT(side);
}

void Texture2D::ComputeDeviceSize()
{
    m_DeviceWidth = DeviceSide(m_Width, m_TextureFormat, m_MipMap);
    m_DeviceHeight = DeviceSide(m_Height, m_TextureFormat, m_MipMap);
    // A texture without a size reports a texel size of 1 instead of dividing by zero.
    m_TexelSizeX = m_DeviceWidth > 0 ? 1.0f / float(m_DeviceWidth) : 1.0f;
    m_TexelSizeY = m_DeviceHeight > 0 ? 1.0f / float(m_DeviceHeight) : 1.0f;
}

int Texture2D::CountMipmaps() const
{
    // Counts the levels on the device, which can be more than the data has: 10 by 10 data has 4
    // levels, but a device size of 16 by 16 has 5. Use CountDataMipmaps to index m_PixelData.
    return m_MipMap ? MipCount(m_DeviceWidth, m_DeviceHeight) : 1;
}

int Texture2D::CountDataMipmaps() const
{
    return m_MipMap ? MipCount(m_Width, m_Height) : 1;
}

void Texture2D::DestroyTexture()
{
    FreeStorage();
    if (m_Uploaded)
        GetGfxDevice().DeleteTexture(m_TexID);
    if (m_UnscaledUploaded)
        GetGfxDevice().DeleteTexture(m_UnscaledTextureHandle);
    m_Uploaded = m_UnscaledUploaded = false;
}

void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // With mode 0 or 4 a texture without pixels is left alone. Any other mode calls UploadTexture
    // regardless, which logs an error if there are no pixels.
    if ((int(mode) & ~4) != 0 || m_PixelData != nullptr)
        UploadTexture(false);
}

void Texture2D::UpdateImageData()
{
    // The levels are rebuilt in memory first, because the upload reads them from there.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::RebuildMipMap()
{
    if (m_PixelData == nullptr || !m_MipMap)
        return;
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // Images lie one after another, each with its own chain of levels, m_CompleteImageSize bytes
    // apart.
    for (int i = 0; i < m_ImageCount; ++i)
        CreateMipMap(m_PixelData + size_t(i) * size_t(m_CompleteImageSize), m_Width, m_Height, 1, uint32_t(m_TextureFormat));
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // UploadTexture decides at its end, from m_IsReadable and m_DeviceCopyOnly, whether the pixels
    // stay, so this has to come before the upload.
    if (makeNoLongerReadable)
        MakeDeviceCopyOnly();
    if (!IsAnyCompressedTextureFormat(m_TextureFormat) && updateMipmaps)
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}

void Texture2D::UnloadFromGfxDevice(bool force)
{
    // Without force such a texture stays on the device, and UploadToGfxDevice then leaves it alone
    // because m_Uploaded is still set.
    if (m_DeviceCopyOnly && !force)
        return;
    if (m_Uploaded)
        GetGfxDevice().DeleteTexture(m_TexID);
    if (m_UnscaledUploaded)
        GetGfxDevice().DeleteTexture(GetUnscaledTextureID());
    m_Uploaded = m_UnscaledUploaded = false;
}

void Texture2D::UploadToGfxDevice()
{
    // A device-copy-only texture keeps its pixels out of scripts' reach, so a
    // forced unload (device rebuild) can still be undone here.
    if (m_DeviceCopyOnly && m_Uploaded)
        return;
    // Uploads from memory when it can. What remains is an unreadable texture whose pixels were
    // dropped, which only a persistent object can get back from its file.
    if (m_PixelData != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr || !IsPersistent())
        return;
    // Sampler settings may have been changed since loading, so they are kept across the read from
    // disk and applied again afterwards.
    const TextureSettings saved = m_TextureSettings;
    manager->ReloadFromDisk(this);
    m_TextureSettings = saved;
    ApplySettings();
}

void Texture2D::ApplySettings()
{
    const TextureColorSpace colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace, false);
    // The second handle has a sampler of its own and would otherwise keep the old settings. It is
    // skipped until a texture was uploaded to it.
    if (m_UnscaledUploaded)
        m_TextureSettings.Apply(m_UnscaledTextureHandle, GetDimension(), HasMipMap(), colorSpace, false);
    NotifyMipBiasChanged();
}

bool Texture2D::GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel)
{
    // The level is checked against the data's chain, not the device's, because the pointer below
    // goes into m_PixelData. Compressed formats are refused.
    if (m_PixelData == nullptr || !m_IsReadable || IsAnyCompressedTextureFormat(m_TextureFormat) || imageIndex < 0 ||
        imageIndex >= m_ImageCount || mipLevel < 0 || mipLevel >= CountDataMipmaps())
        return false;
    const int width = std::max(1, m_Width >> mipLevel);
    const int height = std::max(1, m_Height >> mipLevel);
    // The result points into the texture's own storage: writes change the pixels in place, reach
    // the device only with the next upload, and the pointer must not be used once the storage is
    // freed.
    uint8_t* level = m_PixelData + size_t(imageIndex) * size_t(m_CompleteImageSize) +
                     size_t(CalculateMipMapOffset(m_Width, m_Height, uint32_t(m_TextureFormat), mipLevel));
    *image = ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, m_TextureFormat), uint32_t(m_TextureFormat), level);
    return true;
}

bool Texture2D::ExtractImage(ImageReference* image, int imageIndex) const
{
    // The pixels may still be in memory, but callers from outside are refused. UploadTexture
    // reaches them by calling ExtractImageInternal directly.
    if (!m_IsReadable && m_DeviceCopyOnly)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    return ExtractImageInternal(image, true, imageIndex);
}

bool Texture2D::ExtractImageInternal(ImageReference* image, bool scale, int imageIndex) const
{
    if (m_PixelData == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    const int maxLevel = m_MipMap ? CountDataMipmaps() - 1 : 0;
    // Picks the stored level nearest to the target by comparing powers of two. A source 10 wide
    // counts as 16, so a target 8 wide gives 4 - 3 = 1, the level 5 wide. The axis that shrinks
    // more decides, and a target larger than the source uses level 0.
    int level = std::max(0, std::max(Log2(NextPOT(m_Width)) - Log2(NextPOT(image->GetWidth())),
                                     Log2(NextPOT(m_Height)) - Log2(NextPOT(image->GetHeight()))));
    // The data's chain may be shorter than the one asked for; its last level then serves for the
    // rest.
    level = std::min(level, maxLevel);
    const int width = std::max(1, m_Width >> level);
    const int height = std::max(1, m_Height >> level);
    const uint8_t* source = m_PixelData + size_t(imageIndex) * size_t(m_CompleteImageSize) +
                            size_t(CalculateMipMapOffset(m_Width, m_Height, uint32_t(m_TextureFormat), level));
    Image decoded;
    ImageReference view;
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        // Blocks are decoded whole, so the buffer is rounded up to a multiple of 4: a width of 10
        // gets 12. ClipImage then cuts the view back to 10, which keeps the padding out of the
        // result.
        const int paddedWidth = (width + 3) & ~3, paddedHeight = (height + 3) & ~3;
        decoded.SetImage(paddedWidth, paddedHeight, kTexFormatRGBA32, true);
        if (!DecompressNativeTextureFormat(m_TextureFormat, width, height, reinterpret_cast<const uint32_t*>(source),
                                           paddedWidth, paddedHeight, reinterpret_cast<uint32_t*>(decoded.GetImageData())))
            return false;
        view = decoded.ClipImage(0, 0, width, height);
    }
    else
        view = ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, m_TextureFormat), uint32_t(m_TextureFormat),
                              const_cast<uint8_t*>(source));
    // Scaling stretches the level over the whole target. Otherwise it is copied unscaled to the
    // origin and PadImageBorder deals with the area beyond it.
    if (scale)
        image->BlitImage(view, ImageReference::BLIT_BILINEAR_SCALE);
    else
    {
        image->BlitImage(0, 0, view);
        PadImageBorder(*image, std::min(width, image->GetWidth()), std::min(height, image->GetHeight()));
    }
    return true;
}

namespace
{
// A buffer of the device size holding every image's levels up to `levels`.
Texture2D::TextureRepresentation MakeRepresentation(int width, int height, int format, int levels, int imageCount)
{
    Texture2D::TextureRepresentation rep;
    rep.width = width;
    rep.height = height;
    rep.format = format;
    rep.imageSize = int(ChainSize(width, height, format, levels));
    rep.data = static_cast<uint8_t*>(
        TOVIX_MALLOC_ALIGNED(kMemTexture, size_t(rep.imageSize) * size_t(imageCount) + size_t(GetBytesFromTextureFormat(format)), 32));
    // Marks the buffer for FreeRepresentation, which must not free a representation that merely
    // borrows m_PixelData.
    rep.owned = true;
    return rep;
}

void FreeRepresentation(Texture2D::TextureRepresentation& rep)
{
    if (rep.owned)
        TOVIX_FREE(kMemTexture, rep.data);
    rep = Texture2D::TextureRepresentation();
}
} // namespace

void Texture2D::UploadTexture(bool dontUseSubImage)
{
    if (m_PixelData == nullptr)
    {
        ErrorStringObject("No Texture memory available to upload", GetInstanceID());
        return;
    }
    if (m_Width == 0 || m_Height == 0 || !IsGfxDevice())
        return;

    // Both representations start out borrowing the stored pixels, so a size the device accepts is
    // uploaded without a copy.
    TextureRepresentation scaled;
    scaled.data = m_PixelData;
    scaled.width = m_Width;
    scaled.height = m_Height;
    scaled.format = m_TextureFormat;
    scaled.imageSize = m_CompleteImageSize;
    TextureRepresentation unscaled = scaled;

    if (m_TextureDimension == kTexDimDeprecated1D)
        m_TextureDimension = kTexDim2D;
    const int multiple = GetTextureSizeAllowedMultiple(m_TextureFormat);
    const int levels = CountMipmaps();
    const bool compressed = IsAnyCompressedTextureFormat(m_TextureFormat);
    // The stored pixels can go up as they are only if both sides fit the format's multiple and the
    // device takes the size.
    if (m_Width % multiple == 0 && m_Height % multiple == 0 && (m_IsPOT || IsNPOTAllowed()))
    {
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
    }
    else
    {
        // The unscaled copy pads the border (or copies blocks); the scaled one
        // rescales, into RGBA32 for compressed formats.
        unscaled = MakeRepresentation(m_DeviceWidth, m_DeviceHeight, m_TextureFormat, levels, m_ImageCount);
        // With usage 6 no rescaled copy is made; the padded one goes to m_TexID instead.
        const bool padOnly = m_Usage == 6;
        if (!padOnly)
        {
            // Decoded blocks keep the padded device size, so that the device
            // texture matches the texel size the texture reports.
            const int scaledFormat = compressed ? int(kTexFormatRGBA32) : m_TextureFormat;
            scaled = MakeRepresentation(m_DeviceWidth, m_DeviceHeight, scaledFormat, levels, m_ImageCount);
        }
        for (int image = 0; image < m_ImageCount; ++image)
            for (int level = 0; level < levels; ++level)
            {
                const int uw = std::max(1, unscaled.width >> level), uh = std::max(1, unscaled.height >> level);
                uint8_t* uDest = unscaled.data + size_t(image) * size_t(unscaled.imageSize) +
                                 size_t(CalculateMipMapOffset(unscaled.width, unscaled.height, uint32_t(unscaled.format), level));
                if (compressed)
                {
                    // The device chain can be longer than the stored one, as with 5 levels against
                    // 4, so the last stored level is used again for the levels beyond it.
                    const int dataLevel = std::min(level, CountDataMipmaps() - 1);
                    const uint8_t* src = m_PixelData + size_t(image) * size_t(m_CompleteImageSize) +
                                         size_t(CalculateMipMapOffset(m_Width, m_Height, uint32_t(m_TextureFormat), dataLevel));
                    BlitCopyCompressedImage(m_TextureFormat, src, std::max(1, m_Width >> dataLevel), std::max(1, m_Height >> dataLevel),
                                            uDest, uw, uh, true);
                }
                else
                {
                    ImageReference dest(uw, uh, GetRowBytesFromWidthAndFormat(uw, unscaled.format), uint32_t(unscaled.format), uDest);
                    // No level is passed on: ExtractImageInternal works it out from the size of
                    // the target.
                    ExtractImageInternal(&dest, false, image);
                }
                if (padOnly)
                    continue;
                const int sw = std::max(1, scaled.width >> level), sh = std::max(1, scaled.height >> level);
                uint8_t* sDest = scaled.data + size_t(image) * size_t(scaled.imageSize) +
                                 size_t(CalculateMipMapOffset(scaled.width, scaled.height, uint32_t(scaled.format), level));
                ImageReference dest(sw, sh, GetRowBytesFromWidthAndFormat(sw, scaled.format), uint32_t(scaled.format), sDest);
                ExtractImageInternal(&dest, true, image);
            }
        if (padOnly)
        {
            // The padded buffer and its ownership move to scaled. Resetting unscaled before it
            // borrows m_PixelData again ensures that the buffer is freed only once.
            scaled = unscaled;
            unscaled = TextureRepresentation();
            unscaled.data = m_PixelData;
            unscaled.width = m_Width;
            unscaled.height = m_Height;
            unscaled.format = m_TextureFormat;
            unscaled.imageSize = m_CompleteImageSize;
        }
    }
    if (m_Usage == 6)
    {
        m_DeviceWidth = scaled.width;
        m_DeviceHeight = scaled.height;
        m_TexelSizeX = 1.0f / float(m_DeviceWidth);
        m_TexelSizeY = 1.0f / float(m_DeviceHeight);
    }

    // At least the smallest level is always left to upload: with 5 levels and a limit of 7, 4 are
    // skipped.
    const int skip = std::min(levels - 1, GetMasterTextureLimit());
    const uint32_t extraFlags = (m_CreationFlags & kUploadFlag2) ? 2u : 0u;
    const TextureColorSpace colorSpace = GetActiveTextureColorSpace();
    GfxDevice& device = GetGfxDevice();
    // The lowest flag bit is set when the caller rules out a partial update or when nothing is on
    // the device yet to update.
    device.UploadTexture2D(m_TexID, GetDimension(), scaled.data, scaled.imageSize, scaled.width, scaled.height, scaled.format,
                           levels, ((dontUseSubImage || !m_Uploaded) ? 1u : 0u) | extraFlags, skip, m_Usage, colorSpace);
    // Registered from here on, so FindTextureByID finds the texture only once it was uploaded.
    RegisterTextureID(m_TexID);
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace, false);
    m_Uploaded = true;

    if ((m_Width != m_DeviceWidth || m_Height != m_DeviceHeight) && m_Usage != 6)
    {
        // Remembers whether this is the first upload to the second handle, because the flag is set
        // before the upload flags are worked out.
        const bool firstUnscaled = !m_UnscaledUploaded;
        m_UnscaledUploaded = true;
        device.UploadTexture2D(GetUnscaledTextureID(), GetDimension(), unscaled.data, unscaled.imageSize, unscaled.width,
                               unscaled.height, unscaled.format, levels, ((dontUseSubImage || firstUnscaled) ? 1u : 0u) | extraFlags,
                               skip, m_Usage, colorSpace);
        RegisterTextureID(m_UnscaledTextureHandle);
        m_TextureSettings.Apply(m_UnscaledTextureHandle, GetDimension(), HasMipMap(), colorSpace, false);
    }
    // Temporary buffers are freed only after both uploads have read them; borrowed ones are just
    // forgotten.
    FreeRepresentation(scaled);
    FreeRepresentation(unscaled);

    // A device-copy-only texture keeps its pixels (scripts cannot reach them)
    // so that a device rebuild can upload it again.
    if (!m_IsReadable && !m_DeviceCopyOnly)
    {
        FreeStorage();
        // Kept in step with the storage: without pixels there is no image size either.
        m_CompleteImageSize = 0;
    }
}

bool Texture2D::ValidateLoadedData(unsigned dataSize, int requiredImageCount) const
{
    // All three have to be zero. A size without data, or data without a size, goes on to the
    // checks below.
    if (dataSize == 0 && m_Width == 0 && m_Height == 0)
        return true; // an empty texture, as made and never filled
    const char* problem = nullptr;
    // The order matters: format and size are tested first so that each gets its own message, and
    // CalculateStorageSize is reached only with values it can work with.
    if (!IsValidTextureFormat(m_TextureFormat))
        problem = "has an invalid format";
    else if (m_Width < 0 || m_Height < 0 || m_Width > kMaxTextureSize || m_Height > kMaxTextureSize)
        problem = "has out of range width / height";
    else if (m_ImageCount != requiredImageCount)
        problem = "has a wrong image count";
    else
    {
        const int64_t expected = CalculateStorageSize(m_Width, m_Height, m_TextureFormat, m_MipMap, m_ImageCount);
        if (expected < 0)
            problem = "is too large";
        else if (int64_t(dataSize) != expected || int64_t(m_CompleteImageSize) * m_ImageCount != expected)
            problem = "image data size does not match its size, format and mip levels";
    }
    if (problem == nullptr)
        return true;
    std::string message = std::string("Texture '") + GetName() + "' " + problem + "; its pixels are not loaded";
    ErrorStringObject(message.c_str(), GetInstanceID());
    return false;
}

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    TransferTexture2DFields(transfer, 1);
}

IMPLEMENT_OBJECT_SERIALIZE(Texture2D)
IMPLEMENT_CLASS(Texture2D)
