/*
 * Decodes JPEG or PNG bytes into a texture and encodes images as JPEG or PNG.
 * LoadMemoryBufferIntoTexture tries JPEG, then PNG, and falls back to a placeholder; a decoder
 * checks the declared size, shapes the texture, then writes rows either into level 0 or, for a DXT
 * texture, into an RGBA32 scratch buffer. That scratch belongs to LoadMemoryBufferIntoTexture,
 * which builds mip levels in it, compresses them into the texture and frees it even after a failed
 * decode. Stored rows run bottom first, so each codec loop reverses the row order.
 */
#include "Runtime/Graphics/Image/ImageConversion.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image/JPEGMemsrc.h"
#include "Runtime/Graphics/Image/DXTCompression.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// The decoders and encoders jump back from library errors with longjmp:
// between setjmp and the end of each such function only plain values and
// pointers are live (no objects with destructors), and locals changed after
// setjmp are volatile.

namespace
{
// Optional hook: ConvertImageToPNGFile hands it the finished bytes before writing them to disk,
// and null means no call.
ImageFileTransferFunc gImageFileTransfer = nullptr;

// 8 × 8 RGB24, a red question mark on white, stored rows bottom first.
const uint8_t kPlaceholderRows[8][8] = {
    {0, 0, 0, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 0, 0, 0},
    {0, 0, 0, 0, 1, 1, 0, 0}, {0, 1, 1, 0, 0, 1, 1, 0}, {0, 1, 1, 0, 0, 1, 1, 0}, {0, 0, 1, 1, 1, 1, 0, 0},
};

void FillPlaceholder(uint8_t* rgb)
{
    // Writes 8 * 8 * 3 = 192 bytes, so the caller first makes sure of an 8 x 8 RGB24 texture.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x, rgb += 3)
        {
            const bool red = kPlaceholderRows[y][x] != 0;
            rgb[0] = 255;
            rgb[1] = red ? 0 : 255;
            rgb[2] = red ? 0 : 255;
        }
}

bool MatchesTarget(const ImageLoadTarget& texture, int width, int height, int format)
{
    return texture.GetDataWidth() == width && texture.GetDataHeight() == height && texture.GetTextureFormat() == format;
}

// Gives the texture the image's size and format; false when it does not take them.
bool PrepareTexture(ImageLoadTarget& texture, int width, int height, int format)
{
    if (!MatchesTarget(texture, width, height, format))
        texture.InitTexture(width, height, format, texture.HasMipMap() ? 1 : 0, 1);
    return MatchesTarget(texture, width, height, format);
}

// Bytes of the RGBA32 decoder scratch: the whole chain with mip maps, else
// one level; 0 when the size fails the bound check or the sum overflows.
size_t ScratchBytes(uint32_t width, uint32_t height, bool mipMaps)
{
    if (!ImageSizeBoundCheck(width, height))
        return 0;
    // Halves the sides as CreateMipMap and CalculateMipMapOffset do, so the sum matches the
    // offsets they use: 4 x 4 with mip maps is 64 + 16 + 4 = 84 bytes. The 0x7FFFFFFF limit keeps
    // those offsets within int.
    uint64_t total = 0;
    uint64_t w = width, h = height;
    for (;;)
    {
        total += w * h * 4;
        if (total > 0x7FFFFFFFu)
            return 0;
        if (!mipMaps || (w == 1 && h == 1))
            break;
        w = std::max<uint64_t>(w / 2, 1);
        h = std::max<uint64_t>(h / 2, 1);
    }
    return size_t(total);
}

// A declared size is refused before anything is sized for it when it is
// above a fixed limit, or when the bytes after the header cannot carry that
// many pixels: a header alone must not cost the image's memory.
const uint64_t kMaxDecodedImagePixels = uint64_t(16384) * 16384;
// Deflate expands at most 1032 times (a 258-byte match coded in two bits).
const uint64_t kMaxDeflateExpansion = 1032;
// Every 8 x 8 block of the full-size component takes at least one bit of
// Huffman-coded scan data. Arithmetic-coded files may code flat areas in
// less and are held to the same rule.
const uint64_t kMaxJpegPixelsPerByte = 512;
// Keeps the products below from overflowing; far above any real file.
const uint64_t kMaxCountedDataBytes = uint64_t(1) << 40;

bool DeclaredSizeIsDeliverable(const char* kind, uint64_t width, uint64_t height, uint64_t deliverablePixels,
                               size_t dataBytes)
{
    // Callers derive deliverablePixels from the bytes left after the header and the format's best
    // ratio. For JPEG, 1000 bytes allow 1000 * 512 = 512000 pixels, so 800 x 640 just passes and
    // 801 x 640 is refused.
    const uint64_t pixels = width * height;
    if (pixels <= kMaxDecodedImagePixels && pixels <= deliverablePixels)
        return true;
    char message[192];
    if (pixels > kMaxDecodedImagePixels)
        std::snprintf(message, sizeof(message), "%s image of %llu x %llu pixels is larger than the %llu pixels an image may have",
                      kind, static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                      static_cast<unsigned long long>(kMaxDecodedImagePixels));
    else
        std::snprintf(message, sizeof(message), "%s image declares %llu x %llu pixels, more than its %zu bytes of data can hold",
                      kind, static_cast<unsigned long long>(width), static_cast<unsigned long long>(height), dataBytes);
    ErrorString(message);
    return false;
}

// The decoder's target rows: the scratch when compressing, else the
// texture's level 0. False when neither is usable.
bool GetTargetView(ImageLoadTarget& texture, int width, int height, int format, bool compress,
                   uint8_t** outScratch, ImageReference* view)
{
    // The decoders free this scratch on none of their paths: it belongs to
    // LoadMemoryBufferIntoTexture as soon as it is stored in outScratch. With mip maps it has room
    // for the whole chain, though the view covers level 0 only.
    if (compress)
    {
        const size_t bytes = ScratchBytes(uint32_t(width), uint32_t(height), texture.HasMipMap());
        if (!bytes)
            return false;
        *outScratch = new uint8_t[bytes];
        *view = ImageReference(width, height, width * 4, kTexFormatRGBA32, *outScratch);
        return true;
    }
    if (!texture.GetWriteImageReference(view, 0, 0))
        return false;
    // Rows are written whole: the view must be the image's size and format.
    return view->GetImageData() && view->GetWidth() == width && view->GetHeight() == height &&
           view->GetFormat() == uint32_t(format);
}

// ---------------------------------------------------------------------------
// JPEG

struct JpegErrorManager
{
    // Has to stay the first member: the library sees only this part, and the error handler casts
    // its address back to the whole struct.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

extern "C" void tovix_jpeg_error_exit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    // libjpeg expects error_exit not to return. The jump lands in the setjmp of the function that
    // set up this error manager, which must still be running.
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// libjpeg-turbo fixes JCS_RGB scanlines as red, green, blue (its RGB_RED is
// 0 and may not be changed), so colour rows need no reversal. A blue-first
// build of the library would set this false.
constexpr bool kJpegRedFirst = true;

bool LoadJpegIntoTexture(ImageLoadTarget& texture, const uint8_t* data, size_t size, bool compress,
                         uint8_t** outScratch)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager jerr;
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = tovix_jpeg_error_exit;
    if (setjmp(jerr.jump))
    {
        // Reached from later library errors. This releases the library's pools, including the row
        // buffer below; a scratch already handed out is left to the caller.
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_memory_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // Before starting: for progressive files the library sizes buffers for the whole image then.
    const size_t scanBytes = cinfo.src->bytes_in_buffer;
    // Reading the header stops at the first scan, so scanBytes is the compressed data still
    // unread.
    if (!DeclaredSizeIsDeliverable("JPEG", cinfo.image_width, cinfo.image_height,
                                   std::min<uint64_t>(scanBytes, kMaxCountedDataBytes) * kMaxJpegPixelsPerByte, scanBytes))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);

    const uint64_t rowBytes = uint64_t(cinfo.output_width) * uint64_t(cinfo.output_components);
    const int components = cinfo.output_components;
    // One component is grey and three are colour; CMYK files come out with four and are refused,
    // because the loop below has no conversion for them.
    if (rowBytes > 0x7FFFFFFFu || (components != 1 && components != 3))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Taken from the library's image pool, so destroying cinfo frees it on success and on error.
    JSAMPARRAY buffer = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, JDIMENSION(rowBytes), 1);

    const int width = int(cinfo.output_width), height = int(cinfo.output_height);
    const int format = compress ? kTexFormatDXT1 : kTexFormatRGB24;
    ImageReference view;
    if (!PrepareTexture(texture, width, height, format) ||
        !GetTargetView(texture, width, height, format, compress, outScratch, &view))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const int outBytes = compress ? 4 : 3;
    while (cinfo.output_scanline < cinfo.output_height)
    {
        // Read before jpeg_read_scanlines, which advances it. The file's first row is the top one:
        // with height 4, k = 0 goes to stored row 3.
        const int k = int(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, buffer, 1);
        const uint8_t* in = buffer[0];
        uint8_t* out = view.GetRowPtr(height - 1 - k);
        for (int x = 0; x < width; ++x, out += outBytes)
        {
            if (components == 1)
                out[0] = out[1] = out[2] = in[x];
            else
            {
                const uint8_t* p = in + 3 * x;
                out[0] = p[kJpegRedFirst ? 0 : 2];
                out[1] = p[1];
                out[2] = p[kJpegRedFirst ? 2 : 0];
            }
            if (compress)
                out[3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

const size_t kJpegChunkSize = 65535;

// A libjpeg destination that collects output in one fixed chunk and passes each full chunk to
// append. pub stays first because the callbacks cast cinfo->dest back to this type.
struct JpegMemoryDestination
{
    jpeg_destination_mgr pub;
    uint8_t* chunk;
    size_t chunkSize;
    // Bytes left in the chunk at the end; term_destination only records them, and
    // ConvertImageToJPGBuffer appends them.
    size_t lastChunkBytes;
    size_t* total;
    int fullChunks;
    std::vector<uint8_t>* output;
    void (*append)(std::vector<uint8_t>* output, const uint8_t* bytes, size_t count);
};

void EmptyBufferFunc(std::vector<uint8_t>* output, const uint8_t* bytes, size_t count)
{
    output->insert(output->end(), bytes, bytes + count);
}

void init_destination(j_compress_ptr cinfo)
{
    JpegMemoryDestination* dest = reinterpret_cast<JpegMemoryDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->chunk;
    dest->pub.free_in_buffer = dest->chunkSize;
    dest->lastChunkBytes = 0;
    dest->fullChunks = 0;
}

boolean empty_output_buffer(j_compress_ptr cinfo)
{
    JpegMemoryDestination* dest = reinterpret_cast<JpegMemoryDestination*>(cinfo->dest);
    // The library calls this when the chunk is full, and the whole chunk counts whatever
    // free_in_buffer says. Both pub fields must then be reset, or the next byte would land behind
    // the chunk.
    dest->append(dest->output, dest->chunk, dest->chunkSize);
    dest->pub.next_output_byte = dest->chunk;
    dest->pub.free_in_buffer = dest->chunkSize;
    ++dest->fullChunks;
    return TRUE;
}

void term_destination(j_compress_ptr cinfo)
{
    JpegMemoryDestination* dest = reinterpret_cast<JpegMemoryDestination*>(cinfo->dest);
    // 70000 bytes of JPEG data leave one full chunk of 65535 already appended and 4465 recorded
    // here.
    dest->lastChunkBytes = dest->chunkSize - dest->pub.free_in_buffer;
    if (dest->total)
        *dest->total += dest->lastChunkBytes;
}

// ---------------------------------------------------------------------------
// PNG

struct PngMemoryReader
{
    const uint8_t* data;
    size_t remaining;
};

void PngReadFromMemoryFunc(png_structp png, png_bytep out, png_size_t size)
{
    PngMemoryReader* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    // A short read must not leave the request unfilled: libpng would decode
    // whatever the buffer held before.
    if (size > reader->remaining)
        png_error(png, "Read past the end of the PNG data");
    std::memcpy(out, reader->data, size);
    reader->data += size;
    reader->remaining -= size;
}

void PngReadWarningFunc(png_structp, png_const_charp) {}

void PngWriteToMemoryFunc(png_structp png, png_bytep data, png_size_t size)
{
    std::vector<uint8_t>* output = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    output->insert(output->end(), data, data + size);
}

// Must exist though it does nothing: given null, libpng installs a default flush that treats the
// io pointer as a FILE, and here it is a vector.
void PngWriteFlushFunc(png_structp) {}

bool LoadPngIntoTexture(ImageLoadTarget& texture, const uint8_t* data, size_t size, bool compress, uint8_t** outScratch)
{
    // The signature takes 8 bytes, so shorter input is refused before the comparison. Whatever the
    // JPEG decoder turned down arrives here, null data included.
    if (!data || size <= 7 || !png_check_sig(const_cast<png_bytep>(data), 8))
        return false;
    // With no error function given, libpng's default one jumps to png_jmpbuf, so the setjmp below
    // has to come before the first reading call.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngReadWarningFunc);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] rows;
        return false;
    }
    PngMemoryReader reader = {data, size};
    png_set_read_fn(png, &reader, PngReadFromMemoryFunc);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // The image data is at least width x height x bits per pixel / 8 bytes once inflated.
    const uint64_t bitsPerPixel = uint64_t(png_get_channels(png, info)) * uint64_t(bitDepth);
    // 100 unread bytes at 32 bits per pixel allow 100 * 1032 * 8 / 32 = 25800 pixels.
    const uint64_t inflatedBits = std::min<uint64_t>(reader.remaining, kMaxCountedDataBytes) * kMaxDeflateExpansion * 8;
    if (!DeclaredSizeIsDeliverable("PNG", width, height, bitsPerPixel ? inflatedBits / bitsPerPixel : 0, reader.remaining))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // The transforms from here to the filler bring the colour types to four 8-bit channels: 16-bit
    // samples are cut to 8, packed ones and palettes are expanded, a tRNS chunk becomes alpha and
    // grey becomes RGB.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand(png);
    if (hasTransparency)
        png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Alpha moves to the front for an ARGB32 texture; the scratch used for compression is RGBA32
    // and keeps it last. The filler below follows the same rule.
    if (!compress)
        png_set_swap_alpha(png);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;
    if (!hasAlpha)
        png_set_filler(png, 0xFF, compress ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    // Gives 7 for an interlaced file and 1 otherwise, and has to be called before
    // png_read_update_info.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int format = compress ? kTexFormatDXT5 : kTexFormatARGB32;
    ImageReference view;
    // The row size now reflects the transforms, and rows are written at full length, so it must be
    // exactly four bytes per pixel. png_error jumps to the handler above, which cleans up and
    // returns false.
    if (height >= (1u << 30) || png_get_rowbytes(png, info) != size_t(width) * 4 ||
        !PrepareTexture(texture, int(width), int(height), format) ||
        !GetTargetView(texture, int(width), int(height), format, compress, outScratch, &view))
        png_error(png, "PNG image does not fit the texture");

    // Interlaced passes return to the same rows to fill in more pixels, so all row pointers are
    // needed at once. The top row of the file goes to the last stored row.
    rows = new png_bytep[height];
    for (png_uint_32 k = 0; k < height; ++k)
        rows[k] = view.GetRowPtr(int(height - 1 - k));
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, rows, nullptr, height);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    return true;
}

bool WriteBytesToPath(const uint8_t* bytes, size_t size, const char* path)
{
    // Replaces the file, writes, closes. Not the file layer's WriteBytesToFile:
    // failures are the caller's to report, and a failed close is a failed write.
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    // fclose comes first in the expression, so the file is closed after a short write too.
    return std::fclose(file) == 0 && written;
}
} // namespace

// ---------------------------------------------------------------------------

bool ImageSizeBoundCheck(uint32_t width, uint32_t height)
{
    if (width > 0xFFFFFFFCu || height > 0xFFFFFFFCu)
        return false;
    // Multiplied in 64 bits: 65536 x 65535 passes, while 65536 x 65536 is 2^32 and fails.
    return uint64_t(width) * uint64_t(height) <= 0xFFFFFFFFu;
}

void SetImageFileTransferFunc(ImageFileTransferFunc func)
{
    gImageFileTransfer = func;
}

bool LoadMemoryBufferIntoTexture(ImageLoadTarget& texture, const void* data, size_t size,
                                 LoadImageCompression compression, bool markNonReadable)
{
    if (!texture.IsDXTSupported())
        compression = kNoCompression;
    const bool compress = compression != kNoCompression;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);

    uint8_t* scratch = nullptr;
    bool loaded = LoadJpegIntoTexture(texture, bytes, bytes ? size : 0, compress, &scratch);
    if (!loaded)
    {
        // The JPEG decoder can fail after handing out a scratch, which the PNG decoder would
        // overwrite and leak.
        delete[] scratch;
        scratch = nullptr;
        loaded = LoadPngIntoTexture(texture, bytes, size, compress, &scratch);
    }
    if (!loaded)
    {
        delete[] scratch;
        scratch = nullptr;
        texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1);
        if (MatchesTarget(texture, 8, 8, kTexFormatRGB24) && texture.GetRawImageData())
            FillPlaceholder(texture.GetRawImageData());
    }

    // Asked of the texture, because a placeholder is RGB24 even when compression was requested.
    const int format = texture.GetTextureFormat();
    const bool compressed = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    if (compressed && scratch && texture.GetRawImageData())
    {
        const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
        const bool dxt5 = format == kTexFormatDXT5, dither = compression == kCompressDithered;
        uint8_t* raw = texture.GetRawImageData();
        FastCompressImage(width, height, scratch, raw, dxt5, dither);
        if (texture.HasMipMap())
        {
            CreateMipMap(scratch, width, height, 1, kTexFormatRGBA32);
            const int levels = texture.CountDataMipmaps();
            // Source and target offsets differ because each counts in its own format: for 8 x 8,
            // level 1 starts 256 bytes into the scratch but 64 bytes into DXT5 data.
            for (int i = 1; i < levels; ++i)
                FastCompressImage(std::max(width >> i, 1), std::max(height >> i, 1),
                                  scratch + CalculateMipMapOffset(width, height, kTexFormatRGBA32, i),
                                  raw + CalculateMipMapOffset(width, height, format, i), dxt5, dither);
        }
    }
    delete[] scratch;

    if (markNonReadable)
        texture.MakeNonReadable();
    // Mip levels of a decoded DXT texture are filled by now, while for an uncompressed one only
    // level 0 has been written.
    if (compressed)
        texture.UpdateImageDataDontTouchMipmap();
    else
        texture.UpdateImageData();
    // The placeholder is no picture of the bytes: callers learn that they did not decode.
    return loaded;
}

bool ConvertImageToPNGBuffer(const ImageReference& image, std::vector<uint8_t>& output)
{
    // A view without pixels would write an uninitialised buffer.
    if (!image.IsValidImage())
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // On the heap because longjmp must not skip the destructor of a local Image.
    Image* volatile temp = nullptr;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        delete temp;
        return false;
    }
    // Encoded bytes are appended and output is not cleared, so a caller that wants just this PNG
    // passes it empty. After a failure it can hold part of a PNG.
    output.reserve(std::max<size_t>(output.capacity(), 4096));
    png_set_write_fn(png, &output, PngWriteToMemoryFunc, PngWriteFlushFunc);
    png_set_compression_level(png, 1);

    const uint32_t source = image.GetFormat();
    // Formats without alpha are written as three channels. The others, Alpha8 included, go through
    // RGBA32.
    const bool rgb = source == kTexFormatRGB24 || source == kTexFormatBGR24 || source == kTexFormatRGB565;
    const int width = image.GetWidth(), height = image.GetHeight();
    temp = new Image(width, height, rgb ? kTexFormatRGB24 : kTexFormatRGBA32);
    temp->BlitImage(image, ImageReference::BLIT_COPY);

    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG wants the top row first, and the top row is stored last.
    for (int y = height - 1; y >= 0; --y)
        png_write_row(png, temp->GetRowPtr(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    delete temp;
    return !output.empty();
}

bool ConvertImageToJPGBuffer(const ImageReference& image, std::vector<uint8_t>& output, int quality)
{
    if (!image.IsValidImage())
        return false;
    const int width = image.GetWidth(), height = image.GetHeight();
    // The three-byte layout that the library reads as red, green, blue.
    Image* volatile temp = new Image(width, height, kJpegRedFirst ? kTexFormatRGB24 : kTexFormatBGR24);
    temp->BlitImage(image, ImageReference::BLIT_COPY);
    uint8_t* volatile chunk = nullptr;

    jpeg_compress_struct cinfo;
    JpegErrorManager jerr;
    cinfo.err = jpeg_std_error(&jerr.pub);
    // The library's default handler ends the process; trap its errors.
    jerr.pub.error_exit = tovix_jpeg_error_exit;
    if (setjmp(jerr.jump))
    {
        jpeg_destroy_compress(&cinfo);
        TOVIX_FREE(kMemMallocFree, chunk);
        delete temp;
        return false;
    }
    jpeg_create_compress(&cinfo);
    chunk = static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED(kMemMallocFree, kJpegChunkSize, 16));
    // Lives in the library's permanent pool and goes with jpeg_destroy_compress, so it must not be
    // used after that call.
    JpegMemoryDestination* dest = static_cast<JpegMemoryDestination*>(
        (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(JpegMemoryDestination)));
    dest->pub.init_destination = init_destination;
    dest->pub.empty_output_buffer = empty_output_buffer;
    dest->pub.term_destination = term_destination;
    dest->chunk = chunk;
    dest->chunkSize = kJpegChunkSize;
    dest->lastChunkBytes = 0;
    dest->total = nullptr;
    dest->fullChunks = 0;
    dest->output = &output;
    dest->append = EmptyBufferFunc;
    cinfo.dest = &dest->pub;

    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space set first, and resets the quantisation tables, so jpeg_set_quality has
    // to follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, FALSE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = height - 1; y >= 0; --y)
    {
        JSAMPROW row = temp->GetRowPtr(y);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // jpeg_finish_compress has called term_destination, so the count of leftover bytes is final.
    // This has to run before dest and chunk are released.
    if (dest->lastChunkBytes)
        dest->append(&output, chunk, dest->lastChunkBytes);
    jpeg_destroy_compress(&cinfo);
    TOVIX_FREE(kMemMallocFree, chunk);
    delete temp;
    return true;
}

bool ConvertImageToPNGFile(const ImageReference& image, const char* path)
{
    std::vector<uint8_t> bytes;
    if (!ConvertImageToPNGBuffer(image, bytes))
        return false;
    // Runs before the file write and does not replace it; the return value reports only the
    // encoding and the write.
    if (gImageFileTransfer)
        gImageFileTransfer(path, bytes.data(), bytes.size());
    return WriteBytesToPath(bytes.data(), bytes.size(), path);
}
