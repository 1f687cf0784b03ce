#pragma once
// Lays out one UTF-16 string in one font: one quad of four vertices per
// character position (tag characters, spaces and line ends get a degenerate
// quad at the pen), line breaks at line feeds, at tab stops past the right
// edge and by word wrap, each finished line aligned around x 0 and moved onto
// a common baseline, and the pen position of every position for cursors.
//
// Generator space: x to the right from the line's left end, y downward from
// the top of the first line. The caller sizes the vertex array; it bounds the
// characters laid out (at most 16382, so that 16-bit indices suffice).
// Made, used and destroyed within one call. Main thread only.

#include "Runtime/IMGUI/TextFormatting.h"
#include "Runtime/IMGUI/UIVertex.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/Strings/UTF16String.h"

#include <cmath>
#include <cstdint>
#include <vector>

class Font;

const int kMaxTextMaterials = 8;
// Characters one generator lays out at most: 4 × 16382 + 4 vertices fit 16-bit indices.
const int kMaxTextCharacters = 16382;

struct TextLineInfo
{
    int firstCharacter = 0;
    float height = 0;
};

// floor(v + 0.5) when pixel correction is on, else v.
inline float PixelCorrectRound(float value, bool pixelCorrect)
{
    return pixelCorrect ? std::floor(value + 0.5f) : value;
}

class NativeTextGenerator
{
public:
    NativeTextGenerator(const UTF16String& text, Font& font, ColorRGBA32 color, int fontSize, float tagSizeScale, Vector2f extents,
                        bool richText, int style, float lineSpacing, int alignment, int tabSize, bool pixelCorrect, float sizeRatio,
                        bool allowColorSwizzle, bool generateOutOfBounds, std::vector<UI::UIVertex>& vertices);

    // False when not even one line fits the available height.
    bool Setup();
    // True when everything fits.
    bool ProcessString();
    // (x, 0, widest line, height), x placing the widest line by the alignment.
    Rectf GetBounds() const;

    int GetMaxCharacters() const { return m_MaxCharacters; }
    int GetVertexCount() const { return m_VertexCursor; }
    int GetMaterialCount() const { return m_MaterialCount; }
    const std::vector<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }
    // Reserves room so that laying out never grows the array.
    void ReserveIndices(int material, size_t count) { m_Indices[material].reserve(count); }
    const std::vector<Vector2f>& GetCharacterPositions() const { return m_CharacterPositions; }
    const std::vector<float>& GetCharacterWidths() const { return m_CharacterWidths; }
    const std::vector<TextLineInfo>& GetLines() const { return m_Lines; }
    float GetLineHeight() const { return m_LineHeight; }
    float GetPenY() const { return m_PenY; }
    float GetWidestLine() const { return m_WidestLine; }
    bool Fits() const { return m_Fits; }
    int GetWorkingFontSize() const { return m_WorkingSize; }

    // The baseline shift of a line of this height (glyphs of larger text move down).
    float GetFontAscentForSize(float lineHeight) const;

private:
    float Round(float value) const { return PixelCorrectRound(value, m_PixelCorrect); }
    void ProcessFormatForPosition(int& p);
    bool InsertCharacter(int p, uint16_t character);
    void InsertSpace(int p);
    bool InsertTab(int p);
    bool InsertLineBreak(int p);
    void StartNewLine(int p);
    void DegenerateQuad(int p, Vector2f pen);
    void OffsetCharacters(Vector2f offset, int first, int count);
    void FixLineOffset(float width, int first, int count);
    void ShiftToBaseline(float lineHeight, int first, int count);
    void RegisterNewLine(int first, float height) { m_Lines.push_back({first, height}); }
    float LargestHeight(int first, int last) const; // positions first..last inclusive

    // Settings.
    UTF16String m_Text;
    Font& m_Font;
    ColorRGBA32 m_Color;
    int m_WorkingSize;
    float m_TagSizeScale;
    Vector2f m_Extents;
    bool m_RichText;
    int m_Style;
    float m_LineSpacing;
    int m_Alignment;
    int m_TabSize;
    bool m_PixelCorrect;
    float m_SizeRatio;
    bool m_GenerateOutOfBounds;
    std::vector<UI::UIVertex>& m_Vertices;

    // Layout state.
    std::vector<TextFormatChange> m_Changes;
    size_t m_NextChange = 0;
    FormatStack m_Formats;
    std::vector<uint16_t> m_Indices[kMaxTextMaterials];
    int m_MaterialCount = 1;
    int m_PreviousCharacter = -1;
    int m_LineStart = 0, m_WordStart = 0, m_SpaceRunStart = 0;
    float m_PenX = 0, m_PenY = 0;
    float m_LineHeight = 0, m_BaseLineHeight = 0;
    float m_TabWidth = 0;
    std::vector<float> m_Heights;
    float m_LineWidth = 0;
    float m_WordWidth = 0, m_WordStartX = 0;
    float m_SpaceRunWidth = 0, m_SpaceRunStartX = 0;
    int m_SpaceCount = 0;
    float m_WidestLine = 0;
    std::vector<Vector2f> m_CharacterPositions;
    std::vector<float> m_CharacterWidths;
    std::vector<TextLineInfo> m_Lines;
    bool m_Fits = true;
    int m_MaxCharacters = 0;
    int m_VertexCursor = 0;
};
