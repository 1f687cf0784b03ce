/*
 * Creates a tiled texture on the device, checks and forwards tile uploads, and repairs
 * descriptions read from storage. InitTexture must succeed before tiles can be uploaded: it sets
 * the size, mip count, format and tile size that the later calls calculate with. Both upload calls
 * go through TileUploadErrorCheck, and the colour version converts its pixels if needed before
 * handing them to the byte version. m_IsCreated tells whether there is a device texture to delete
 * or to upload into. Loading restores the description without creating a device texture.
 */
#include "Runtime/Graphics/Textures/SparseTexture.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <vector>

namespace
{
const int kMaxSparseSide = 16384;
const unsigned kDefaultFormat = kTexFormatARGB32;
const int kNotEditableMask = 1 << 4;

bool IsSideInRange(int side) { return side >= 1 && side <= kMaxSparseSide; }

// Counts a partly covered last tile as a whole one: 100 texels with 64-texel tiles give (100 + 63)
// / 64 = 2. A divisor of zero or less gives 0 instead of dividing.
int DivideRoundingUp(int value, int divisor)
{
    return divisor > 0 ? (value + divisor - 1) / divisor : 0;
}
} // namespace

// The tile size starts at 1 x 1, so the tile counts have a valid divisor before InitTexture has
// asked the device for the real one.
SparseTexture::SparseTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Width(0), m_Height(0), m_MipCount(1), m_TileWidth(1), m_TileHeight(1), m_Format(kDefaultFormat),
      m_IsCreated(false)
{
}

SparseTexture::~SparseTexture()
{
    // After MainThreadCleanup this does nothing, because the first deletion cleared m_IsCreated.
    DeleteGfxTexture();
}

void SparseTexture::MainThreadCleanup()
{
    DeleteGfxTexture();
    Super::MainThreadCleanup();
}

void SparseTexture::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

// May be called repeatedly. The flag is cleared even when the device is already gone, and the
// size, format and mip count stay, so the object still describes a texture that it no longer has.
void SparseTexture::DeleteGfxTexture()
{
    if (m_IsCreated && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_IsCreated = false;
}

// Every refusal happens before the first member is changed, so a failed call leaves an earlier
// texture and its description working.
bool SparseTexture::InitTexture(int width, int height, int format, int mipCount, bool linear)
{
    // This must come before the capability lookup below, which uses the format as an array index.
    if (!IsValidTextureFormat(format))
    {
        ErrorString("Invalid texture format for SparseTexture");
        return false;
    }
    if (!gGraphicsCaps.hasSparseTextures || !IsGfxDevice())
    {
        ErrorString("Sparse textures are not supported");
        return false;
    }
    if (!IsSideInRange(width) || !IsSideInRange(height))
    {
        ErrorString("SparseTexture has out of range width / height");
        return false;
    }
    if (!gGraphicsCaps.supportsTextureFormat[format])
    {
        ErrorString("SparseTexture format is not supported on this platform");
        return false;
    }
    // A request of -1 takes the full chain, a positive one is cut to the full chain, and 0 or any
    // other negative value gives a single level.
    const int fullCount = CalculateMipMapCount3D(width, height, 1);
    int mips = 1;
    if (mipCount == -1)
        mips = fullCount;
    else if (mipCount > 0)
        mips = std::min(mipCount, fullCount);

    // The old texture has to go before m_IsCreated is set again and CreateSparseTexture is given
    // the same m_TexID.
    DeleteGfxTexture();
    m_ColorSpace = linear ? kTexColorSpaceLinear : kTexColorSpaceSRGB;
    m_Width = width;
    m_Height = height;
    m_MipCount = mips;
    m_Format = unsigned(format);
    m_IsCreated = true;
    const GfxSparseTileSize tile =
        GetGfxDevice().CreateSparseTexture(m_TexID, width, height, format, mips, GetActiveTextureColorSpace());
    // A broken answer must not divide by zero in the tile counts.
    m_TileWidth = std::max(tile.width, 1);
    m_TileHeight = std::max(tile.height, 1);
    m_TexelSizeX = 1.0f / float(width);
    m_TexelSizeY = 1.0f / float(height);
    RegisterTextureID(m_TexID);
    ApplySettings();
    return true;
}

// Gives one size for all tiles of a level, limited by the level itself. With a width of 1024 and
// 128-texel tiles, level 0 gives 128 and level 4 gives min(128, 64) = 64. The clamp keeps the
// shift within the 32 bits of an int, and the inner maximum keeps small levels at one texel.
void SparseTexture::GetUploadTileSize(int mipLevel, int& width, int& height) const
{
    const int shift = std::clamp(mipLevel, 0, 31);
    width = std::min(m_TileWidth, std::max(1, m_Width >> shift));
    height = std::min(m_TileHeight, std::max(1, m_Height >> shift));
}

// For a width of 1000 and 128-texel tiles, level 0 has 8 columns and level 1, 500 texels wide, has
// 4. A level narrower than a tile still has one.
int SparseTexture::GetTileCountX(int mipLevel) const
{
    return DivideRoundingUp(std::max(1, m_Width >> std::clamp(mipLevel, 0, 31)), m_TileWidth);
}

int SparseTexture::GetTileCountY(int mipLevel) const
{
    return DivideRoundingUp(std::max(1, m_Height >> std::clamp(mipLevel, 0, 31)), m_TileHeight);
}

bool SparseTexture::TileUploadErrorCheck(int tileX, int tileY, int mipLevel) const
{
    if (!gGraphicsCaps.hasSparseTextures)
        return false;
    if (!m_IsCreated)
    {
        ErrorStringObject("Uploading sparse texture tile before the texture is initialized!", GetInstanceID());
        return false;
    }
    // The level must be known to be valid before the tile indices are compared with that level's
    // grid.
    if (mipLevel < 0 || mipLevel >= m_MipCount)
    {
        ErrorStringObject("Invalid mip level for sparse texture tile upload", GetInstanceID());
        return false;
    }
    // Each level has its own tile grid: smaller levels have fewer tiles.
    if (tileX < 0 || tileX >= GetTileCountX(mipLevel))
    {
        ErrorStringObject("Invalid tile X index for sparse texture tile upload", GetInstanceID());
        return false;
    }
    if (tileY < 0 || tileY >= GetTileCountY(mipLevel))
    {
        ErrorStringObject("Invalid tile Y index for sparse texture tile upload", GetInstanceID());
        return false;
    }
    return true;
}

void SparseTexture::UploadTile(int tileX, int tileY, int mipLevel, const uint8_t* data, int length)
{
    if (!TileUploadErrorCheck(tileX, tileY, mipLevel))
        return;
    int width, height;
    GetUploadTileSize(mipLevel, width, height);
    const int expected = CalculateImageSize(width, height, m_Format);
    // Null data skips the length check, because a release carries no pixels.
    if (data != nullptr && length < expected)
    {
        ErrorStringObject("Not enough data passed for sparse texture tile upload", GetInstanceID());
        return;
    }
    // The last argument is the bytes per texel row: a 128 x 128 tile of a 4-byte format expects
    // 65536 bytes, so 512 per row. The height is at least 1, so the division is defined.
    GetGfxDevice().UploadSparseTextureTile(m_TexID, tileX, tileY, mipLevel, data, length, expected / height);
}

void SparseTexture::UploadTileColor32(int tileX, int tileY, int mipLevel, const ColorRGBA32* colors, int count)
{
    // UploadTile repeats this check, but here it stops a bad request before any size is calculated
    // or pixel converted, and the error is logged once.
    if (!TileUploadErrorCheck(tileX, tileY, mipLevel))
        return;
    if (IsAnyCompressedTextureFormat(int(m_Format)))
    {
        ErrorStringObject("Can't upload color data into a compressed sparse texture", GetInstanceID());
        return;
    }
    if (colors == nullptr)
    {
        UploadTile(tileX, tileY, mipLevel, nullptr, 0);
        return;
    }
    int width, height;
    GetUploadTileSize(mipLevel, width, height);
    if (count < width * height)
    {
        ErrorStringObject("Not enough data passed for sparse texture tile upload", GetInstanceID());
        return;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(colors);
    // The colours already have the texture's layout, so they are passed on without a copy.
    if (m_Format == kTexFormatRGBA32)
    {
        UploadTile(tileX, tileY, mipLevel, bytes, count * 4);
        return;
    }
    const int rowBytes = GetRowBytesFromWidthAndFormat(width, int(m_Format));
    std::vector<uint8_t> converted(size_t(rowBytes) * size_t(height));
    // ImageReference takes a writable pointer, hence the cast; this view serves only as the source
    // of the blit.
    ImageReference source(width, height, width * 4, kTexFormatRGBA32, const_cast<uint8_t*>(bytes));
    ImageReference dest(width, height, rowBytes, m_Format, converted.data());
    dest.BlitImage(source);
    UploadTile(tileX, tileY, mipLevel, converted.data(), int(converted.size()));
}

void SparseTexture::CheckLoadedDescription()
{
    // A file holds only the description; what InitTexture refuses is not kept.
    const bool empty = m_Width == 0 && m_Height == 0;
    // A size of 0 x 0 is accepted as a texture that was never initialized. A half-empty size such
    // as 0 x 512 is not, and both sides become 0.
    if (!empty && (!IsSideInRange(m_Width) || !IsSideInRange(m_Height)))
    {
        ErrorStringObject(Format("SparseTexture '%s' has out of range width / height %d x %d", GetName(), m_Width, m_Height).c_str(),
                          GetInstanceID());
        m_Width = m_Height = 0;
    }
    // The unsigned comparison comes first, so a value above INT32_MAX is caught before the cast to
    // int.
    if (m_Format > unsigned(INT32_MAX) || !IsValidTextureFormat(int(m_Format)))
    {
        ErrorStringObject(Format("SparseTexture '%s' has an invalid texture format %u", GetName(), m_Format).c_str(), GetInstanceID());
        m_Format = kDefaultFormat;
    }
    // Uses the size as repaired above: a texture without a size may have only one level.
    const int fullCount = m_Width > 0 && m_Height > 0 ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1;
    if (m_MipCount < 1 || m_MipCount > fullCount)
    {
        ErrorStringObject(Format("SparseTexture '%s' has an invalid mip count %d", GetName(), m_MipCount).c_str(), GetInstanceID());
        m_MipCount = 1;
    }
}

template<class TransferFunction>
void SparseTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", kNotEditableMask);
    transfer.Transfer(m_Height, "m_Height", kNotEditableMask);
    transfer.Transfer(m_MipCount, "m_MipCount", kNotEditableMask);
    transfer.Transfer(m_Format, "m_Format", kNotEditableMask);
    int colorSpace = int(m_ColorSpace);
    transfer.Transfer(colorSpace, "m_ColorSpace", kNotEditableMask);
    // Stored as an int and clamped, so a value outside the known range cannot become an invalid
    // enum value.
    m_ColorSpace = TextureColorSpace(std::clamp(colorSpace, 0, int(kTexColorSpaceSRGBXenon)));
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    // Only reading can bring in bad values, so writing skips the repair.
    if constexpr (TransferFunction::IsReading())
        CheckLoadedDescription();
}

IMPLEMENT_OBJECT_SERIALIZE(SparseTexture)
IMPLEMENT_CLASS(SparseTexture)
