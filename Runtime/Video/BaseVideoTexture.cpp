/*
 * Holds a video picture in a CPU buffer, converts YUV frames into it, uploads it to the graphics
 * device and drives the live video textures as a group. InitVideoMemory sets the picture, texture
 * and padded sizes and allocates the buffer. YuvToRgb or YUYVToRGBA then write a frame bottom-up,
 * and UploadTextureData repeats the edges and sends the padded area. The conversions share lookup
 * tables built in the constructor. The constructor also enters the texture in a global list that
 * the static group calls walk, and the destructor takes it out.
 */
#include "Runtime/Video/BaseVideoTexture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Built on first use, so a texture constructed during static initialisation finds a working list.
// The list does not own its pointers.
std::vector<BaseVideoTexture*>& VideoList()
{
    static std::vector<BaseVideoTexture*> list;
    return list;
}

bool sTablesMade = false;
int sAdjCrr[256], sAdjCrg[256], sAdjCbg[256], sAdjCbb[256], sAdjY[256];
std::uint8_t sClampBuff[1024];
// Valid for v from -384 to 639. Luma gives -19 to 278 and blue, the widest chroma term, -258 to
// 256, so sums stay within -277 to 534. Wider coefficients would need a wider buffer.
inline std::uint8_t Clamp(int v) { return sClampBuff[384 + v]; }

constexpr std::uint32_t kOpaqueBlack = 255; // ARGB32 bytes A=255, R=G=B=0
// At four bytes a pixel the byte size still fits 32 bits: 0x3FFFFFFF * 4 = 0xFFFFFFFC.
constexpr std::int64_t kMaxBufferPixels = 0x3FFFFFFF;

std::int64_t TextureSide(std::int64_t side, bool npot)
{
    if (npot)
        return side;
    // Smallest power of two not below side: 640 gives 1024, 512 stays 512, 0 gives 1. Sides above
    // 2^30 need p = 2^31, which an int could not hold.
    std::int64_t p = 1;
    while (p < side)
        p <<= 1;
    return p;
}

// Rounding INT_MAX up to a power of two gives 2^31, one more than an int holds; it is stored as
// INT_MAX.
inline int ClampInt(std::int64_t v) { return int(std::min<std::int64_t>(v, INT_MAX)); }
} // namespace

void BaseVideoTexture::GenerateLookupTables()
{
    if (sTablesMade)
        return;
    // Factors are scaled by 256. Chroma is centred on 128 and its + 128 rounds to nearest; luma
    // starts at 16 and is floored. For example cr = 255 gives (409 * 127 + 128) >> 8 = 203, and y
    // = 235 gives (298 * 219) >> 8 = 254.
    for (int i = 0; i < 256; ++i)
    {
        // Arithmetic shifts: they round towards minus infinity.
        sAdjCrr[i] = (409 * (i - 128) + 128) >> 8;
        sAdjCrg[i] = (208 * (i - 128) + 128) >> 8;
        sAdjCbg[i] = (100 * (i - 128) + 128) >> 8;
        sAdjCbb[i] = (516 * (i - 128) + 128) >> 8;
        sAdjY[i] = (298 * (i - 16)) >> 8;
    }
    // Three zones fill the 1024 bytes: 384 zeros for negative sums, 256 identity entries, and 384
    // bytes of 255 for sums that are too large.
    std::memset(sClampBuff, 0, 384);
    for (int i = 0; i < 256; ++i)
        sClampBuff[384 + i] = std::uint8_t(i);
    std::memset(sClampBuff + 640, 255, 384);
    sTablesMade = true;
}

// The arguments index the tables directly, so each must lie in 0 to 255. Being static, it may run
// before any texture exists and therefore makes sure of the tables itself. y = 235 with cb = cr =
// 128 gives 254 in all three channels; y = 255 gives luma 278, clamped to 255.
void BaseVideoTexture::ConvertPixel(int y, int cb, int cr, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b)
{
    GenerateLookupTables();
    const int luma = sAdjY[y];
    r = Clamp(luma + sAdjCrr[cr]);
    g = Clamp(luma - (sAdjCbg[cb] + sAdjCrg[cr]));
    b = Clamp(luma + sAdjCbb[cb]);
}

// Until InitVideoMemory succeeds there is no buffer, and the conversions, ExtractImage and
// UploadTextureData return early on the null pointer.
BaseVideoTexture::BaseVideoTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ImageBuffer(nullptr), m_VideoWidth(16), m_VideoHeight(16), m_TextureWidth(16), m_TextureHeight(16),
      m_PaddedWidth(0), m_PaddedHeight(0), m_IsPlaying(false), m_DidUpdateThisFrame(false), m_IsReadable(true)
{
    VideoList().push_back(this);
    GenerateLookupTables();
}

BaseVideoTexture::~BaseVideoTexture()
{
    // A virtual call made in a destructor runs this class's version, so a subclass that overrides
    // ReleaseVideoMemory has to free its own resources in its own destructor.
    ReleaseVideoMemory();
    std::vector<BaseVideoTexture*>& list = VideoList();
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
        list.erase(found);
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    UnregisterTextureID(m_TexID);
}

const std::vector<BaseVideoTexture*>& BaseVideoTexture::GetVideoList()
{
    return VideoList();
}

// The conversions here pack ARGB32, and uploads and row strides count four bytes a pixel, so an
// override must keep to that pixel size.
int BaseVideoTexture::GetBufferTextureFormat() const
{
    return kTexFormatARGB32;
}

// Changes the flag only; a buffer is neither made nor freed, so storage follows at the next
// InitVideoMemory. Under the base rule SetReadable(false) returns false and leaves the flag alone.
bool BaseVideoTexture::SetReadable(bool value)
{
    const bool allowed = CanSetReadable(value);
    if (allowed)
        m_IsReadable = value;
    return allowed;
}

int BaseVideoTexture::GetLargestVideoSide()
{
    const int device = IsGfxDevice() ? gGraphicsCaps.maxTextureSize : int(kMaxVideoSide);
    // The lower bound keeps the result a usable size even if the device reports 0.
    return std::clamp(device, 1, int(kMaxVideoSide));
}

// Example for 640 x 480: if any size is allowed, the texture and the padded buffer are both 640 x
// 480, with no spare column or top row. With powers of two the texture is 1024 x 512 and the
// padded buffer 641 x 481. The sums are done in 64 bits, since width + 1 could overflow an int.
void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    m_VideoWidth = width;
    m_VideoHeight = height;
    const bool npot = IsNPOTTextureAllowed(false);
    const std::int64_t textureWidth = TextureSide(width, npot);
    const std::int64_t textureHeight = TextureSide(height, npot);
    m_TextureWidth = ClampInt(textureWidth);
    m_TextureHeight = ClampInt(textureHeight);
    const std::int64_t paddedWidth = std::min<std::int64_t>(std::int64_t(width) + 1, textureWidth);
    const std::int64_t paddedHeight = std::min<std::int64_t>(std::int64_t(height) + 1, textureHeight);
    m_PaddedWidth = ClampInt(paddedWidth);
    m_PaddedHeight = ClampInt(paddedHeight);

    // Without readability no CPU buffer is made: only the sampling parameters and the UV scale are
    // set.
    if (!m_IsReadable)
    {
        CreateGfxTextureAndUploadData(false);
        return;
    }
    if (paddedHeight + 1 > INT_MAX)
    {
        ErrorString("integer overflow in addition");
        return;
    }
    const std::int64_t pixels = paddedWidth * (paddedHeight + 1);
    // Both signs are tested because two negative sides can give a positive product: -1 * (-5 + 1)
    // = 4.
    if (pixels > INT_MAX || pixels > kMaxBufferPixels || paddedWidth <= 0 || paddedHeight <= 0)
    {
        ErrorString("integer overflow in multiplication");
        return;
    }
    // One row more than the padded height: 641 x 481 takes 641 * 482 pixels. The pointer to free
    // is m_Allocation, as m_ImageBuffer points one row into the block.
    m_Allocation = static_cast<std::uint32_t*>(TOVIX_MALLOC_ALIGNED_NULL(GetMemoryLabel(), size_t(pixels) * 4, 16));
    if (m_Allocation == nullptr)
        return;
    m_ImageBuffer = m_Allocation + m_PaddedWidth;
    std::fill(m_ImageBuffer, m_ImageBuffer + size_t(m_PaddedWidth) * size_t(m_PaddedHeight), kOpaqueBlack);
    std::fill(m_Allocation, m_ImageBuffer, kOpaqueBlack); // the spare row
    CreateGfxTextureAndUploadData(false);
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_Allocation != nullptr)
        TOVIX_FREE(GetMemoryLabel(), m_Allocation);
    m_Allocation = nullptr;
    m_ImageBuffer = nullptr;
}

// Makes the device texture at full size. Without a device it does nothing, so the UV scale keeps
// its value too.
void BaseVideoTexture::CreateGfxTextureAndUploadData(bool uploadCurrentFrame)
{
    if (!IsGfxDevice())
        return;
    if (m_IsReadable && m_ImageBuffer != nullptr)
    {
        // Equal sizes mean the buffer already has the texture's layout and can be uploaded whole,
        // current frame included, whatever uploadCurrentFrame says.
        if (m_PaddedWidth == m_TextureWidth && m_PaddedHeight == m_TextureHeight)
            UploadGfxTextureBuffer(m_ImageBuffer);
        else
        {
            // The padded buffer is smaller than the texture, so a black image of full size creates
            // the texture first. The frame can then go into its corner as a partial upload.
            const size_t count = size_t(m_TextureWidth) * size_t(m_TextureHeight);
            std::uint32_t* scratch = static_cast<std::uint32_t*>(TOVIX_MALLOC_ALIGNED_NULL(kMemTempAlloc, count * 4, 16));
            if (scratch != nullptr)
            {
                std::fill(scratch, scratch + count, kOpaqueBlack);
                UploadGfxTextureBuffer(scratch);
                TOVIX_FREE(kMemTempAlloc, scratch);
            }
            if (uploadCurrentFrame)
                UploadTextureData();
        }
        m_DidUpdateThisFrame = true;
    }
    // Comes after the upload, which deletes the texture and makes it anew under the same ID.
    GetGfxDevice().SetTextureParams(m_TexID, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, GetActiveTextureColorSpace());
    // The part of the texture that the picture covers: 640 x 480 in 1024 x 512 gives 0.625 and
    // 0.9375.
    m_UVScaleX = m_TextureWidth > 0 ? float(m_VideoWidth) / float(m_TextureWidth) : 1.0f;
    m_UVScaleY = m_TextureHeight > 0 ? float(m_VideoHeight) / float(m_TextureHeight) : 1.0f;
    NotifyUVScaleChanged();
}

// pixels must hold m_TextureWidth * m_TextureHeight entries, not just the padded area.
void BaseVideoTexture::UploadGfxTextureBuffer(std::uint32_t* pixels)
{
    GfxDevice& device = GetGfxDevice();
    device.DeleteTexture(m_TexID);
    device.UploadTexture2D(m_TexID, kTexDim2D, reinterpret_cast<std::uint8_t*>(pixels), m_TextureWidth * m_TextureHeight * 4, m_TextureWidth,
                           m_TextureHeight, GetBufferTextureFormat(), 1, 1, 0, kTexUsageNone, GetActiveTextureColorSpace());
    RegisterTextureID(m_TexID);
}

void BaseVideoTexture::UploadTextureData()
{
    // No buffer is the normal state of a non-readable texture, which still counts as updated; a
    // readable one without a buffer does not.
    if (m_ImageBuffer == nullptr)
    {
        m_DidUpdateThisFrame = !m_IsReadable;
        return;
    }
    // Bilinear sampling at the picture's edge reads the spare column and row:
    // they repeat the last column and the top row.
    if (m_PaddedHeight > m_VideoHeight && m_PaddedHeight >= 2 && m_VideoHeight >= 1)
        std::memcpy(BufferRow(m_VideoHeight), BufferRow(m_VideoHeight - 1), size_t(m_PaddedWidth) * 4);
    // Runs over the padded rows, including the top row just copied, so the corner is filled as
    // well. With 640 x 480 in 641 x 481, column 640 repeats column 639.
    if (m_PaddedWidth > m_VideoWidth && m_PaddedWidth >= 2 && m_VideoWidth >= 1)
        for (int row = 0; row < m_PaddedHeight; ++row)
            BufferRow(row)[m_VideoWidth] = BufferRow(row)[m_VideoWidth - 1];
    if (IsGfxDevice())
        GetGfxDevice().UploadTextureSubData2D(m_TexID, reinterpret_cast<std::uint8_t*>(m_ImageBuffer), m_PaddedWidth * m_PaddedHeight * 4, 0, 0,
                                              0, m_PaddedWidth, m_PaddedHeight, GetBufferTextureFormat(), GetActiveTextureColorSpace());
    m_DidUpdateThisFrame = true;
}

namespace
{
// One ARGB32 pixel (bytes A, R, G, B): alpha 255, as the buffer always holds.
inline std::uint32_t PackPixel(int luma, int red, int green, int blue)
{
    const int y = sAdjY[luma];
    // On a little-endian machine the lowest byte comes first in memory, which gives the order A,
    // R, G, B.
    return 0xFFu | (std::uint32_t(Clamp(y + red)) << 8) | (std::uint32_t(Clamp(y - green)) << 16) | (std::uint32_t(Clamp(y + blue)) << 24);
}
// Two buffer rows of whole 2x2 blocks. Restricted pointers: the stores
// never alias the planes or the tables, so nothing is reloaded per pixel.
void ConvertBlockRows(std::uint32_t* __restrict outA, std::uint32_t* __restrict outB, const std::uint8_t* __restrict lumaA,
                      const std::uint8_t* __restrict lumaB, const std::uint8_t* __restrict cbRow, const std::uint8_t* __restrict crRow, int step,
                      int columns)
{
    const int* __restrict adjY = sAdjY;
    const std::uint8_t* __restrict clamp = sClampBuff + 384;
    int x = 0;
#if defined(__SSE2__)
    // Eight columns (four blocks) at a time, equal to the tables: each term
    // keeps its own floor, and saturation is the clamp table's.
    if (step == 1)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i sixteen = _mm_set1_epi16(16);
        // 298 * d can reach 71222, too much for 16 bits. The factor is split as (16 d) * (298 *
        // 16), whose high 16 bits are (298 d) >> 8. For y = 235, 3504 * 4768 >> 16 = 254, as in
        // sAdjY.
        const __m128i lumaScale = _mm_set1_epi16(298 << 4);
        const __m128i bias = _mm_set1_epi16(128);
        const __m128i one = _mm_set1_epi16(1);
        // Each factor is paired with 128 to match the (e, 1) pairs built below, so one madd yields
        // k * e + 128 in 32 bits.
        const __m128i crr = _mm_set_epi16(128, 409, 128, 409, 128, 409, 128, 409);
        const __m128i crg = _mm_set_epi16(128, 208, 128, 208, 128, 208, 128, 208);
        const __m128i cbg = _mm_set_epi16(128, 100, 128, 100, 128, 100, 128, 100);
        const __m128i cbb = _mm_set_epi16(128, 516, 128, 516, 128, 516, 128, 516);
        const __m128i alpha = _mm_set1_epi8(char(0xFF));
        // (k * e + 128) >> 8 of four chroma values, each doubled for its two columns.
        auto term = [&](__m128i pairs, __m128i k) {
            const __m128i v = _mm_srai_epi32(_mm_madd_epi16(pairs, k), 8);
            const __m128i packed = _mm_packs_epi32(v, v);
            return _mm_unpacklo_epi16(packed, packed);
        };
        auto row = [&](std::uint32_t* __restrict out, const std::uint8_t* __restrict luma, __m128i red, __m128i green, __m128i blue) {
            const __m128i y8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma));
            const __m128i d = _mm_sub_epi16(_mm_unpacklo_epi8(y8, zero), sixteen);
            const __m128i y = _mm_mulhi_epi16(_mm_slli_epi16(d, 4), lumaScale); // (298 d) >> 8
            const __m128i r = _mm_packus_epi16(_mm_add_epi16(y, red), zero);
            const __m128i g = _mm_packus_epi16(_mm_sub_epi16(y, green), zero);
            const __m128i b = _mm_packus_epi16(_mm_add_epi16(y, blue), zero);
            // Interleaving A with R and G with B as bytes, then both as 16-bit units, gives A R G
            // B for each pixel.
            const __m128i ar = _mm_unpacklo_epi8(alpha, r);
            const __m128i gb = _mm_unpacklo_epi8(g, b);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(ar, gb));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(ar, gb));
        };
        // Reads exactly eight luma and four chroma bytes a round, so it stays within the given
        // columns. With 22 columns it covers 0 to 15 and the scalar loop does the rest.
        for (; x + 8 <= columns; x += 8)
        {
            std::int32_t cb4, cr4;
            std::memcpy(&cb4, cbRow + x / 2, 4);
            std::memcpy(&cr4, crRow + x / 2, 4);
            const __m128i cbE = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(cb4), zero), bias);
            const __m128i crE = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(cr4), zero), bias);
            const __m128i cbPairs = _mm_unpacklo_epi16(cbE, one);
            const __m128i crPairs = _mm_unpacklo_epi16(crE, one);
            const __m128i red = term(crPairs, crr);
            // The two terms are shifted before they are added, as in the tables. For cb = 129, cr
            // = 131 that gives 0 + 2 = 2, while one shift of the whole sum would give 852 >> 8 =
            // 3.
            const __m128i green = _mm_add_epi16(term(cbPairs, cbg), term(crPairs, crg));
            const __m128i blue = term(cbPairs, cbb);
            row(outA + x, lumaA + x, red, green, blue);
            row(outB + x, lumaB + x, red, green, blue);
        }
    }
#endif
    // Takes over where the vector loop stopped, or does the whole row when step is not 1. columns
    // must be even, since two pixels are written each time.
    for (; x < columns; x += 2)
    {
        const std::ptrdiff_t c = std::ptrdiff_t(x / 2) * step;
        const int cb = cbRow[c], cr = crRow[c];
        const int red = sAdjCrr[cr], green = sAdjCbg[cb] + sAdjCrg[cr], blue = sAdjCbb[cb];
        auto pack = [&](int luma) {
            const int y = adjY[luma];
            return 0xFFu | (std::uint32_t(clamp[y + red]) << 8) | (std::uint32_t(clamp[y - green]) << 16) | (std::uint32_t(clamp[y + blue]) << 24);
        };
        outA[x] = pack(lumaA[x]);
        outA[x + 1] = pack(lumaA[x + 1]);
        outB[x] = pack(lumaB[x]);
        outB[x + 1] = pack(lumaB[x + 1]);
    }
}
} // namespace

// Relies on the tables from the constructor. Each chroma sample serves a 2 x 2 block, so rows and
// columns advance by two. It only fills the buffer; UploadTextureData has to follow.
void BaseVideoTexture::YuvToRgb(const YuvFrame* frame)
{
    if (frame == nullptr || frame->u == nullptr || frame->height <= 0 || m_ImageBuffer == nullptr)
        return;
    const int width = frame->width;
    const int height = frame->height;
    const int lastRow = height - 1;
    const int lastColumn = width - 1;
    // Writes stay inside the buffer: a block's second column may lie beyond
    // it (odd widths), and only the spare row takes an odd height's extra row.
    const int columns = std::min(width + (width & 1), m_PaddedWidth);
    // Blocks whose two columns both lie in the picture and the buffer.
    const int pairedColumns = std::min(width, m_PaddedWidth) & ~1;
    const std::uint8_t* yBase = frame->y + std::ptrdiff_t(frame->offset_y) * frame->y_stride + frame->offset_x;
    const std::ptrdiff_t chromaBase = std::ptrdiff_t(frame->offset_y / 2) * frame->uv_stride + frame->offset_x / 2;
    const int step = frame->uv_step;
    for (int i = 0; i < height; i += 2)
    {
        const int rowA = i, rowB = i + 1;
        // Flips the picture: source row 0 goes to buffer row height - 1. With height 5 the last
        // block has rowA = 4 in buffer row 0 and rowB = 5 in row -1, the spare one.
        const int bufferA = height - 1 - rowA, bufferB = height - 1 - rowB;
        // A frame taller than the buffer loses its top rows. The limit can split a block: with
        // height 484 and 481 padded rows, i = 2 gives row 481, skipped, and row 480, written.
        const bool writeA = bufferA >= 0 && bufferA < m_PaddedHeight;
        const bool writeB = bufferB >= -1 && bufferB < m_PaddedHeight;
        // The odd last row reads the picture's last row (the planes may end there).
        const std::uint8_t* lumaA = yBase + std::ptrdiff_t(rowA) * frame->y_stride;
        const std::uint8_t* lumaB = yBase + std::ptrdiff_t(std::min(rowB, lastRow)) * frame->y_stride;
        std::uint32_t* outA = writeA ? BufferRow(bufferA) : nullptr;
        std::uint32_t* outB = writeB ? BufferRow(bufferB) : nullptr;
        // i is even, so the division is exact and moves on i / 2 chroma rows.
        const std::uint8_t* cbRow = frame->u + chromaBase + (std::ptrdiff_t(i) * frame->uv_stride) / 2;
        const std::uint8_t* crRow = frame->v + chromaBase + (std::ptrdiff_t(i) * frame->uv_stride) / 2;
        int x = 0;
        // The fast path writes both rows without checks, so it runs only if both exist; otherwise
        // the loop below handles the row from column 0.
        if (outA != nullptr && outB != nullptr)
        {
            ConvertBlockRows(outA, outB, lumaA, lumaB, cbRow, crRow, step, pairedColumns);
            x = pairedColumns;
        }
        // The edges: a last odd column, or rows that lie outside the buffer.
        for (; x < columns; x += 2)
        {
            const std::ptrdiff_t c = std::ptrdiff_t(x / 2) * step;
            const int cb = cbRow[c], cr = crRow[c];
            const int red = sAdjCrr[cr], green = sAdjCbg[cb] + sAdjCrg[cr], blue = sAdjCbb[cb];
            // Width 5 ends with a block at x = 4 whose second pixel repeats luma 4. If the buffer
            // has only five columns, second is false and that pixel is dropped.
            const int x1 = std::min(x + 1, lastColumn);
            const bool second = x + 1 < m_PaddedWidth;
            if (outA != nullptr)
            {
                outA[x] = PackPixel(lumaA[x], red, green, blue);
                if (second)
                    outA[x + 1] = PackPixel(lumaA[x1], red, green, blue);
            }
            if (outB != nullptr)
            {
                outB[x] = PackPixel(lumaB[x], red, green, blue);
                if (second)
                    outB[x + 1] = PackPixel(lumaB[x1], red, green, blue);
            }
        }
    }
}

void BaseVideoTexture::YUYVToRGBA(const std::uint16_t* source)
{
    YUYVToRGBA(source, m_PaddedWidth);
}

// stride counts 16-bit units, one per pixel, not bytes. Rows are flipped as in YuvToRgb.
void BaseVideoTexture::YUYVToRGBA(const std::uint16_t* source, int stride)
{
    const int width = GetDataWidth(), height = GetDataHeight();
    if (height <= 0 || width < 2 || source == nullptr || m_ImageBuffer == nullptr)
        return;
    const int rows = std::min(height, m_PaddedHeight);
    // Only whole pairs are converted: a width of 7 covers columns 0 to 5.
    const int pairs = std::min(width, m_PaddedWidth) / 2;
    for (int r = 0; r < rows; ++r)
    {
        const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(source + std::ptrdiff_t(r) * stride);
        std::uint32_t* out = BufferRow(height - 1 - r);
        if (height - 1 - r >= m_PaddedHeight)
            continue;
        for (int p = 0; p < pairs; ++p)
        {
            // Four bytes hold two pixels in the order Y0, Cb, Y1, Cr; both pixels share the
            // chroma.
            const int y0 = in[p * 4], cb = in[p * 4 + 1], y1 = in[p * 4 + 2], cr = in[p * 4 + 3];
            for (int k = 0; k < 2; ++k)
            {
                std::uint8_t red, green, blue;
                ConvertPixel(k == 0 ? y0 : y1, cb, cr, red, green, blue);
                out[p * 2 + k] = 0xFFu | (std::uint32_t(red) << 8) | (std::uint32_t(green) << 16) | (std::uint32_t(blue) << 24);
            }
        }
    }
}

bool BaseVideoTexture::ExtractImage(ImageReference* image, int) const
{
    if (m_ImageBuffer == nullptr || image == nullptr)
        return false;
    // Wraps the buffer without copying. The picture size with the padded stride leaves the spare
    // column and row out of the image.
    ImageReference source(m_VideoWidth, m_VideoHeight, m_PaddedWidth * 4, std::uint32_t(GetBufferTextureFormat()), m_ImageBuffer);
    image->BlitImage(source, ImageReference::BLIT_COPY);
    return true;
}

void BaseVideoTexture::UpdateVideoTextures()
{
    // A texture's update may destroy none but may create others: index, not iterators.
    std::vector<BaseVideoTexture*>& list = VideoList();
    // The size is read again each round, so a texture created by an Update is reached in the same
    // pass.
    for (size_t i = 0; i < list.size(); ++i)
    {
        BaseVideoTexture* texture = list[i];
        // Cleared before Update, so that an upload made there marks this frame; a texture that is
        // not playing stays unmarked by this pass.
        texture->m_DidUpdateThisFrame = false;
        if (texture->m_IsPlaying)
            texture->Update();
    }
}

void BaseVideoTexture::PauseVideoTextures()
{
    std::vector<BaseVideoTexture*>& list = VideoList();
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Pause();
}

void BaseVideoTexture::StopVideoTextures()
{
    std::vector<BaseVideoTexture*>& list = VideoList();
    for (size_t i = 0; i < list.size(); ++i)
    {
        list[i]->Stop();
        // Both hooks are empty in the base class; they matter only to subclasses that override
        // them, which see the unload before the upload.
        list[i]->UnloadFromGfxDevice(false);
        list[i]->UploadToGfxDevice();
    }
}

void BaseVideoTexture::SuspendVideoTextures()
{
    // Iterators are used here, so a Suspend override must not create or destroy video textures;
    // the same holds for Resume below.
    for (BaseVideoTexture* texture : VideoList())
        texture->Suspend();
}

void BaseVideoTexture::ResumeVideoTextures()
{
    for (BaseVideoTexture* texture : VideoList())
        texture->Resume();
}
