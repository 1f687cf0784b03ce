/*
 * Keeps a font's character table in two forms: m_CharacterRects is the list that is transferred,
 * and the direct and sorted tables are copies of it made for look-ups. CacheRects rebuilds the
 * copies from the list, so it has to run after the list is replaced or edited, while
 * AddCharacterInfoEntry updates both forms at once. Every look-up passes through LookUp, which
 * settles size and style, applies the case rule and start offset, and then picks a table. Loading
 * goes through Transfer and AwakeFromLoad; the latter turns old grid fonts into pixel units before
 * it fills the look-up tables.
 */
#include "Runtime/Filters/Misc/Font.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Filters/Misc/FontFreeType.h"
#include "Runtime/Filters/Misc/FontServices.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/TextureDeviceHooks.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int Font::s_FrameCount = 0;

namespace
{
const int kDirectTableSize = 256;
// Old grid fonts store their cell counts; anything outside this range divides
// by zero or allocates without bound.
const int kMaxGridCells = 256;

// The limit itself passes on both sides: 1000000 and -1000000 are metrics, 1000001 is not. NaN and
// infinities fail the isfinite test.
bool IsFontMetric(float value)
{
    return std::isfinite(value) && std::fabs(value) <= kMaxFontMetric;
}

bool IsFontMetric(const Rectf& rect)
{
    return IsFontMetric(rect.x) && IsFontMetric(rect.y) && IsFontMetric(rect.width) && IsFontMetric(rect.height);
}

// Takes the fallback when the value is not a font metric; true when it did.
bool RepairMetric(float& value, float fallback)
{
    if (IsFontMetric(value))
        return false;
    value = fallback;
    return true;
}

// The test is written negated so that NaN, for which every comparison is false, also returns 0.
// Converting a float outside the range of int is undefined in C++, so the range check has to come
// before the cast. 13.9 gives 13 and -13.9 gives -13.
int FontSizeFromStoredFloat(float stored)
{
    if (!(std::fabs(stored) < 2147483520.0f))
        return 0;
    return int(stored); // truncates toward zero
}
} // namespace

// The object is built on the first call, so callers do not depend on the order in which static
// objects are initialised. They all share this one instance.
FontServices& GetFontServices()
{
    static FontServices services;
    return services;
}

// Only the low bytes take part, so codes 0x0041 and 0x0141 compare as equal. Bytes from 0x80 up
// count as negative: 0xE9 is -23 and sorts before 'A', which is 65. A binary search over the
// kerning pairs must use this same order.
bool Font::KerningCompare::operator()(const KerningPair& a, const KerningPair& b) const
{
    const signed char a1 = static_cast<signed char>(a.first & 0xff), b1 = static_cast<signed char>(b.first & 0xff);
    if (a1 != b1)
        return a1 < b1;
    return static_cast<signed char>(a.second & 0xff) < static_cast<signed char>(b.second & 0xff);
}

Font::Font(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    // Gives the scalar members that have no initialiser in the class their first values. During
    // construction the virtual call resolves to Font's own Reset.
    Reset();
}

Font::~Font()
{
}

bool Font::CharacterInfo::IsUsable() const
{
    return IsFontMetric(uv) && IsFontMetric(vert) && IsFontMetric(width);
}

void Font::CheckConsistency()
{
    Super::CheckConsistency();
    // The fallbacks repeat the values set in Reset; change them together. A negative m_PixelScale
    // passes here, because that sign is how AwakeFromLoad recognises an old grid font.
    bool repaired = RepairMetric(m_Kerning, 1.0f);
    // The |= evaluates its right side whatever the flag already holds. With a short-circuiting ||
    // the first repair would skip the checks of the remaining values.
    repaired |= RepairMetric(m_LineSpacing, 0.1f);
    repaired |= RepairMetric(m_PixelScale, 0.1f);
    repaired |= RepairMetric(m_Ascent, 0.0f);
    // Taken before the erasures, so that the differences afterwards give the dropped counts for
    // the message and show whether anything was removed.
    const size_t rects = m_CharacterRects.size(), pairs = m_KerningValues.size();
    m_CharacterRects.erase(std::remove_if(m_CharacterRects.begin(), m_CharacterRects.end(),
                                          [](const CharacterInfo& info) { return !info.IsUsable(); }),
                           m_CharacterRects.end());
    m_KerningValues.erase(std::remove_if(m_KerningValues.begin(), m_KerningValues.end(),
                                         [](const std::pair<KerningPair, float>& pair) { return !IsFontMetric(pair.second); }),
                          m_KerningValues.end());
    if (!repaired && rects == m_CharacterRects.size() && pairs == m_KerningValues.size())
        return;
    const std::string message =
        Format("Font '%s' stores metrics that are not finite or beyond %g: %zu characters and %zu kerning pairs are dropped, "
               "other values take their defaults",
               GetName(), double(kMaxFontMetric), rects - m_CharacterRects.size(), pairs - m_KerningValues.size());
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
}

void Font::Reset()
{
    Super::Reset();
    m_AsciiStartOffset = 0;
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_CharacterSpacing = 1;
    m_CharacterPadding = 0;
    m_FontSize = 0;
    m_ConvertCase = 0;
    m_DefaultMaterial = PPtr<Material>();
    m_Texture = PPtr<Tovix::Texture>();
    m_PixelScale = 0.1f;
    m_CharacterRects.clear();
    m_KerningValues.clear();
    // The faces read the bytes in m_FontData, so they are closed before the next line clears them.
    m_DynamicFontData.CloseFaces();
    m_FontData.clear();
    m_Ascent = 0;
    m_DefaultStyle = 0;
    m_FontNames.clear();
    m_FallbackFonts.clear();
    m_FontRenderingMode = 0;
    // The table has kDirectTableSize entries at all times, which lets LookUp index it after
    // checking the glyph number alone. An empty slot is a default entry with width 0.
    m_DirectCharacterRects.assign(kDirectTableSize, CharacterInfo());
    m_SortedCharacterRects.clear();
    m_TextureWidth = m_TextureHeight = 256;
    m_PackingAreaSize = 1;
    m_PackingAreaIndex = 0;
    ResetPackingData();
}

int Font::GetRuntimeMemorySize() const
{
    // Counts capacity rather than size, since reserved memory is occupied too.
    return Super::GetRuntimeMemorySize() + int(m_FontData.capacity()) +
           int((m_CharacterRects.capacity() + m_DirectCharacterRects.capacity() + m_SortedCharacterRects.capacity()) *
               sizeof(CharacterInfo));
}

namespace
{
// An old grid font whose texture lives only on its default material.
Tovix::Texture* MaterialMainTexture(PPtr<Material> material)
{
    // A null result, from the material or its texture, travels back to ConvertGridFont, which then
    // treats the texture width as unknown.
    Tovix::Material* loaded = ResolveReferenceOfClass<Tovix::Material>(material.GetInstanceID());
    return loaded != nullptr ? loaded->GetTexture(Tessaline::MakeFastPropertyName("_MainTex")) : nullptr;
}
} // namespace

void Font::InitializeClass()
{
    InitializeFontFreeType();
    SetTextureDeviceRebuiltListener(&ResetAllFontCaches);
    GetFontServices().materialMainTexture = &MaterialMainTexture;
}

// Undoes InitializeClass in reverse order: both hooks are cleared before FreeType shuts down, so a
// rebuilt device no longer triggers a reset of the font caches.
void Font::CleanupClass()
{
    GetFontServices().materialMainTexture = nullptr;
    SetTextureDeviceRebuiltListener(nullptr);
    CleanupFontFreeType();
}

void Font::ResetAllFontCaches()
{
    std::vector<Font*> fonts;
    Object::FindObjectsOfType(fonts);
    for (Font* font : fonts)
        font->ResetCachedTexture();
}

// ---- look-ups

int Font::GetGlyphNo(unsigned int character) const
{
    // With a case rule, only the low byte of the code is used, as a signed value. Under kUpperCase
    // with a start offset of 32, 'b' (98) becomes 'B' (66) and gives glyph 34. A dynamic font
    // holds kDynamicFont in the same field, so it skips this branch and keeps the full code.
    if (m_ConvertCase == kUpperCase || m_ConvertCase == kLowerCase)
    {
        signed char c = static_cast<signed char>(character & 0xff);
        if (m_ConvertCase == kUpperCase && c >= 'a' && c <= 'z')
            c = static_cast<signed char>(c & ~0x20);
        else if (m_ConvertCase == kLowerCase && c >= 'A' && c <= 'Z')
            c = static_cast<signed char>(c | 0x20);
        return int(c) - m_AsciiStartOffset;
    }
    // The result can be negative: code 10 with an offset of 32 gives -22. LookUp converts that to
    // a huge unsigned number, which lies beyond the direct table.
    return int(character) - m_AsciiStartOffset;
}

void Font::NormalizeOverrides(int& size, unsigned int& style) const
{
    // The tables file the font's own size under 0. With m_FontSize 16, a request for 16 must
    // become 0 or it would miss. Doing this before the next check also lets a baked font accept
    // its own size without logging an error.
    if (size == m_FontSize)
        size = 0;
    if ((size != 0 || style != 0) && !IsDynamic())
    {
        ErrorString("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
}

// The search compares index, size and style only, so the other fields of the key do not matter.
// The returned pointer goes into the sorted vector and may dangle after the next insertion there.
const Font::CharacterInfo* Font::FindCharacter(unsigned int glyph, int size, unsigned int style) const
{
    CharacterInfo key;
    key.index = glyph;
    key.size = size;
    key.style = style;
    std::vector<CharacterInfo>::const_iterator found =
        std::lower_bound(m_SortedCharacterRects.begin(), m_SortedCharacterRects.end(), key);
    // lower_bound gives the first entry not less than the key, which may be a different glyph or
    // the end, so equality has to be checked.
    if (found == m_SortedCharacterRects.end() || found->index != glyph || found->size != size || found->style != style)
        return nullptr;
    return &*found;
}

// With textureOnly false, a glyph below 256 at default size and style returns its direct entry
// even if that is empty, so callers get width 0 rather than null. Glyph 300, or glyph 65 at an
// overriding size of 24, is searched in the sorted table.
const Font::CharacterInfo* Font::LookUp(unsigned int character, int size, unsigned int style, bool textureOnly) const
{
    NormalizeOverrides(size, style);
    const unsigned int glyph = unsigned(GetGlyphNo(character));
    // A direct entry of width 0 holds no glyph of the texture: the sorted table may.
    if (glyph < unsigned(kDirectTableSize) && size == 0 && style == 0 && (!textureOnly || m_DirectCharacterRects[glyph].width != 0))
        return &m_DirectCharacterRects[glyph];
    return FindCharacter(glyph, size, style);
}

void Font::GetCharacterRenderInfo(unsigned int character, int size, unsigned int style, Rectf& vert, Rectf& uv, bool& flipped) const
{
    const CharacterInfo* info = LookUp(character, size, style, false);
    vert = info != nullptr ? info->vert : Rectf();
    uv = info != nullptr ? info->uv : Rectf();
    flipped = info != nullptr && info->flipped;
}

bool Font::HasCharacterInTexture(unsigned int character, int size, unsigned int style)
{
    // LookUp is const so that the const queries can share it. The entry belongs to this object,
    // which is not const here, so writing through the cast is allowed.
    CharacterInfo* info = const_cast<CharacterInfo*>(LookUp(character, size, style, true));
    if (info == nullptr)
        return false;
    // The mark goes on the look-up copy; the matching entry in m_CharacterRects keeps its old
    // frame number.
    info->lastUsedInFrame = s_FrameCount;
    return true;
}

bool Font::HasCharacter(unsigned int character, int size, unsigned int style)
{
    // A dynamic font makes glyphs on demand, so the answer depends on the code alone and marks
    // nothing as used. A baked font has to find the glyph in its table.
    if (IsDynamic())
        return HasCharacterDynamic(character);
    return HasCharacterInTexture(character, size, style);
}

float Font::GetCharacterWidth(unsigned int character, int size, unsigned int style) const
{
    const CharacterInfo* info = LookUp(character, size, style, false);
    // m_Kerning is a factor on every advance, not an added distance: 1 leaves the width as it is,
    // and an advance of 10 with 0.5 gives 5.
    return info != nullptr ? info->width * m_Kerning : 0.0f;
}

float Font::GetLineSpacing(int size) const
{
    // m_LineSpacing belongs to m_FontSize and is scaled in proportion: spacing 20 at size 16 gives
    // 40 at size 32. A font size of 0 leaves it unscaled, which also avoids a division by zero.
    if (size != 0 && m_FontSize != 0)
        return float(size) * m_LineSpacing / float(m_FontSize);
    return m_LineSpacing;
}

float Font::GetFontSizeFromSpacing(float spacing) const
{
    // The inverse of GetLineSpacing: with size 16 and spacing 20, a spacing of 40 gives size 32.
    return float(m_FontSize) * spacing / m_LineSpacing;
}

// ---- the table

void Font::AddRectToCache(const CharacterInfo& info)
{
    // The same condition as in LookUp. If the two differ, an entry is filed in one table and
    // searched for in the other.
    if (info.index < unsigned(kDirectTableSize) && info.size == 0 && info.style == 0)
    {
        // A later entry for the same glyph replaces the earlier one here, whereas in the sorted
        // table the first one stays.
        m_DirectCharacterRects[info.index] = info;
        return;
    }
    std::vector<CharacterInfo>::iterator at = std::lower_bound(m_SortedCharacterRects.begin(), m_SortedCharacterRects.end(), info);
    // The entry found is not less than info; if info is not less than it either, their keys are
    // equal. Skipping the insertion keeps the table unique.
    if (at != m_SortedCharacterRects.end() && !(info < *at))
        return; // the entry already present stays
    m_SortedCharacterRects.insert(at, info);
}

void Font::AddCharacterInfoEntry(const Rectf& uv, const Rectf& vert, float width, int character, bool flipped, int size,
                                 unsigned int style)
{
    CharacterInfo info;
    // Must match the offset step in GetGlyphNo: 'A' (65) with an offset of 32 is stored as 33. The
    // case rule is not applied to the character here.
    info.index = unsigned(character - m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.width = width;
    // Follows NormalizeOverrides, which turns a request for the font's own size into 0.
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedInFrame = s_FrameCount;
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    AddRectToCache(info);
}

void Font::CacheRects()
{
    m_DirectCharacterRects.assign(kDirectTableSize, CharacterInfo());
    m_SortedCharacterRects.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        // The position is written into the list itself, so the third entry keeps index 2 from now
        // on. It must be known before AddRectToCache, which picks the table by index.
        if (m_CharacterRects[i].index == 0xffffffffu)
            m_CharacterRects[i].index = unsigned(i);
        AddRectToCache(m_CharacterRects[i]);
    }
}

void Font::SetCharacterRects(const CharacterInfos& rects)
{
    m_CharacterRects = rects;
    CacheRects();
}

void Font::SetFontNames(const std::vector<std::string>& names)
{
    if (!IsDynamic())
    {
        ErrorString("Font.names can only be set for dynamic fonts.");
        return;
    }
    // An unchanged list returns early and so keeps the glyphs already in the texture.
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    ResetCachedTexture();
}

void Font::SetFontData(const std::vector<char>& bytes)
{
    // Memory faces read these bytes: they must go before the bytes change.
    m_DynamicFontData.CloseFaces();
    m_FontData = bytes;
}

// ---- awake

void Font::ConvertGridFont()
{
    // m_PixelScale holds minus the column count here, as TransferOldGridFont left it. With 16
    // columns on a texture 256 wide, the scale becomes 16 / 256 = 0.0625, whose inverse is the
    // cell width of 16 pixels. The font's own texture is preferred to the one on its material.
    int textureWidth = 0;
    if (Tovix::Texture* texture = m_Texture)
        textureWidth = texture->GetDataWidth();
    else if (GetFontServices().materialMainTexture != nullptr)
        if (Tovix::Texture* mainTexture = GetFontServices().materialMainTexture(m_DefaultMaterial))
            textureWidth = mainTexture->GetDataWidth();
    float scale = textureWidth > 0 ? -m_PixelScale / float(textureWidth) : 1.0f;
    // A tiny (or huge) stored value would give a scale whose inverse is not
    // finite, and with it infinite quads and line spacing.
    if (!std::isfinite(scale) || !std::isfinite(1.0f / scale) || scale <= 0)
        scale = 1.0f;
    // Positive from here on, so a second AwakeFromLoad does not convert the same values again.
    m_PixelScale = scale;
    for (CharacterInfo& info : m_CharacterRects)
    {
        // Both sides use the scale taken from the texture width, so the quad is square. In the
        // example it is 16 by -16, and an advance of 1 cell becomes 16 pixels.
        info.vert = Rectf(0, 0, 1.0f / scale, -1.0f / scale);
        info.width /= scale;
    }
    m_LineSpacing /= scale;
}

void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_PixelScale < 0)
        ConvertGridFont();
    // The layout finds pairs by binary search: a table stored out of order
    // (by another program) is put in order, a stored one keeps its own.
    std::stable_sort(m_KerningValues.begin(), m_KerningValues.end(),
                     [](const KerningValues::value_type& a, const KerningValues::value_type& b) { return KerningCompare()(a.first, b.first); });
    // The look-up tables hold copies, so they are filled only after ConvertGridFont has changed
    // the quads and advances.
    CacheRects();
    if (IsDynamic())
    {
        // The fallback name goes in before SetupDynamicFont runs, so the list is not empty at that
        // point.
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            m_FontNames.push_back("Arial");
        }
        SetupDynamicFont();
        ResetCachedTexture();
    }
    if ((mode & kDidLoadFromDisk) == 0 && GetFontServices().applyToTextMeshes != nullptr)
        GetFontServices().applyToTextMeshes();
}

// ---- stored form

template<class TransferFunction>
void Font::CharacterInfo::Transfer(TransferFunction& transfer)
{
    // Size, style and the last used frame are not transferred. A loaded entry keeps 0 for them,
    // meaning the font's own size and plain style, so indices below 256 land in the direct table.
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(width, "width");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    if (transfer.IsVersionSmallerOrEqual(1))
        width = vert.width; // older records carry no advance
}

template<class TransferFunction>
void Font::TransferOldGridFont(TransferFunction& transfer)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int countX = 0, countY = 0;
    std::vector<std::pair<int, float>> perCharacterKerning;
    transfer.Transfer(countX, "m_FontCountX");
    transfer.Transfer(countY, "m_FontCountY");
    transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
    // The counts start at 0, so a field that leaves them untouched is refused as well. Returning
    // before m_PixelScale is set means a refused grid does not mark the font for conversion.
    if (countX < 1 || countX > kMaxGridCells || countY < 1 || countY > kMaxGridCells)
    {
        ErrorStringObject(Format("Font '%s' has a grid of %d x %d cells; 1 to %d are allowed, the grid is not read", GetName(),
                                 countX, countY, kMaxGridCells).c_str(),
                          GetInstanceID());
        return;
    }
    // The negative sign marks the font for ConvertGridFont, which needs the texture width to
    // finish the job.
    m_PixelScale = -float(countX);
    const float cellWidth = 1.0f / float(countX), cellHeight = 1.0f / float(countY);
    const int count = countX * countY;
    // One pass over the pairs, the last for a cell winning: a large grid with
    // many pairs must not cost cells times pairs while loading.
    std::vector<float> widths(size_t(count), 1.0f);
    for (const std::pair<int, float>& kerning : perCharacterKerning)
    {
        // The stored key is a character code: 65 with an offset of 32 is cell 33. Subtracting in
        // long long keeps extreme stored values from overflowing int.
        const long long cell = static_cast<long long>(kerning.first) - m_AsciiStartOffset;
        if (cell >= 0 && cell < count)
            widths[size_t(cell)] = kerning.second;
    }
    m_CharacterRects.reserve(m_CharacterRects.size() + size_t(count));
    for (int i = 0; i < count; ++i)
    {
        CharacterInfo info;
        info.index = unsigned(i);
        const int column = i % countX, row = i / countX;
        // Rows count from the top while v grows upwards. In a 16 by 16 grid, cell 17 is column 1,
        // row 1, so u is 0.0625 and v is 1 - 0.0625 - 0.0625 = 0.875.
        info.uv = Rectf(float(column) * cellWidth, 1.0f - float(row) * cellHeight - cellHeight, cellWidth, cellHeight);
        // One cell wide and high for now, as the advance is also in cells; ConvertGridFont turns
        // both into pixels.
        info.vert = Rectf(0, 0, 1, -1);
        info.width = widths[size_t(i)];
        m_CharacterRects.push_back(info);
    }
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    // Version 1 data holds a line spacing that is smaller by one: a stored 0.1 becomes 1.1.
    if (transfer.IsVersionSmallerOrEqual(1))
        m_LineSpacing += 1.0f;
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    // Has to be transferred before the character table, because IsDynamic reads it to decide
    // whether the table is kept.
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.TransferWithTypeString(m_DefaultMaterial, "m_DefaultMaterial", "PPtr<Material>");

    // A dynamic font's table is run-time state: none is written, any stored one is dropped.
    if constexpr (TransferFunction::IsReading())
    {
        CharacterInfos stored;
        // Read for a dynamic font too, so that the transfer moves past the table before it is
        // dropped.
        transfer.Transfer(stored, "m_CharacterRects");
        if (IsDynamic())
            m_CharacterRects.clear();
        else
            m_CharacterRects.swap(stored);
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        CharacterInfos none;
        transfer.Transfer(IsDynamic() ? none : m_CharacterRects, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");

    transfer.Transfer(m_Texture, "m_Texture", kHideInEditorMask);
    transfer.TransferWithTypeString(m_KerningValues, "m_KerningValues", "map", kHideInEditorMask);
    transfer.Transfer(m_PixelScale, "m_PixelScale", kHideInEditorMask);
    transfer.Align();
    // Comes after m_PixelScale and m_CharacterRects: the grid sets a negative scale and appends
    // its cells, and reading those fields later would overwrite both.
    if (transfer.IsVersionSmallerOrEqual(3))
        TransferOldGridFont(transfer);

    if constexpr (TransferFunction::IsReading())
        m_DynamicFontData.CloseFaces(); // they point into the bytes about to be replaced
    transfer.Transfer(m_FontData, "m_FontData", kHideInEditorMask);
    transfer.Align();
    // The size is an int in memory but a float in stored form. The local carries it across, and
    // only a reading transfer writes it back, so the other kinds leave m_FontSize untouched.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kHideInEditorMask);
    if constexpr (TransferFunction::IsReading())
        m_FontSize = FontSizeFromStoredFloat(fontSize);
    transfer.Transfer(m_Ascent, "m_Ascent", kHideInEditorMask);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kHideInEditorMask);
    transfer.Transfer(m_FontNames, "m_FontNames", kHideInEditorMask);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

IMPLEMENT_OBJECT_SERIALIZE(Font)
IMPLEMENT_CLASS_HAS_INIT(Font)
