/*
 * Lays out a string as one quad per character, with word wrapping, tabs, alignment and rich text
 * formats, into a vertex array whose size the caller has fixed. Setup has to run first: it reads
 * the tags, caches the glyphs and sizes the per-character arrays. ProcessString then walks the
 * positions, moving a pen whose y grows downwards, and GetBounds reports the result. Character p
 * owns vertices 4p to 4p + 3 even when it draws nothing, while the triangles are collected per
 * material. A line is placed at the pen first and is aligned and shifted to its baseline when it
 * closes.
 */
#include "Runtime/IMGUI/NativeTextGenerator.h"

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
TextFormat BaseFormat(int style, ColorRGBA32 color, int size)
{
    TextFormat format;
    format.style = uint32_t(style);
    format.color = color;
    format.size = size;
    return format;
}

// A font size of 0 takes the font's own size. Halves round up: size 13 at ratio 1.5 gives 19.5 and
// so 20.
int WorkingSize(const Font& font, int fontSize, float sizeRatio)
{
    const int base = fontSize != 0 ? fontSize : font.GetFontSize();
    return FloatToIntSaturated(std::floor(float(base) * sizeRatio + 0.5f));
}
} // namespace

// Members initialise in declaration order, so m_WorkingSize has to be declared before m_Formats,
// whose base entry reads it.
NativeTextGenerator::NativeTextGenerator(const UTF16String& text, Font& font, ColorRGBA32 color, int fontSize, float tagSizeScale,
                                         Vector2f extents, bool richText, int style, float lineSpacing, int alignment, int tabSize,
                                         bool pixelCorrect, float sizeRatio, bool allowColorSwizzle, bool generateOutOfBounds,
                                         std::vector<UI::UIVertex>& vertices)
    : m_Text(text), m_Font(font), m_Color(color), m_WorkingSize(WorkingSize(font, fontSize, sizeRatio)), m_TagSizeScale(tagSizeScale),
      m_Extents(extents), m_RichText(richText), m_Style(style), m_LineSpacing(lineSpacing), m_Alignment(alignment),
      m_TabSize(tabSize), m_PixelCorrect(pixelCorrect), m_SizeRatio(sizeRatio), m_GenerateOutOfBounds(generateOutOfBounds),
      m_Vertices(vertices), m_Formats(BaseFormat(style, color, m_WorkingSize))
{
    // The OpenGL device takes colours as red, green, blue, alpha: no swizzle.
    (void)allowColorSwizzle;
}

bool NativeTextGenerator::Setup()
{
    if (m_RichText)
        GetFormatString(m_Text, m_Changes);

    int smallestSize = m_WorkingSize;
    for (TextFormatChange& change : m_Changes)
    {
        if ((change.flags & kFormatPop) != 0)
            continue;
        // The working size already contains the size ratio, so a tag size of 0 is not multiplied
        // by it again. With font size 20, ratio 2 and tag scale 1, a tag size of 0 becomes 40 and
        // a tag size of 10 becomes 20.
        if ((change.flags & kFormatSize) != 0)
        {
            // Tag sizes are a script's ints scaled by its factor: saturated, never an undefined conversion.
            change.size = change.size == 0 ? FloatToIntSaturated(float(m_WorkingSize) * m_TagSizeScale)
                                           : FloatToIntSaturated(float(change.size) * m_TagSizeScale * m_SizeRatio);
            smallestSize = std::min(smallestSize, change.size);
        }
        if ((change.flags & (kFormatMaterial | kFormatImage)) != 0)
        {
            // The number indexes m_Indices later, so one out of range falls back to material 0
            // after the warning.
            if (change.material < 0 || change.material >= kMaxTextMaterials)
            {
                WarningString(Format("Only %d materials are allowed per TextMesh.", kMaxTextMaterials).c_str());
                change.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.material + 1);
        }
    }

    // The tab width below measures a space even when the text has none, so the space is cached
    // separately.
    const uint16_t space = ' ';
    m_Font.CacheFontForText(&space, 1, m_WorkingSize, unsigned(m_Style));
    m_Font.CacheFontForText(m_Text.text, m_Text.length, m_WorkingSize, unsigned(m_Style), &m_Changes);

    // A font without a space width would make tabs collapse; with the fallback, a tab size of 4
    // still gives 16.
    float spaceAdvance = m_Font.GetCharacterWidth(' ', m_WorkingSize, unsigned(m_Style));
    if (spaceAdvance == 0)
        spaceAdvance = 4;
    m_TabWidth = float(FloatToIntSaturated(float(m_TabSize) * spaceAdvance));

    // The smallest size in use sets the minimum line height; larger characters raise their own
    // line through m_Heights.
    m_BaseLineHeight = Round(m_Font.GetLineSpacing(smallestSize) * m_LineSpacing);
    m_LineHeight = m_BaseLineHeight;

    // A vertex array without room for the closing position lays out nothing.
    const int vertexCount = int(std::min<size_t>(m_Vertices.size(), size_t(0x7fffffff)));
    // One quad is kept back for the closing position: 44 vertices leave room for 10 characters,
    // and longer text is cut there. The value -1 makes ProcessString return at once.
    m_MaxCharacters = vertexCount < 4 ? -1 : std::min(m_Text.length, (vertexCount - 4) / 4);
    // Indices are 16 bits wide. 16382 characters need 65532 vertices and pass, while 16383 would
    // need 65536.
    if (4LL * m_MaxCharacters + 4 > 65535)
        m_MaxCharacters = kMaxTextCharacters;
    const size_t positions = size_t(std::max(m_MaxCharacters + 1, 0));
    m_CharacterPositions.assign(positions, Vector2f(0, 0));
    m_CharacterWidths.assign(positions, 0.0f);
    m_Heights.assign(positions, m_BaseLineHeight);
    m_VertexCursor = 0;

    m_Fits = m_MaxCharacters >= 0 && m_Extents.y >= m_BaseLineHeight;
    return m_Fits;
}

bool NativeTextGenerator::ProcessString()
{
    if (m_MaxCharacters < 0)
        return false;
    // The loop includes m_MaxCharacters itself, the closing position, which acts as a line break
    // so that the last line is aligned and counted too.
    for (int p = 0; p <= m_MaxCharacters; ++p)
    {
        // This can move p forward past tags, even up to the closing position, so p is compared
        // with the limit only afterwards.
        ProcessFormatForPosition(p);
        bool stepResult = true, lineBreak = false;
        if (p < m_MaxCharacters)
        {
            m_CharacterPositions[p] = Vector2f(m_PenX, m_PenY);
            const uint16_t c = m_Text.text[p];
            if (c == '\t')
            {
                if (!InsertTab(p))
                    return false;
            }
            else if (c == ' ')
                InsertSpace(p);
            else if (c == '\n')
            {
                lineBreak = true;
                stepResult = InsertLineBreak(p);
            }
            else if (!InsertCharacter(p, c))
                return false;
        }
        else
        {
            m_CharacterPositions[p] = Vector2f(m_PenX, m_PenY);
            lineBreak = true;
            stepResult = InsertLineBreak(p);
        }
        if (lineBreak && !stepResult)
        {
            // A failed break means that no further line has room. At the closing position nothing
            // follows, so the text still fits; after a newline inside the text it does not.
            m_Fits = m_Fits && p == m_MaxCharacters;
            if (!m_GenerateOutOfBounds)
                return m_Fits;
        }
    }
    return m_Fits;
}

void NativeTextGenerator::ProcessFormatForPosition(int& p)
{
    // Moving p past one tag can reach the start of the next, so adjacent tags are handled in one
    // call: a tag at 0 that skips 3 characters brings p to 3, where a second tag starting at 3
    // applies as well.
    while (m_NextChange < m_Changes.size() && m_Changes[m_NextChange].startPosition <= p)
    {
        const TextFormatChange& change = m_Changes[m_NextChange++];
        const int first = p;
        p += change.skipCharacters;
        // A tag cut by the character limit still leaves no stale vertex before it.
        const bool cut = p > m_MaxCharacters;
        if (cut)
            p = m_MaxCharacters;
        // Skipped characters get zero-width quads at the pen, which keeps the numbering of four
        // vertices per character intact.
        for (int i = first; i < p; ++i)
        {
            m_CharacterPositions[i] = Vector2f(m_PenX, m_PenY);
            m_CharacterWidths[i] = 0;
            DegenerateQuad(i, Vector2f(m_PenX, m_PenY));
            m_Heights[i] = m_LineHeight;
        }
        if (cut)
        {
            m_Heights[p] = m_LineHeight;
            return;
        }
        m_Formats.PushFormat(change);

        // The image takes over the quad of the tag's last character, so it needs at least one
        // skipped character.
        if ((change.flags & kFormatImage) != 0 && (change.flags & kFormatPop) == 0 && p > first)
        {
            const TextFormat& top = m_Formats.Current();
            const int fontSize = m_Font.GetFontSize();
            // The image is as tall as the ascent at the current size: an ascent of 12 at font size
            // 16 becomes 24 at size 32. The width follows from the proportions of imageRect.
            const float h = fontSize == 0 ? m_Font.GetAscent()
                                          : m_Font.GetAscent() * float(top.size != 0 ? top.size : fontSize) / float(fontSize);
            const Rectf& image = change.imageRect;
            const float w = image.height != 0 ? image.width / image.height * h : 0.0f;
            const float b = m_PenY + m_Font.GetAscent();
            const int q = p - 1;
            UI::UIVertex* v = &m_Vertices[size_t(4 * q)];
            v[0].position = Vector3f(m_PenX, b - h, 0);
            v[0].uv0 = Vector2f(image.x, image.y + image.height);
            v[1].position = Vector3f(m_PenX + w, b - h, 0);
            v[1].uv0 = Vector2f(image.x + image.width, image.y + image.height);
            v[2].position = Vector3f(m_PenX + w, b, 0);
            v[2].uv0 = Vector2f(image.x + image.width, image.y);
            v[3].position = Vector3f(m_PenX, b, 0);
            v[3].uv0 = Vector2f(image.x, image.y);
            for (int k = 0; k < 4; ++k)
                v[k].color = top.color;
            const uint16_t base = uint16_t(4 * q);
            m_Indices[top.material].insert(m_Indices[top.material].end(),
                                           {uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3), base});
            m_PenX += Round(w);
            m_LineWidth = m_PenX;
            m_LineHeight = std::max(m_LineHeight, w);
        }
    }
    // Read after the tags have been applied, so the character at p counts with its new size.
    m_Heights[p] = Round(m_Font.GetLineSpacing(m_Formats.Current().size) * m_LineSpacing);
}

// Puts all four corners on the pen and adds no indices, so nothing is drawn, yet the slot holds no
// stale data and moves along with its line.
void NativeTextGenerator::DegenerateQuad(int p, Vector2f pen)
{
    UI::UIVertex* v = &m_Vertices[size_t(4 * p)];
    for (int k = 0; k < 4; ++k)
    {
        v[k] = UI::UIVertex();
        v[k].position = Vector3f(pen.x, pen.y, 0);
        v[k].color = m_Formats.Current().color;
    }
    m_VertexCursor = std::max(m_VertexCursor, 4 * p + 4);
}

// The range includes last. The height at first counts even when last lies before it.
float NativeTextGenerator::LargestHeight(int first, int last) const
{
    float largest = m_Heights[size_t(first)];
    for (int i = first + 1; i <= last; ++i)
        largest = std::max(largest, m_Heights[size_t(i)]);
    return largest;
}

bool NativeTextGenerator::InsertCharacter(int p, uint16_t c)
{
    const TextFormat& top = m_Formats.Current();
    Rectf vert, uv;
    bool flipped = false;
    m_Font.GetCharacterRenderInfo(c, top.size, top.style, vert, uv, flipped);
    const float advance = Round(m_Font.GetCharacterWidth(c, top.size, top.style));
    m_CharacterWidths[p] = advance;
    if (m_PixelCorrect)
        vert = Rectf(Round(vert.x), Round(vert.y), Round(vert.width), Round(vert.height));

    const Font::KerningValues& kerning = m_Font.GetKerningValues();
    if (!kerning.empty() && m_PreviousCharacter != -1)
    {
        const Font::KerningPair pair(uint16_t(m_PreviousCharacter), c);
        const auto found = std::lower_bound(kerning.begin(), kerning.end(), pair, [](const auto& entry, const Font::KerningPair& key) {
            return Font::KerningCompare()(entry.first, key);
        });
        // lower_bound gives the first entry not less than the pair, so the reverse comparison is
        // needed to tell a match from a mere successor.
        if (found != kerning.end() && !Font::KerningCompare()(pair, found->first))
        {
            float value = found->second;
            // Kerning is stored for the font's own size: -2 at font size 16 becomes -4 at a
            // working size of 32.
            if (m_WorkingSize != 0 && m_Font.GetFontSize() != 0)
                value *= float(m_WorkingSize) / float(m_Font.GetFontSize());
            m_PenX += Round(value);
        }
    }

    UI::UIVertex* v = &m_Vertices[size_t(4 * p)];
    for (int k = 0; k < 4; ++k)
        v[k] = UI::UIVertex();
    v[0].position = Vector3f(vert.x + m_PenX, m_PenY - vert.y, 0);
    v[1].position = Vector3f(vert.x + vert.width + m_PenX, m_PenY - vert.y, 0);
    v[2].position = Vector3f(vert.x + vert.width + m_PenX, m_PenY - (vert.y + vert.height), 0);
    v[3].position = Vector3f(vert.x + m_PenX, m_PenY - (vert.y + vert.height), 0);
    v[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
    v[3].uv0 = Vector2f(uv.x, uv.y);
    // For a flipped glyph corners 0 and 2 exchange their texture coordinates, which mirrors the
    // image across the diagonal through corners 1 and 3.
    v[flipped ? 2 : 0].uv0 = Vector2f(uv.x, uv.y + uv.height);
    v[flipped ? 0 : 2].uv0 = Vector2f(uv.x + uv.width, uv.y);
    for (int k = 0; k < 4; ++k)
        v[k].color = top.color;
    m_VertexCursor = 4 * p + 4;
    std::vector<uint16_t>& indices = m_Indices[top.material];
    const uint16_t base = uint16_t(4 * p);
    indices.insert(indices.end(), {uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3), base});

    m_LineHeight = std::max(m_LineHeight, m_Heights[p]);

    // The whole current word moves down when this character crosses the right edge. With "aaa
    // bbb", advances of 10 and a width of 60, the last b starts at 60 and overflows: the word
    // started at x 40, so the closed line is aligned with width 30, the word moves left by 40 and
    // the pen goes from 60 to 20. A width of 0 or less turns wrapping off.
    if (m_Extents.x > 0 && m_PenX + advance > m_Extents.x)
    {
        if (m_WordStart == m_LineStart)
        {
            // A word longer than the line breaks before this character.
            m_SpaceRunStart = m_WordStart;
            m_WordStart = p;
            m_WordWidth = 0;
            m_WordStartX = m_SpaceRunStartX = m_PenX;
        }
        // The word being moved is left out of the closed line's height, so a large character in it
        // raises the new line instead.
        float closedHeight = LargestHeight(m_LineStart, std::max(m_LineStart, m_WordStart - 1));
        const float newHeight = std::max(m_BaseLineHeight, LargestHeight(m_WordStart, p));
        m_LineHeight = newHeight;

        bool stopping = false;
        if (m_PenY + closedHeight + newHeight > m_Extents.y)
        {
            m_Fits = false;
            if (!m_GenerateOutOfBounds)
            {
                stopping = true;
                // When layout stops here the word is not moved, so the closed line's height has to
                // cover everything up to p.
                closedHeight = LargestHeight(m_LineStart, p);
            }
        }
        const int closedEnd = stopping ? p + 1 : m_WordStart;
        ShiftToBaseline(closedHeight, m_LineStart, closedEnd - m_LineStart);
        RegisterNewLine(m_LineStart, closedHeight);

        if (stopping)
        {
            // Takes back the six indices and the quad just added for p, so the character that did
            // not fit is not drawn.
            indices.resize(indices.size() - 6);
            m_VertexCursor = 4 * p;
            FixLineOffset(m_PenX - m_SpaceRunWidth, m_LineStart, p - m_LineStart);
            m_WidestLine = std::max(m_WidestLine, m_PenX);
            m_PenY += closedHeight;
            return false;
        }

        // Aligning by the start of the space run keeps the spaces before the break from pushing
        // the visible text off centre.
        FixLineOffset(m_SpaceRunStartX, m_LineStart, m_WordStart - m_LineStart);
        m_WidestLine = std::max(m_WidestLine, m_WordStartX);
        m_PenY += closedHeight;
        // The word's earlier characters already have vertices on the old line, so they move
        // together with p. The new line gets its alignment and baseline shift when it closes in
        // turn.
        OffsetCharacters(Vector2f(-m_WordStartX, closedHeight), m_WordStart, p - m_WordStart + 1);
        m_PenX -= m_WordStartX;
        m_LineWidth = m_WordWidth;
        m_LineStart = m_SpaceRunStart = m_WordStart;
        m_WordStartX = 0;
        // The spaces before the word end the closed line; they are not the new line's.
        m_SpaceRunWidth = 0;
        m_SpaceCount = 0;
    }

    m_WordWidth += advance;
    m_PenX += advance;
    // Spaces count towards the line width only once a character follows them: two letters of 10
    // and two trailing spaces of 5 leave the width at 20 and the pen at 30.
    m_LineWidth += m_SpaceRunWidth + advance;
    m_SpaceRunWidth = 0;
    m_SpaceCount = 0;
    m_PreviousCharacter = c;
    return true;
}

// A space does not wrap, even beyond the right edge. It ends the current word, and the next one
// provisionally starts right after it.
void NativeTextGenerator::InsertSpace(int p)
{
    DegenerateQuad(p, Vector2f(m_PenX, m_PenY));
    const TextFormat& top = m_Formats.Current();
    const float advance = m_Font.GetCharacterWidth(' ', top.size, top.style);
    m_CharacterWidths[p] = advance;
    if (m_SpaceCount == 0)
    {
        // Only the first space of a run sets these, so a wrap aligns the line by the end of its
        // last word however many spaces follow.
        m_SpaceRunStartX = m_PenX;
        m_SpaceRunStart = p;
    }
    m_SpaceRunWidth += advance;
    ++m_SpaceCount;
    m_WordStart = p + 1;
    m_WordWidth = 0;
    m_WordStartX = m_PenX + advance;
    m_PenX += advance;
}

bool NativeTextGenerator::InsertTab(int p)
{
    if (m_SpaceCount == 0)
    {
        m_SpaceRunStartX = m_PenX;
        m_SpaceRunStart = p;
    }
    // The line width is set to the stop below, which already includes the spaces before the tab;
    // keeping their width would count them twice.
    m_SpaceRunWidth = 0;
    m_SpaceCount = 0;
    // A tab size of 0 stops where the pen is.
    const float stop = m_TabWidth > 0 ? m_TabWidth * (std::floor(m_PenX / m_TabWidth) + 1) : m_PenX;
    m_CharacterWidths[p] = 0;
    if (m_Extents.x <= 0 || stop <= m_Extents.x)
    {
        m_PenX = m_LineWidth = stop;
        DegenerateQuad(p, Vector2f(m_PenX, m_PenY));
        m_WordStart = p + 1;
        m_WordWidth = 0;
        m_WordStartX = m_PenX;
        return true;
    }

    // A stop beyond the right edge closes the line with the tab as its last position, and the next
    // line starts after it.
    DegenerateQuad(p, Vector2f(m_PenX, m_PenY));
    FixLineOffset(m_LineWidth, m_LineStart, p - m_LineStart + 1);
    ShiftToBaseline(m_LineHeight, m_LineStart, p - m_LineStart + 1);
    RegisterNewLine(m_LineStart, m_LineHeight);
    m_WidestLine = std::max(m_WidestLine, m_LineWidth);
    m_PenY += m_LineHeight;
    if (m_PenY + m_Heights[p] > m_Extents.y)
    {
        m_Fits = false;
        if (!m_GenerateOutOfBounds)
            return false;
    }
    StartNewLine(p);
    return true;
}

bool NativeTextGenerator::InsertLineBreak(int p)
{
    // The quad is placed before the line is aligned and shifted, because the counts below include
    // p and move it along.
    DegenerateQuad(p, Vector2f(m_PenX, m_PenY));
    m_CharacterWidths[p] = 0;
    FixLineOffset(m_LineWidth, m_LineStart, p - m_LineStart + 1);
    ShiftToBaseline(m_LineHeight, m_LineStart, p - m_LineStart + 1);
    RegisterNewLine(m_LineStart, m_LineHeight);
    m_WidestLine = std::max(m_WidestLine, m_LineWidth);
    m_PenY += m_LineHeight;
    bool result = true;
    // Tests for room for another line: with a height limit of 30 and lines of 16, the pen stands
    // at 16 after the first line, and 16 + 16 exceeds 30.
    if (m_Extents.y < m_PenY + m_Heights[p])
    {
        if (!m_GenerateOutOfBounds)
            return false;
        result = false;
    }
    StartNewLine(p);
    return result;
}

// The word's width and start x keep their old values. They are not read before a space or tab sets
// them, or before InsertCharacter does so when the line's first word overflows.
void NativeTextGenerator::StartNewLine(int p)
{
    m_LineHeight = m_BaseLineHeight;
    m_PenX = 0;
    m_LineWidth = 0;
    m_SpaceRunWidth = 0;
    m_SpaceCount = 0;
    m_LineStart = m_WordStart = m_SpaceRunStart = p + 1;
}

void NativeTextGenerator::OffsetCharacters(Vector2f offset, int first, int count)
{
    for (int i = first; i < first + count; ++i)
    {
        UI::UIVertex* v = &m_Vertices[size_t(4 * i)];
        for (int k = 0; k < 4; ++k)
        {
            v[k].position.x += offset.x;
            v[k].position.y += offset.y;
        }
        m_CharacterPositions[size_t(i)].x += offset.x;
        m_CharacterPositions[size_t(i)].y += offset.y;
    }
}

// Alignment works around x = 0: centred lines move left by half their width, so 44 gives -22, and
// right-aligned lines end at 0. Other values leave the line starting at 0.
void NativeTextGenerator::FixLineOffset(float width, int first, int count)
{
    if (m_Alignment == 1)
        OffsetCharacters(Vector2f(Round(-width / 2), 0), first, count);
    else if (m_Alignment == 2)
        OffsetCharacters(Vector2f(-width, 0), first, count);
}

float NativeTextGenerator::GetFontAscentForSize(float lineHeight) const
{
    if (!m_Font.IsDynamic())
        return lineHeight - m_BaseLineHeight;
    // Without a size or a spacing of its own the font gives no shift.
    if (m_Font.GetFontSize() == 0 || m_Font.GetLineSpacing(0) == 0)
        return 0;
    // Line heights contain the spacing factor, so it is divided out before the font is asked for
    // the matching size. If that size is 32 for a font of size 16 with ascent 12, the shift is 12.
    const float spacing = m_LineSpacing > 0 ? lineHeight / m_LineSpacing : lineHeight;
    return Round((m_Font.GetFontSizeFromSpacing(spacing) / float(m_Font.GetFontSize()) - 1) * m_Font.GetAscent());
}

// The whole line moves by one amount taken from its final height, so small and large characters
// keep a common baseline.
void NativeTextGenerator::ShiftToBaseline(float lineHeight, int first, int count)
{
    const float shift = GetFontAscentForSize(lineHeight);
    if (shift != 0)
        OffsetCharacters(Vector2f(0, shift), first, count);
}

// The left edge mirrors FixLineOffset for the widest line: a width of 100 gives -50 when centred
// and -100 when right-aligned. The height is the sum of the closed lines, so it is complete only
// after ProcessString.
Rectf NativeTextGenerator::GetBounds() const
{
    float x = 0;
    if (m_Alignment == 1)
        x = -Round(Round(m_WidestLine) / 2);
    else if (m_Alignment == 2)
        x = -Round(m_WidestLine);
    return Rectf(x, 0, m_WidestLine, m_PenY);
}
