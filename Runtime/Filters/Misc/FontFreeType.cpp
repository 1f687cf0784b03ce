/*
 * Finds FreeType faces for a font's names and turns single characters into 8-bit alpha bitmaps for
 * the glyph cache. InitializeFontFreeType creates one shared library, which the face and bitmap
 * code reads through GetFontFreeTypeLibrary, and CleanupFontFreeType tears it down. Faces come
 * from the font's own bytes or from installed font files and are kept in a map by family and
 * style, so that later requests reuse them. GetCharacterBitmap ties this together: it picks a
 * face, sets transform and size, loads, measures, renders and, where needed, converts the glyph.
 * The result lies in memory that the next glyph reuses.
 */
#include "Runtime/Filters/Misc/FontFreeType.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/OSFonts.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
FT_Library g_ftLib = nullptr;
bool g_ftLibInitialized = false;
FT_Bitmap g_bitmap8bpp;
bool g_bitmap8bppInitialized = false;
// The memory record of each library made here; FreeType keeps it but does not free it.
std::vector<std::pair<FT_Library, FT_Memory>> g_LibraryMemory;

void* FTAlloc(FT_Memory, long size)
{
    return TOVIX_MALLOC_ALIGNED_NULL(kMemFont, size_t(size), 16);
}

void FTFree(FT_Memory, void* block)
{
    TOVIX_FREE(kMemFont, block);
}

void* FTRealloc(FT_Memory, long, long newSize, void* block)
{
    return TOVIX_REALLOC_ALIGNED(kMemFont, block, size_t(newSize), 16);
}

int StyleOfFace(FT_Face face)
{
    return ((face->style_flags & FT_STYLE_FLAG_BOLD) ? kStyleFlagBold : 0) |
           ((face->style_flags & FT_STYLE_FLAG_ITALIC) ? kStyleFlagItalic : 0);
}

bool RemoveFirst(std::string& name, const char* part)
{
    const size_t at = name.find(part);
    if (at == std::string::npos)
        return false;
    name.erase(at, std::strlen(part));
    return true;
}
} // namespace

// ---- the library

int Tovix_FT_Init_FreeType(FT_Library* library, const FT_MemoryRec_* memoryTemplate)
{
    // The record must outlive this call, since the library goes on allocating through it, while
    // the caller's template may sit on the stack, as it does in InitializeFontFreeType.
    FT_Memory memory = static_cast<FT_Memory>(TOVIX_MALLOC_NULL(kMemFont, sizeof(FT_MemoryRec_)));
    if (memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Out_Of_Memory;
    }
    *memory = *memoryTemplate;
    const FT_Error error = FT_New_Library(memory, library);
    if (error != 0)
    {
        TOVIX_FREE(kMemFont, memory);
        return error;
    }
    FT_Add_Default_Modules(*library);
    g_LibraryMemory.push_back(std::make_pair(*library, memory));
    return 0;
}

int Tovix_FT_Done_FreeType(FT_Library library)
{
    if (library == nullptr)
        return 0;
    // The library must go first: tearing it down frees its blocks through the record that is
    // released just after.
    FT_Done_Library(library);
    for (size_t i = 0; i < g_LibraryMemory.size(); ++i)
        if (g_LibraryMemory[i].first == library)
        {
            TOVIX_FREE(kMemFont, g_LibraryMemory[i].second);
            g_LibraryMemory.erase(g_LibraryMemory.begin() + long(i));
            break;
        }
    return 0;
}

void InitializeFontFreeType()
{
    FT_MemoryRec_ memory;
    memory.user = nullptr;
    memory.alloc = &FTAlloc;
    memory.free = &FTFree;
    memory.realloc = &FTRealloc;
    if (Tovix_FT_Init_FreeType(&g_ftLib, &memory) != 0)
    {
        g_ftLib = nullptr;
        ErrorString("Could not initialize FreeType");
    }
    // Set after a failure too; the null library then makes Tovix_FT_Done_FreeType return at once
    // at cleanup.
    g_ftLibInitialized = true;
}

void CleanupFontFreeType()
{
    // The conversion buffer was allocated through the library, so it has to be released while that
    // still exists.
    if (g_bitmap8bppInitialized)
        FT_Bitmap_Done(g_ftLib, &g_bitmap8bpp);
    g_bitmap8bppInitialized = false;
    if (g_ftLibInitialized)
        Tovix_FT_Done_FreeType(g_ftLib);
    g_ftLib = nullptr;
    g_ftLibInitialized = false;
    CleanupOSFonts();
}

FT_Library GetFontFreeTypeLibrary()
{
    return g_ftLib;
}

int GetLoadTarget(int size, int renderingMode)
{
    switch (renderingMode)
    {
        case 0: return FT_LOAD_NO_HINTING;
        case 1: return FT_LOAD_DEFAULT;
        case 2: return int(FT_LOAD_TARGET_MONO);
        case 3: return kAntiAliasingThreshold < size ? FT_LOAD_NO_HINTING : int(FT_LOAD_TARGET_MONO);
        default:
            ErrorString("Unknown font rendering mode.");
            return FT_LOAD_NO_HINTING;
    }
}

// ---- faces

FT_Face DynamicFontData::FindFace(const FontRefView& ref) const
{
    Faces::const_iterator found = m_Faces.find(ref);
    return found != m_Faces.end() ? found->second : nullptr;
}

void DynamicFontData::AddFace(const FontRef& ref, FT_Face face)
{
    // The map owns its faces. If the key is taken, the face already there stays and the new one is
    // closed, so a caller must not go on using the pointer it passed in.
    if (!m_Faces.insert(std::make_pair(ref, face)).second && face != nullptr)
        FT_Done_Face(face);
}

// Has to run while the library is alive, because FT_Done_Library destroys its remaining faces and
// the pointers here would dangle. Null entries stand for files that would not open.
void DynamicFontData::CloseFaces()
{
    for (Faces::value_type& entry : m_Faces)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
    m_Faces.clear();
}

FT_Face DynamicFontData::GetFaceForFontRef(const FontRefView& ref, const std::vector<PPtr<Font>>& fallbacks)
{
    Faces::const_iterator found = m_Faces.find(ref);
    if (found != m_Faces.end())
        return found->second;
    // A face from a fallback font stays in that font's map and is not entered here, so that its
    // owner alone closes it.
    for (const PPtr<Font>& fallback : fallbacks)
        if (Font* font = fallback)
            if (font->GetDynamicFontData().HasFontRef(ref))
                return font->GetDynamicFontData().FindFace(ref);
    FT_Library library = GetFontFreeTypeLibrary();
    const FontRef key(std::string(ref.family), ref.style);
    const OSFont* installed = FindOSFont(key);
    if (installed == nullptr || library == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, installed->path.c_str(), installed->faceIndex, &face) != 0)
        face = nullptr;
    m_Faces[key] = face;
    return face;
}

FT_Face DynamicFontData::GetFaceForCharacterIfAvailableInFont(const FontRefView& ref, const std::vector<PPtr<Font>>& fallbacks,
                                                              unsigned int character)
{
    FT_Face face = GetFaceForFontRef(ref, fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, character) != 0)
        return face;
    if (ref.style != 0)
    {
        face = GetFaceForFontRef(FontRefView(ref.family, 0), fallbacks);
        if (face != nullptr && FT_Get_Char_Index(face, character) != 0)
            return face;
    }
    return nullptr;
}

FT_Face DynamicFontData::GetFaceForCharacter(const std::vector<std::string>& names, const std::vector<PPtr<Font>>& fallbacks,
                                             unsigned int style, unsigned int character)
{
    for (const std::string& name : names)
    {
        if (FT_Face face = GetFaceForCharacterIfAvailableInFont(FontRefView(name, int(style)), fallbacks, character))
            return face;
        if (name.find(" Bold") == std::string::npos && name.find(" Italic") == std::string::npos)
            continue;
        // Style words inside a name become flags: "Foo Bold Italic" with style 0 is retried as
        // "Foo" with the bold and italic flags, which matches faces entered under the plain family
        // name.
        std::string shortened = name;
        unsigned int widened = style;
        if (RemoveFirst(shortened, " Bold"))
            widened |= kStyleFlagBold;
        if (RemoveFirst(shortened, " Italic"))
            widened |= kStyleFlagItalic;
        if (shortened != name)
            if (FT_Face face = GetFaceForCharacterIfAvailableInFont(FontRefView(shortened, int(widened)), fallbacks, character))
                return face;
    }
    for (const std::string& family : GetFallbacks())
        if (FT_Face face = GetFaceForCharacterIfAvailableInFont(FontRefView(family, int(style)), fallbacks, character))
            return face;
    return nullptr;
}

void Font::SetupDynamicFont()
{
    FT_Library library = GetFontFreeTypeLibrary();
    if (m_FontData.empty() || library == nullptr)
        return;
    FT_Face face = nullptr;
    // FreeType reads from these bytes for as long as the faces live and does not copy them, so
    // m_FontData must not be changed or freed before CloseFaces.
    const FT_Byte* bytes = reinterpret_cast<const FT_Byte*>(m_FontData.data());
    if (FT_New_Memory_Face(library, bytes, FT_Long(m_FontData.size()), 0, &face) != 0)
    {
        ErrorStringObject("Failed to load font from memory", GetInstanceID());
        return;
    }
    // The face's own name string belongs to FreeType: an unnamed face is entered under a name of ours.
    const std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
    if (m_FontNames.empty() || m_FontNames[0] != family)
        m_FontNames.insert(m_FontNames.begin(), family);
    const int style = StyleOfFace(face);
    m_DynamicFontData.AddFace(FontRef(family, style), face);
    if (style != 0)
    {
        // A bold or italic file is entered under style 0 too, so that plain requests find it. It
        // needs a second face object, because CloseFaces closes each entry and a shared pointer
        // would be closed twice.
        FT_Face regular = nullptr;
        if (FT_New_Memory_Face(library, bytes, FT_Long(m_FontData.size()), 0, &regular) == 0)
            m_DynamicFontData.AddFace(FontRef(family, 0), regular);
    }
}

// ---- rasterisation

namespace
{
// The longer side in texels of the loaded glyph's bitmap: its outline's box
// on the pixel grid, or the bitmap a bitmap face already holds.
unsigned SideOfLoadedGlyph(FT_GlyphSlot slot)
{
    if (slot->format == FT_GLYPH_FORMAT_BITMAP)
        return std::max(slot->bitmap.width, slot->bitmap.rows);
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return 0;
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // Coordinates are in 1/64 pixel; the maximum is rounded up and the minimum down. With xMin -10
    // and xMax 130 that is 3 - (-1) = 4 texels. The 64-bit sums keep huge boxes from overflowing.
    const long long width = ((static_cast<long long>(box.xMax) + 63) >> 6) - (static_cast<long long>(box.xMin) >> 6);
    const long long height = ((static_cast<long long>(box.yMax) + 63) >> 6) - (static_cast<long long>(box.yMin) >> 6);
    return unsigned(std::min<long long>(std::max(width, height), 0xFFFFFFFFll));
}
} // namespace

const uint8_t* Font::GetCharacterBitmap(unsigned int& width, unsigned int& height, unsigned int& pitch, Rectf& vert, float& advance,
                                        unsigned int character, int size, unsigned int style, unsigned int maxSide,
                                        bool* tooLarge)
{
    if (tooLarge != nullptr)
        *tooLarge = false;
    width = height = pitch = 0;
    vert = Rectf();
    advance = 0;
    if (size == 0)
        size = m_FontSize;
    FT_Face face = m_DynamicFontData.GetFaceForCharacter(m_FontNames, m_FallbackFonts, style, character);
    if (face == nullptr)
    {
        Font* builtin = static_cast<Font*>(GetBuiltinResourceManager().GetResource(ClassID(Font), "Arial.ttf"));
        if (builtin != nullptr && builtin != this)
            face = builtin->m_DynamicFontData.GetFaceForCharacter(m_FontNames, builtin->m_FallbackFonts, style, character);
    }
    if (face == nullptr)
        return nullptr;

    FT_Matrix transform;
    // 16.16 fixed point: 0x14000 widens by 1.25 and 0x4000 slants by a quarter of the height.
    // Styles the face already has are left alone. The face remembers its transform and is shared
    // between requests, so the identity has to be set as well.
    transform.xx = ((style & kStyleFlagBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD)) ? 0x14000 : 0x10000;
    transform.xy = ((style & kStyleFlagItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC)) ? 0x4000 : 0;
    transform.yx = 0;
    transform.yy = 0x10000;
    FT_Set_Transform(face, &transform, nullptr);
    // Setting the size again resets the face's scaling: skip it when it holds.
    const FT_F26Dot6 charHeight = FT_F26Dot6(float(size) * 64.0f);
    // At 72 dpi a point is a pixel: size 16 gives 1024 in 1/64 units, and 1024 >> 6 is compared
    // with the 16 pixels per em in force.
    if (face->size == nullptr || face->size->metrics.x_ppem != FT_UShort(charHeight >> 6) ||
        face->size->metrics.y_ppem != FT_UShort(charHeight >> 6) || (charHeight & 63) != 0)
        FT_Set_Char_Size(face, 0, charHeight, 72, 72);

    const FT_UInt glyph = FT_Get_Char_Index(face, character);
    if (glyph == 0)
        return nullptr;
    const int loadFlags = GetLoadTarget(size, m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyph, loadFlags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    // Measured before rendering: the bitmap of a huge size costs its whole area.
    if (maxSide > 0 && SideOfLoadedGlyph(slot) > maxSide)
    {
        // Width and height are still 0 here, as for a missing glyph, so this flag is what tells
        // the two apart.
        if (tooLarge != nullptr)
            *tooLarge = true;
        return nullptr;
    }
    // The render mode sits in the flags from bit 16 up: FT_LOAD_TARGET_MONO shifts down to
    // monochrome, the unhinted and default flags to normal smoothing. Bitmap glyphs are already
    // pixels.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_Render_Mode(loadFlags >> 16)) != 0)
        return nullptr;

    FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!g_bitmap8bppInitialized)
        {
            FT_Bitmap_Init(&g_bitmap8bpp);
            g_bitmap8bppInitialized = true;
        }
        if (FT_Bitmap_Convert(GetFontFreeTypeLibrary(), bitmap, &g_bitmap8bpp, 4) != 0)
            return nullptr;
        bitmap = &g_bitmap8bpp;
        // Converted pixels run from 0 to num_grays - 1. For monochrome num_grays is 2, the scale
        // is 1, and a set pixel goes from 1 to 255.
        if (bitmap->num_grays != 256 && bitmap->num_grays > 1)
        {
            // Only the pixels: the conversion reuses one buffer and leaves the
            // padding of each row as the glyph before left it, already scaled.
            const float scale = 1.0f / float(bitmap->num_grays - 1);
            const size_t pitch = size_t(std::abs(bitmap->pitch));
            for (size_t row = 0; row < bitmap->rows; ++row)
            {
                uint8_t* pixels = bitmap->buffer + row * pitch;
                for (size_t x = 0; x < bitmap->width; ++x)
                    pixels[x] = uint8_t(float(pixels[x]) * scale * 255.0f);
            }
        }
    }
    width = bitmap->width;
    height = bitmap->rows;
    pitch = unsigned(std::abs(bitmap->pitch));
    // The top is measured from the ascent line and the height is negative, since rows run
    // downwards: bitmap_top 12, m_Ascent 15 and 12 rows give y -3 and height -12.
    vert = Rectf(float(slot->bitmap_left), float(slot->bitmap_top) - m_Ascent, float(width), -float(height));
    // The metrics are those of the untransformed glyph: synthetic styles keep the pen.
    advance = std::floor(float(slot->metrics.horiAdvance) / 64.0f + 0.5f);
    // A blank such as a space has no pixels but keeps the advance set above, so callers must read
    // it even when null comes back.
    if (width * height == 0)
        return nullptr;
    return bitmap->buffer;
}
