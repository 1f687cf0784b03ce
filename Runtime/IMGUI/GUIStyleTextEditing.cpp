// What text fields need of a style (caret, selection, composition underline,
// caret positions, characters that fit) and the sizes automatic layout asks
// for. Text positions are relative to the content rectangle, the given
// rectangle minus the padding, and come from the measuring layout, so they
// are the same whatever state the field is drawn in.

#include "Runtime/IMGUI/GUIStyle.h"

#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>

namespace
{
// Alpha is multiplied too, so a half-transparent GUI colour also fades carets, highlights and
// underlines.
ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// Highlights, carets and underlines: the white texture, no borders.
void DrawPlainRect(const Rectf& rect, const ColorRGBAf& color)
{
    // This draws with the blend material, so the rectangle last passed to SetGUIClipRect decides
    // what shows. Callers set the clip first.
    IMGUI::DrawGUITexture(rect, builtintex::GetWhiteTexture(), 0, 0, 0, 0, GUIColorToBytes(color), GetGUIBlendMaterial());
}

Tovix::Texture* ResolveImage(const GUIContent& content)
{
    return content.m_Image != 0 ? dynamic_cast<Tovix::Texture*>(PPtr<Object>(content.m_Image).Get()) : nullptr;
}

// Where text-field lines start and how wide they may run.
struct LineSpan
{
    // Left edge of each line after the first in a selection that spans several lines; the first
    // starts at the selection itself.
    float start;
    float width;
};
} // namespace

// The result includes both the content and the clip offset. The drawing methods below subtract the
// clip offset again; without a layout the answer is plain (0, 0), with no offset added.
Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, GUIContent& content, int index) const
{
    TextMeshGenerator2* layout = GetGenerator(rect, content);
    if (layout == nullptr)
        return Vector2f(0, 0);
    return layout->GetCursorPosition(ContentRect(rect), index) + m_ContentOffset + m_ClipOffset;
}

int GUIStyle::GetCursorStringIndex(const Rectf& rect, GUIContent& content, const Vector2f& point) const
{
    TextMeshGenerator2* layout = GetGenerator(rect, content);
    if (layout == nullptr)
        return 0;
    // Takes off the same offsets that GetCursorPixelPosition adds, so a position from there leads
    // back to its index. A change to one needs the same change in the other.
    return layout->GetCursorIndexAtPosition(ContentRect(rect), point - (m_ContentOffset + m_ClipOffset));
}

// Returns how many leading characters fit, or -1 when that cannot be told: no font, or a character
// without a width. With width 50, horizontal padding 10 and advances of 15, 40 is available; the
// sums 15 and 30 fit, 45 does not, and the answer is 2.
int GUIStyle::GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width) const
{
    Font* font = GetCurrentFont();
    if (font == nullptr)
        return -1;
    // Cached at the size and style measured with: a dynamic font has no
    // glyphs, so no widths, at any other.
    font->CacheFontForText(text.text, text.length, m_FontSize, unsigned(m_FontStyle));
    const float available = width - float(m_Padding.GetHorizontal());
    float sum = 0;
    for (int i = 0; i < text.length; ++i)
    {
        const float advance = font->GetCharacterWidth(text.text[i], m_FontSize, unsigned(m_FontStyle));
        if (advance == 0)
            return -1;
        sum += advance;
        // Text that fills the width exactly still fits, as only a larger sum ends the count.
        if (sum > available)
            return i;
    }
    return text.length;
}

// Narrows the clip to the part of the content rectangle c that is visible. True means the caller
// has to put the visible rectangle back afterwards; on false, area is not written and the clip is
// already the visible rectangle.
bool GUIStyle::TextFieldClipArea(const GUIState& state, const Rectf& c, Rectf& area) const
{
    const Rectf& v = state.m_GUIClipState.m_VisibleRect;
    SetGUIClipRect(v);
    if (m_TextClipping == 0)
        return false;
    const Vector2f offset = m_ContentOffset + m_ClipOffset;
    // With visible x from 0 to 100 and content from 80 to 130, left is 80 and the width min(100,
    // 130) - 80 = 20. Without overlap the width is held at 0, which SetGUIClipRect treats as an
    // empty clip. The offset moves the area but does not resize it.
    const float left = std::max(v.x, c.x), top = std::max(v.y, c.y);
    area = Rectf(left + offset.x, top + offset.y, std::max(0.0f, std::min(v.x + v.width, c.x + c.width) - left),
                 std::max(0.0f, std::min(v.y + v.height, c.y + c.height) - top));
    SetGUIClipRect(area);
    return true;
}

void GUIStyle::DrawCursor(GUIState& state, const Rectf& rect, GUIContent& content, int index, const ColorRGBAf& cursorColor) const
{
    if (!state.IsEnabled())
        return;
    // GetCursorPixelPosition adds the clip offset, which is taken off again to get the place to
    // draw at.
    const Vector2f p = GetCursorPixelPosition(rect, content, index) - m_ClipOffset;
    DrawPlainRect(Rectf(p.x, p.y, 1, GetLineHeight()), Multiply(cursorColor, state.m_OnGUIState.m_Color));
}

void GUIStyle::DrawWithTextSelection(GUIState& state, const Rectf& rect, GUIContent& content, bool hover, bool active, bool on,
                                     bool hasKeyboardFocus, bool drawSelectionAsComposition, int first, int last,
                                     const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    const float width = m_FixedWidth != 0.0f ? m_FixedWidth : rect.width;
    const float height = m_FixedHeight != 0.0f ? m_FixedHeight : rect.height;
    // Rounds to whole units with halves going up, 10.5 to 11 and -0.5 to 0. Background, selection
    // and content all use this one rectangle, so they stay aligned.
    const Rectf drawn(std::floor(rect.x + 0.5f), std::floor(rect.y + 0.5f), std::floor(width + 0.5f), std::floor(height + 0.5f));

    const GUIStyleState& styleState = GetGUIStyleState(state, hover, active, on, hasKeyboardFocus);
    DrawBackground(state, drawn, styleState);
    if (hasKeyboardFocus)
    {
        if (drawSelectionAsComposition)
        {
            DrawTextUnderline(state, drawn, content, first, last, styleState);
            // The composition is marked by its underline alone: with both ends equal,
            // DrawTextSelection draws a caret at the end instead of a highlight.
            first = last;
        }
        DrawTextSelection(state, drawn, content, first, last, cursorColor, selectionColor);
    }
    // Content comes last so that the text lies over the highlight rather than under it.
    DrawContent(state, drawn, content, styleState);
}

// Equal ends draw a caret, others a highlight. The ends may come in either order, since min and
// max sort them before use.
void GUIStyle::DrawTextSelection(GUIState& state, const Rectf& rect, GUIContent& content, int first, int last,
                                 const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    if (!state.IsEnabled())
        return;
    const Rectf c = ContentRect(rect);
    Rectf area;
    const bool clipped = TextFieldClipArea(state, c, area);
    const LineSpan line = clipped ? LineSpan{area.x, area.width} : LineSpan{c.x, c.width};
    const float lineHeight = GetLineHeight();
    const ColorRGBAf& tint = state.m_OnGUIState.m_Color;

    if (first == last)
    {
        Vector2f p = GetCursorPixelPosition(rect, content, first) - m_ClipOffset;
        // A caret after a full field stays inside it.
        if (first == content.m_Text.length && p.x >= rect.x + rect.width)
            p.x -= 1;
        DrawPlainRect(Rectf(p.x, p.y, 1, lineHeight), Multiply(cursorColor, tint));
    }
    else
    {
        const ColorRGBAf color = Multiply(selectionColor, tint);
        const Vector2f s = GetCursorPixelPosition(rect, content, std::min(first, last)) - m_ClipOffset;
        const Vector2f e = GetCursorPixelPosition(rect, content, std::max(first, last)) - m_ClipOffset;
        // One rectangle is enough when both ends share a line. Otherwise there are up to three:
        // the rest of the first line, a block of full lines, and the start of the last line.
        if (e.y == s.y)
            DrawPlainRect(Rectf(s.x, s.y, e.x - s.x + 1, lineHeight), color);
        else
        {
            DrawPlainRect(Rectf(s.x, s.y, line.start + line.width - s.x, lineHeight), color);
            // With a line height of 20, s.y 0 and e.y 60, this block starts at 20 and is 40 high,
            // covering two lines. For neighbouring lines its height comes out as 0.
            DrawPlainRect(Rectf(line.start, s.y + lineHeight, line.width, e.y - s.y - lineHeight), color);
            // A selection that ends right at the line start covers nothing on the last line, and
            // the extra unit of width would show as a stray bar.
            if (e.x != line.start)
                DrawPlainRect(Rectf(line.start, e.y, e.x - line.start + 1, lineHeight), color);
        }
    }
    // Undoes the narrowing made by TextFieldClipArea, so what is drawn next is clipped to the
    // visible rectangle again.
    if (clipped)
        SetGUIClipRect(state.m_GUIClipState.m_VisibleRect);
}

void GUIStyle::DrawTextUnderline(GUIState& state, const Rectf& rect, GUIContent& content, int first, int last,
                                 const GUIStyleState& styleState) const
{
    if (!state.IsEnabled())
        return;
    const Rectf c = ContentRect(rect);
    Rectf area;
    const bool clipped = TextFieldClipArea(state, c, area);
    const LineSpan line = clipped ? LineSpan{area.x, area.width} : LineSpan{c.x, c.width};
    const OnGUIState& onGUI = state.m_OnGUIState;
    const ColorRGBAf color = Multiply(Multiply(styleState.m_TextColor, onGUI.m_Color), onGUI.m_ContentColor);

    const Vector2f s = GetCursorPixelPosition(rect, content, std::min(first, last)) - m_ClipOffset;
    const Vector2f e = GetCursorPixelPosition(rect, content, std::max(first, last)) - m_ClipOffset;
    const float lineHeight = GetLineHeight();
    // At a line height of 20 the thickness is max(1, 0.6) = 1 and the offset 19 - 1 = 18; at 100
    // they are 3 and 92. The lower edge thus sits at 95 percent of the line.
    const float thickness = std::max(1.0f, 0.03f * lineHeight);
    const float down = 0.95f * lineHeight - thickness;
    // A line height of 0 would never reach the last line.
    const double step = std::max(1.0, std::ceil(double(lineHeight)));
    // Kept in double because a float stops changing when 1 is added from 16777216 on, and the loop
    // below would then never end.
    double lineTop = s.y;
    float x = s.x;
    // Each turn underlines one line to its right end, and the last line is drawn after the loop.
    // With s.y 0, e.y 40 and step 20, the turns draw at 0 and 20 and the final call at 40. The
    // 0.01 keeps a rounding error from adding a line.
    while (double(e.y) - 0.01 > lineTop)
    {
        DrawPlainRect(Rectf(x, float(lineTop) + down, line.start + line.width - x + 1, thickness), color);
        x = line.start;
        lineTop += step;
    }
    DrawPlainRect(Rectf(x, float(lineTop) + down, e.x - x + 1, thickness), color);
    if (clipped)
        SetGUIClipRect(state.m_GUIClipState.m_VisibleRect);
}

// ---------------------------------------------------------------------------
// Sizes

namespace
{
// A size is never negative, whatever a script set: a negative fixed size or
// padding measures 0.
float SizeOf(float measured)
{
    // Written as a test for greater than zero, so NaN also measures 0.
    return measured > 0.0f ? measured : 0.0f;
}
} // namespace

Vector2f GUIStyle::CalcSize(GUIContent& content) const
{
    Tovix::Texture* image = ResolveImage(content);
    // Two fixed sizes settle the result without laying out any text. A fixed size is taken as it
    // is; padding is added only to measured sizes.
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(SizeOf(m_FixedWidth), SizeOf(m_FixedHeight));

    Vector2f text(0, 0);
    if (content.m_Text.length > 0 && m_ImagePosition != 2)
        if (TextMeshGenerator2* layout = GetGenerator(Rectf(0, 0, 0, 0), content))
            text = layout->GetSize();
    Vector2f picture(0, 0);
    if (image != nullptr && m_ImagePosition != 3)
        picture = Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));

    Vector2f size(0, 0);
    // For a 16 by 16 image and text of 40 by 13, case 0 puts them side by side as 56 by 16 and
    // case 1 stacks them as 40 by 29. Cases 2 and 3 count only the image or only the text.
    switch (m_ImagePosition)
    {
        case 0: size = Vector2f(text.x + picture.x, std::max(picture.y, text.y)); break;
        case 1: size = Vector2f(std::max(picture.x, text.x), text.y + picture.y); break;
        case 2: size = picture; break;
        case 3: size = text; break;
        default: break;
    }
    // An empty label is one line tall.
    if (m_ImagePosition != 2 && image == nullptr && content.m_Text.length == 0)
        size.y = GetLineHeight();
    return Vector2f(SizeOf(m_FixedWidth != 0.0f ? m_FixedWidth : size.x + float(m_Padding.GetHorizontal())),
                    SizeOf(m_FixedHeight != 0.0f ? m_FixedHeight : size.y + float(m_Padding.GetVertical())));
}

float GUIStyle::CalcHeight(GUIContent& content, float width) const
{
    if (m_FixedHeight != 0.0f)
        return SizeOf(m_FixedHeight);
    const Tovix::Texture* image = ResolveImage(content);
    const float imageHeight = image != nullptr ? float(image->GetDataHeight()) : 0.0f;
    float textHeight = 0;
    // Laid out at the given width, because the height of wrapped text depends on it; only the y
    // size is used.
    if (TextMeshGenerator2* layout = GetGenerator(Rectf(0, 0, width, 1000), content))
        textHeight = layout->GetSize().y;
    float height = 0;
    switch (m_ImagePosition)
    {
        case 0: height = std::max(imageHeight, textHeight); break;
        case 1: height = imageHeight + textHeight; break;
        case 2: height = imageHeight; break;
        case 3: height = textHeight; break;
        default: break;
    }
    return SizeOf(height + float(m_Padding.GetVertical()));
}

// Either pointer may be null when the caller wants only one value. A fixed width is both minimum
// and maximum, with no padding added.
void GUIStyle::CalcMinMaxWidth(GUIContent& content, float* minWidth, float* maxWidth) const
{
    float low = 0, high = 0;
    if (m_FixedWidth != 0.0f)
        low = high = m_FixedWidth;
    else
    {
        // Size and style count only with the style's own font.
        const bool ownFont = m_Font.Get() != nullptr;
        TextMeshGenerator2& layout =
            TextMeshGenerator2::Get(content.m_Text, GetCurrentFont(), m_Alignment, kAuto, 0.0f, 16.0f, 1.0f, m_RichText, true,
                                    ColorRGBA32(255, 255, 255, 255), ownFont ? m_FontSize : 0, ownFont ? m_FontStyle : 0);
        high = layout.GetSize().x;
        // Wrapping text may be squeezed to 32 but is never asked to be wider than it is: a text of
        // 120 gives 32 to 120, one of 20 gives 20 to 20. Without wrapping both ends are equal.
        low = m_WordWrap ? std::min(high, 32.0f) : high;
        if (const Tovix::Texture* image = ResolveImage(content))
        {
            const float iw = float(image->GetDataWidth());
            // An image beside the text widens both ends, one above it only sets a lower bound, and
            // case 2 drops the text's width altogether. Text-only styles fall to the default and
            // ignore the image.
            switch (m_ImagePosition)
            {
                case 0: low += iw; high += iw; break;
                case 1: low = std::max(low, iw); high = std::max(high, iw); break;
                case 2: low = high = iw; break;
                default: break;
            }
        }
        const float padding = float(m_Padding.GetHorizontal());
        low += padding;
        high += padding;
    }
    if (minWidth != nullptr)
        *minWidth = SizeOf(low);
    if (maxWidth != nullptr)
        *maxWidth = SizeOf(high);
}
