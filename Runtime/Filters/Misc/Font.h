#pragma once
// The font asset: a character table mapping each character to a quad (a
// rectangle in the font texture, a rectangle relative to the pen, an advance
// and a transposed flag), kerning pairs and case rules. A baked font brings
// its table and texture in the asset; a dynamic font (m_ConvertCase -2)
// starts empty and rasterises glyphs on demand with FreeType from the file
// bytes it stores, its fallback fonts or the installed fonts, packing them
// into one alpha texture (FontGlyphCache.cpp).
//
// Look-ups go through a direct table for glyph indices 0..255 at the default
// size and style, and a sorted table for everything else.
//
// Thread warnings: main thread only.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Misc/DynamicFontData.h"
#include "Runtime/Filters/Misc/UsedRectGrid.h"
#include "Runtime/Math/Rect.h"

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Material;
struct TextFormatChange;
namespace Tovix { class Texture; }

enum FontStyle
{
    kStyleDefault = 0,
    kStyleFlagBold = 1,
    kStyleFlagItalic = 2
};

// m_ConvertCase values.
enum
{
    kDynamicFont = -2,
    kUpperCase = 1,
    kLowerCase = 2
};

// The largest magnitude of any glyph rectangle, advance, kerning, line
// spacing, ascent or pixel scale a font holds, set by a script or stored. A
// line is a sum of up to 16382 advances, and 3D text scales the layout by the
// pixel scale: within this the sums stay finite; beyond it three huge
// advances already overflow.
constexpr float kMaxFontMetric = 1e6f;

class Font : public NamedObject
{
    REGISTER_DERIVED_CLASS(Font, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct CharacterInfo
    {
        unsigned int index = 0xffffffffu; // -1 in a stored table: the entry's position
        Rectf uv;
        Rectf vert; // y up: (x, y) top left, height negative
        float width = 0;
        int size = 0;            // 0: m_FontSize
        unsigned int style = 0;  // 1 bold, 2 italic
        int lastUsedInFrame = 0;
        bool flipped = false;    // stored transposed in the texture

        bool operator<(const CharacterInfo& other) const
        {
            if (index != other.index)
                return index < other.index;
            if (size != other.size)
                return size < other.size;
            return style < other.style;
        }
        // Every rectangle value and the advance finite and within kMaxFontMetric.
        bool IsUsable() const;
        static const char* GetTypeString() { return "CharacterInfo"; }
        static constexpr bool kAllowTransferOptimization = false;
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    typedef PackedRect IntRect;
    struct TexturePosition
    {
        int x = 0, y = 0;
        bool operator<(const TexturePosition& other) const
        {
            if (x + y != other.x + other.y)
                return x + y < other.x + other.y;
            return x < other.x;
        }
    };

    typedef std::pair<uint16_t, uint16_t> KerningPair;
    typedef std::vector<std::pair<KerningPair, float>> KerningValues; // ordered by KerningCompare
    typedef std::vector<CharacterInfo> CharacterInfos;
    typedef std::set<TexturePosition> FreePositions;

    // Low bytes of the first and then the second code, each as a signed byte.
    struct KerningCompare
    {
        bool operator()(const KerningPair& a, const KerningPair& b) const;
    };

    static void InitializeClass();
    static void CleanupClass();
    // A re-created device holds none of the glyphs: every font starts again.
    static void ResetAllFontCaches();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Stored metrics that are not finite or beyond kMaxFontMetric take Reset's
    // values, and table entries or kerning pairs with such numbers are dropped,
    // with one warning.
    void CheckConsistency() override;
    int GetRuntimeMemorySize() const override;

    // Look-ups. Size and style overrides are only for dynamic fonts (a baked
    // font logs and answers at size 0, style 0).
    int GetGlyphNo(unsigned int character) const;
    void GetCharacterRenderInfo(unsigned int character, int size, unsigned int style, Rectf& vert, Rectf& uv, bool& flipped) const;
    void GetCharacterRenderInfo(unsigned int character, Rectf& vert, Rectf& uv, bool& flipped) const
    {
        GetCharacterRenderInfo(character, 0, 0, vert, uv, flipped);
    }
    // A hit marks the glyph used in this frame.
    bool HasCharacterInTexture(unsigned int character, int size, unsigned int style);
    bool HasCharacter(unsigned int character, int size = 0, unsigned int style = 0);
    bool HasCharacterDynamic(unsigned int character) const { return character >= 32; }
    float GetCharacterWidth(unsigned int character, int size = 0, unsigned int style = 0) const;
    float GetTabWidth() const { return GetCharacterWidth(32, 0, 0); }
    float GetLineSpacing(int size = 0) const;
    float GetFontSizeFromSpacing(float spacing) const;

    void AddCharacterInfoEntry(const Rectf& uv, const Rectf& vert, float width, int character, bool flipped, int size = 0,
                               unsigned int style = 0);
    void CacheRects();
    void SetCharacterRects(const CharacterInfos& rects);
    void SetFontNames(const std::vector<std::string>& names);

    // The glyph cache (FontGlyphCache.cpp).
    bool CacheFontForText(const uint16_t* text, int length, int size = 0, unsigned int style = 0,
                          const std::vector<TextFormatChange>* changes = nullptr);
    bool AddCharacterToTexture(unsigned int character, int size, unsigned int style);
    bool ResetCachedTexture();
    void GrowTexture(int largestSize);
    bool IsRectFree(const IntRect& rect) const;
    void ResetPackingData();
    // Sends the rows of the texel copy that glyphs changed to the texture.
    void UploadDirtyTexels();
    // The text followed by every glyph used in this frame; sizes and styles -1
    // for the text's own characters. Returns the new length.
    int CollectAllUsedCharacters(const uint16_t* text, int length, std::vector<uint16_t>& characters,
                                 std::vector<int>& sizes, std::vector<int>& styles) const;
    void InvokeFontTextureRebuildCallback();

    // FreeType faces (FontFreeType.cpp).
    void SetupDynamicFont();
    // 8-bit coverage rows, valid until the next rasterisation; null for none.
    // With maxSide, a glyph whose bitmap would be longer than that on a side
    // is not rendered: null, with tooLarge set.
    const uint8_t* GetCharacterBitmap(unsigned int& width, unsigned int& height, unsigned int& pitch, Rectf& vert,
                                      float& advance, unsigned int character, int size, unsigned int style,
                                      unsigned int maxSide = 0, bool* tooLarge = nullptr);

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    int GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int value) { m_ConvertCase = value; }
    int GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int value) { m_AsciiStartOffset = value; }
    float GetKerning() const { return m_Kerning; }
    void SetKerning(float value) { m_Kerning = value; }
    void SetLineSpacing(float value) { m_LineSpacing = value; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int value) { m_FontSize = value; }
    float GetAscent() const { return m_Ascent; }
    void SetAscent(float value) { m_Ascent = value; }
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float value) { m_PixelScale = value; }
    int GetCharacterSpacing() const { return m_CharacterSpacing; }
    void SetCharacterSpacing(int value) { m_CharacterSpacing = value; }
    int GetCharacterPadding() const { return m_CharacterPadding; }
    void SetCharacterPadding(int value) { m_CharacterPadding = value; }
    unsigned int GetDefaultStyle() const { return m_DefaultStyle; }
    void SetDefaultStyle(unsigned int value) { m_DefaultStyle = value; }
    int GetFontRenderingMode() const { return m_FontRenderingMode; }
    void SetFontRenderingMode(int value) { m_FontRenderingMode = value; }
    PPtr<Tovix::Texture> GetTexturePtr() const { return m_Texture; }
    void SetTexturePtr(PPtr<Tovix::Texture> texture) { m_Texture = texture; }
    PPtr<Material> GetMaterialPtr() const { return m_DefaultMaterial; }
    void SetMaterialPtr(PPtr<Material> material) { m_DefaultMaterial = material; }
    const CharacterInfos& GetCharacterRects() const { return m_CharacterRects; }
    const KerningValues& GetKerningValues() const { return m_KerningValues; }
    KerningValues& GetKerningValues() { return m_KerningValues; }
    const std::vector<std::string>& GetFontNames() const { return m_FontNames; }
    std::vector<PPtr<Font>>& GetFallbackFonts() { return m_FallbackFonts; }
    // Replacing the bytes closes the faces that point into the old ones.
    void SetFontData(const std::vector<char>& bytes);
    const std::vector<char>& GetFontData() const { return m_FontData; }
    DynamicFontData& GetDynamicFontData() { return m_DynamicFontData; }
    unsigned int GetTextureWidth() const { return m_TextureWidth; }
    unsigned int GetTextureHeight() const { return m_TextureHeight; }
    unsigned int GetPackingAreaSize() const { return m_PackingAreaSize; }
    unsigned int GetPackingAreaIndex() const { return m_PackingAreaIndex; }

    // Stepped by the player loop at the end of every frame.
    static int s_FrameCount;

private:
    const CharacterInfo* FindCharacter(unsigned int glyph, int size, unsigned int style) const;
    // The entry of a character after the case rule and the override rule; null on a miss.
    const CharacterInfo* LookUp(unsigned int character, int size, unsigned int style, bool textureOnly) const;
    void NormalizeOverrides(int& size, unsigned int& style) const;
    void AddRectToCache(const CharacterInfo& info);
    void ConvertGridFont();
    bool FindFreeRect(int width, int height, IntRect& placed);
    // A rasterised glyph that found no room, kept so that the rest of the
    // same cache call packs it again without rasterising it again.
    struct KeptGlyph
    {
        unsigned int character = 0, style = 0;
        int size = 0;
        unsigned int width = 0, height = 0, pitch = 0;
        Rectf vert;
        float advance = 0;
        std::vector<uint8_t> rows; // a copy; empty for a glyph without texels
    };
    // The side no font texture passes: the device's limit, at most 4096.
    static unsigned GlyphTextureLimit();
    const KeptGlyph* FindKeptGlyph(unsigned int character, int size, unsigned int style) const;
    // Rasterises: the metrics go into `glyph`, the rows (FreeType's, or null)
    // are returned. A glyph too large for any font texture comes back empty
    // and without advance, reported once per size.
    const uint8_t* RasteriseGlyph(unsigned int character, int size, unsigned int style, KeptGlyph& glyph);
    template<class TransferFunction> void TransferOldGridFont(TransferFunction& transfer);

    int m_AsciiStartOffset;
    float m_Kerning;
    float m_LineSpacing;
    int m_CharacterSpacing;
    int m_CharacterPadding;
    int m_FontSize;
    int m_ConvertCase;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Tovix::Texture> m_Texture;
    float m_PixelScale;
    CharacterInfos m_CharacterRects;
    KerningValues m_KerningValues;
    std::vector<char> m_FontData;
    float m_Ascent;
    unsigned int m_DefaultStyle;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    int m_FontRenderingMode;

    CharacterInfos m_DirectCharacterRects;       // 256 entries
    std::vector<CharacterInfo> m_SortedCharacterRects; // sorted, unique
    unsigned int m_TextureWidth, m_TextureHeight;
    unsigned int m_PackingAreaSize;
    unsigned int m_PackingAreaIndex;
    UsedRectGrid m_UsedRects;
    std::vector<uint8_t> m_Texels; // the font texture's texels, row 0 first
    int m_DirtyRowsBegin = INT_MAX, m_DirtyRowsEnd = 0;
    int m_UploadBatchDepth = 0;
    // The glyphs kept during one CacheFontForText call; null outside one.
    std::vector<KeptGlyph>* m_KeptGlyphs = nullptr;
    // Sizes whose glyphs were refused for not fitting any texture (reported).
    std::vector<int> m_RefusedGlyphSizes;
    FreePositions m_FreePositions;
    FreePositions::iterator m_NextFreePosition;
    DynamicFontData m_DynamicFontData;
};
