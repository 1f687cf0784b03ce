// State selection, background and content drawing, content layout and text
// rendering of GUI styles.

#include "Runtime/IMGUI/GUIStyle.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Camera/RenderLayers/GUICoordinateLimits.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <limits>
#include <cmath>

namespace
{
// available / needed for image fitting: a side that needs nothing limits
// nothing, also when nothing is available (0 / 0 would be NaN, which the
// clamps hand back).
float FitRatio(float available, float needed)
{
    // A nonzero value over a needed of 0 already divides to an infinity, so only the 0 / 0 pair is
    // special. 30 available for 60 needed gives 0.5.
    return needed == 0 && available == 0 ? std::numeric_limits<float>::infinity() : available / needed;
}

float RoundToPixel(float value)
{
    // Halves round upwards for negative values too: 2.5 gives 3 and -2.5 gives -2. Moving a
    // rectangle by whole pixels therefore never changes how its edges round.
    return std::floor(value + 0.5f);
}

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

Tovix::Texture* ResolveTexture(int instanceID)
{
    // ID 0 skips the lookup, and an object that is not a texture comes back as null, so callers
    // need only a null check.
    return instanceID != 0 ? dynamic_cast<Tovix::Texture*>(PPtr<Object>(instanceID).Get()) : nullptr;
}

bool HasBackground(const GUIStyleState& styleState)
{
    // The ID may be set while the texture itself cannot be had, so both are tested.
    return styleState.m_Background.GetInstanceID() != 0 && styleState.m_Background.Get() != nullptr;
}

// The leading :: matters: it names the global routine. IMGUI::DrawGUITexture calls this function
// through s_DrawTexture, so reaching that one from here would recurse.
void DrawWithGUITextureRoutine(const Rectf& rect, Tovix::Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                               ColorRGBA32 color, Tovix::Material* material)
{
    ::DrawGUITexture(rect, texture, leftBorder, rightBorder, topBorder, bottomBorder, color, material);
}

void RenderWithTextMaterial(const Rectf& textRect, TextMeshGenerator2& layout, ColorRGBA32);

// Neither pointer is ever null, because the setters put the default back when given null. The
// callers below use them unchecked.
IMGUI::DrawGUITextureFunction s_DrawTexture = &DrawWithGUITextureRoutine;
IMGUI::RenderGUITextFunction s_RenderText = &RenderWithTextMaterial;

void RenderWithTextMaterial(const Rectf& textRect, TextMeshGenerator2& layout, ColorRGBA32)
{
    Tovix::Material* material = GetGUITextMaterial();
    // Without a text material or a graphics device the text is silently not drawn.
    if (material == nullptr || !IsGfxDevice())
        return;
    const Tessaline::FastPropertyName colorName = Tessaline::MakeFastPropertyName("_Color");
    const Tessaline::FastPropertyName mainTexName = Tessaline::MakeFastPropertyName("_MainTex");
    // The text colour travels in the layout's vertex colours.
    material->SetColor(colorName, ColorRGBAf(1, 1, 1, 1));
    Tovix::Texture* glyphs = nullptr;
    // The font's own texture comes first; the main texture of the font's material is only the
    // fallback.
    if (Font* font = layout.GetFont())
    {
        glyphs = ResolveTexture(font->GetTexturePtr().GetInstanceID());
        if (glyphs == nullptr)
            if (Tovix::Material* fontMaterial = dynamic_cast<Tovix::Material*>(PPtr<Object>(font->GetMaterialPtr().GetInstanceID()).Get()))
                glyphs = dynamic_cast<Tovix::Texture*>(fontMaterial->GetTexture(mainTexName));
    }
    // Set even when glyphs is null: the material is shared by all GUI text and would otherwise
    // keep the glyphs of the font drawn before.
    material->SetTexture(mainTexName, glyphs);

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Vector2f offset = layout.GetTextOffset(textRect);
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    // The translation replaces the view matrix instead of being multiplied onto it, which places
    // the layout's vertices without rebuilding them. The saved matrices must go back after the
    // passes, or later drawing would be shifted too.
    device.SetViewMatrix(moved.GetPtr());
    const int passCount = material->GetPassCount();
    // A pass that gives no channels is skipped and the remaining ones still run.
    for (int pass = 0; pass < passCount; ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass, 0, true))
            layout.RenderRaw(*channels);
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
}
} // namespace

namespace IMGUI
{
void DrawGUITexture(const Rectf& rect, Tovix::Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                    ColorRGBA32 color, Tovix::Material* material)
{
    s_DrawTexture(rect, texture, leftBorder, rightBorder, topBorder, bottomBorder, color, material);
}

DrawGUITextureFunction SetDrawGUITextureFunction(DrawGUITextureFunction function)
{
    // The returned function can be handed back to the same setter to undo a temporary replacement.
    DrawGUITextureFunction previous = s_DrawTexture;
    s_DrawTexture = function != nullptr ? function : &DrawWithGUITextureRoutine;
    return previous;
}

RenderGUITextFunction SetRenderGUITextFunction(RenderGUITextFunction function)
{
    RenderGUITextFunction previous = s_RenderText;
    s_RenderText = function != nullptr ? function : &RenderWithTextMaterial;
    return previous;
}

TextMeshGenerator2* GetGenerator(const Rectf& rect, GUIContent& content, Font* font, int anchor, bool wordWrap, bool richText,
                                 ColorRGBA32 color, int fontSize, int fontStyle, int imagePosition)
{
    float wrapWidth = 0.0f;
    if (wordWrap)
    {
        // Image-only content has no text to wrap. Callers must be ready for this null; DrawContent
        // then keeps a text size of 0.
        if (imagePosition == 2)
            return nullptr;
        wrapWidth = rect.width;
        if (imagePosition == 0)
            if (Tovix::Texture* image = ResolveTexture(content.m_Image))
            {
                const float iw = float(image->GetDataWidth()), ih = float(image->GetDataHeight());
                // Guards the divisions below; an image without a size leaves the full width to the
                // text.
                if (iw > 0 && ih > 0)
                {
                    // Reserves the width the image will take beside the text. In a 100 x 20
                    // rectangle a 40 x 40 image gets min(2.5, 0.5) = 0.5, so 20 pixels, and the
                    // text wraps at 80. With text no wider than that, CalcContentRects arrives at
                    // the same 0.5, so the two calculations must stay in step.
                    const float s = std::clamp(std::min(rect.width / iw, rect.height / ih), 0.0f, 1.0f);
                    wrapWidth -= RoundToPixel(iw * s);
                }
            }
    }
    return &TextMeshGenerator2::Get(content.m_Text, font, anchor, kAuto, wrapWidth, 16.0f, 1.0f, richText, true, color, fontSize,
                                    fontStyle);
}
} // namespace IMGUI

// ---------------------------------------------------------------------------
// Situation and state

void GUIStyle::Draw(GUIState& state, const Rectf& rect, GUIContent& content, int controlID, bool on)
{
    const Vector2f mouse = state.m_CurrentEvent->mousePosition;
    const int hot = state.m_EternalGUIState->m_HotControl;
    const bool enabled = state.IsEnabled();
    const bool over = rect.Contains(mouse.x, mouse.y);
    const bool overInClip = over && state.m_GUIClipState.m_Enabled;
    bool hover = false;
    if (overInClip)
    {
        // Noted even when another control is hot and this one shows no hover look.
        state.m_MouseUsed = 1;
        // While a control owns the mouse, no other control lights up under it.
        hover = hot == 0 || hot == controlID;
    }
    // Dragging off the rectangle drops the active look although the control stays hot; dragging
    // back restores it.
    const bool active = controlID == hot && enabled && over;
    const bool focused = controlID == state.m_KeyboardControl && enabled && state.m_OnGUIState.m_ShowKeyboardControl;
    Draw(state, rect, content, hover, active, on, focused);

    // Runs even when the Draw above returned early because the control was out of view.
    if (content.m_Tooltip.length > 0)
    {
        // Being hot is enough, so the tooltip stays while the mouse is dragged off the control.
        if (overInClip || active || controlID == hot)
            state.m_OnGUIState.SetMouseTooltip(content.m_Tooltip);
        if (focused)
            state.m_OnGUIState.SetKeyTooltip(content.m_Tooltip);
    }
}

void GUIStyle::Draw(GUIState& state, const Rectf& rect, GUIContent& content, bool hover, bool active, bool on, bool hasKeyboardFocus)
{
    // A fixed size of 0 means none is set, and the caller's size is used.
    const float width = m_FixedWidth != 0.0f ? m_FixedWidth : rect.width;
    const float height = m_FixedHeight != 0.0f ? m_FixedHeight : rect.height;
    const float left = RoundToPixel(rect.x), top = RoundToPixel(rect.y);
    // The edges are rounded, not the size, so neighbours meet without a gap. x 10.4 and width 20.3
    // give edges 10 and 31, and a control starting at 30.7 also begins at 31.
    const float right = RoundToPixel(rect.x + width), bottom = RoundToPixel(rect.y + height);
    const Rectf drawn(left, top, right - left, bottom - top);

    // Controls wholly above or below the visible area cost nothing more.
    const Rectf& visible = state.m_GUIClipState.m_VisibleRect;
    // A control that only touches the edge still draws. One off to the side is not skipped here
    // and is left to the clip mask.
    if (bottom < visible.y || top > visible.y + visible.height)
        return;

    // With m_AllowHover off the active look goes as well, since GetGUIStyleState demands hover for
    // it.
    const GUIStyleState& styleState =
        GetGUIStyleState(state, hover && state.m_EternalGUIState->m_AllowHover, active, on, hasKeyboardFocus);
    DrawBackground(state, drawn, styleState);
    DrawContent(state, drawn, content, styleState);
}

const GUIStyleState& GUIStyle::GetGUIStyleState(GUIState& state, bool hover, bool active, bool on, bool hasKeyboardFocus) const
{
    const GUIStyleState& hoverState = on ? m_OnHover : m_Hover;
    const GUIStyleState& focusedState = on ? m_OnFocused : m_Focused;
    const GUIStyleState& activeState = on ? m_OnActive : m_Active;

    // Only states with a background count.
    const GUIStyleState* candidate = nullptr;
    // Later choices overwrite earlier ones, so the order of these tests is the priority: hover,
    // then focus, then active.
    if (hover && HasBackground(hoverState))
        candidate = &hoverState;
    if (hasKeyboardFocus)
    {
        // A focused control without a focused background borrows the hover look, wherever the
        // mouse is.
        if (HasBackground(focusedState))
            candidate = &focusedState;
        else if (HasBackground(hoverState))
            candidate = &hoverState;
    }
    if (active && hover && HasBackground(activeState))
        candidate = &activeState;

    // Being disabled overrides every choice above, leaving m_Normal or m_OnNormal. An enabled
    // control that is off and has no candidate falls through to m_Normal at the end.
    if (!on)
    {
        if (!state.IsEnabled())
            candidate = &m_Normal;
    }
    else if (!state.IsEnabled() || candidate == nullptr)
        candidate = &m_OnNormal;

    // Needed for m_OnNormal, whose background has not been tested yet: without one, an on control
    // takes the whole m_Normal look, text colour included.
    if (candidate != nullptr && HasBackground(*candidate))
        return *candidate;
    // The one look returned without a background, so DrawBackground must cope with a null texture.
    return m_Normal;
}

// ---------------------------------------------------------------------------
// Background and content

void GUIStyle::DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& styleState) const
{
    // The clip rectangle is shared by all styles, so what the last control left there has to be
    // replaced before drawing.
    SetGUIClipRect(state.m_GUIClipState.m_VisibleRect);
    Texture2D* background = styleState.m_Background;
    if (background == nullptr)
        return;
    const OnGUIState& onGUI = state.m_OnGUIState;
    ColorRGBAf color = Multiply(onGUI.m_Color, onGUI.m_BackgroundColor);
    if (!state.IsEnabled())
        color.a *= 0.5f;
    // Only the background grows; the content is still laid out in the ungrown rectangle. Overflows
    // of 3 left and 3 right move x by -3 and add 6 to the width.
    const Rectf grown(rect.x - float(m_Overflow.m_Left), rect.y - float(m_Overflow.m_Top),
                      rect.width + float(m_Overflow.GetHorizontal()),
                      rect.height + float(m_Overflow.GetVertical()));
    IMGUI::DrawGUITexture(grown, background, m_Border.m_Left, m_Border.m_Right, m_Border.m_Top, m_Border.m_Bottom,
                          GUIColorToBytes(color), GetGUIBlendMaterial());
}

namespace
{
bool RepairCoordinate(float& value)
{
    // The finite test has to come first, because clamping a NaN would hand the NaN back.
    const float repaired = std::isfinite(value) ? std::clamp(value, -kMaxGUICoordinate, kMaxGUICoordinate) : 0.0f;
    // A NaN compares unequal to everything, so it counts as changed.
    const bool changed = !(repaired == value);
    value = repaired;
    return changed;
}
} // namespace

bool GUIStyle::RepairStoredValues()
{
    bool repaired = RepairCoordinate(m_ContentOffset.x);
    // The |= runs each call whatever came before; a short-circuiting || would leave the later
    // values unrepaired after the first hit.
    repaired |= RepairCoordinate(m_ContentOffset.y);
    repaired |= RepairCoordinate(m_FixedWidth);
    repaired |= RepairCoordinate(m_FixedHeight);
    for (GUIStyleState* state : {&m_Normal, &m_Hover, &m_Active, &m_Focused, &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused})
        if (!IsFinite(state->m_TextColor))
        {
            // One bad component replaces the whole colour.
            state->m_TextColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
            repaired = true;
        }
    // One warning covers the whole style. Transfer calls this after all members are read, so
    // m_Name is already filled in.
    if (repaired)
        WarningString(("GUIStyle '" + m_Name + "' stores an offset, fixed size or text colour that is not finite or out of range; "
                       "it takes its default or the nearest end")
                          .c_str());
    return repaired;
}

Rectf GUIStyle::ContentRect(const Rectf& rect) const
{
    // The size is not held at 0: a width of 10 with paddings of 8 and 8 gives -6, which
    // CalcContentRects has to handle.
    return Rectf(rect.x + float(m_Padding.m_Left), rect.y + float(m_Padding.m_Top),
                 rect.width - float(m_Padding.GetHorizontal()), rect.height - float(m_Padding.GetVertical()));
}

void GUIStyle::DrawContent(GUIState& state, const Rectf& rect, GUIContent& content, const GUIStyleState& styleState) const
{
    const OnGUIState& onGUI = state.m_OnGUIState;
    ColorRGBAf imageColor = Multiply(onGUI.m_Color, onGUI.m_ContentColor);
    ColorRGBAf textColor = Multiply(styleState.m_TextColor, imageColor);
    if (!state.IsEnabled())
    {
        // textColor was derived before this, so each alpha is halved once. Deriving it afterwards
        // would leave disabled text at a quarter.
        imageColor.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    const ColorRGBA32 textBytes = GUIColorToBytes(textColor);
    const Rectf contentRect = ContentRect(rect);

    TextMeshGenerator2* layout = nullptr;
    Vector2f textSize(0, 0);
    if (m_ImagePosition != 2 && content.m_Text.length > 0)
    {
        layout = IMGUI::GetGenerator(contentRect, content, GetCurrentFont(), m_Alignment, m_WordWrap, m_RichText, textBytes, m_FontSize,
                                     m_FontStyle, m_ImagePosition);
        if (layout != nullptr)
            textSize = layout->GetSize();
    }
    Tovix::Texture* image = ResolveTexture(content.m_Image);
    Vector2f imageSize(0, 0);
    if (image != nullptr && m_ImagePosition != 3)
        imageSize = Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));

    Rectf imageRect, textRect;
    float contentWidth = 0, contentHeight = 0;
    CalcContentRects(contentRect, imageSize, textSize, imageRect, textRect, contentWidth, contentHeight, m_ImagePosition, m_Alignment,
                     m_ContentOffset);

    const Rectf& visible = state.m_GUIClipState.m_VisibleRect;
    // Content that fits keeps the plain visible rectangle, even in a style with clipping on.
    const bool clipped = m_TextClipping != 0 && (contentWidth > contentRect.width || contentHeight > contentRect.height);
    if (clipped)
    {
        // m_ContentOffset moves content and clip area together, while m_ClipOffset moves only the
        // area, since CalcContentRects is not given it.
        const Vector2f offset = m_ContentOffset + m_ClipOffset;
        const float x0 = std::max(visible.x, contentRect.x + offset.x);
        const float y0 = std::max(visible.y, contentRect.y + offset.y);
        const float x1 = std::min(visible.x + visible.width, contentRect.x + offset.x + contentRect.width);
        const float y1 = std::min(visible.y + visible.height, contentRect.y + offset.y + contentRect.height);
        // Nothing would show, and the clip rectangle has not been narrowed yet, so there is
        // nothing to restore.
        if (x1 <= x0 || y1 <= y0)
            return;
        SetGUIClipRect(Rectf(x0, y0, x1 - x0, y1 - y0));
    }
    else
        SetGUIClipRect(visible);

    if (textRect.width > 0 && layout != nullptr)
        RenderText(textRect, *layout, textBytes);
    // A width above 0 implies that image is not null, because imageSize stays 0 without one.
    if (imageRect.width > 0)
        IMGUI::DrawGUITexture(imageRect, image, 0, 0, 0, 0, GUIColorToBytes(imageColor), GetGUIBlendMaterial());
    // Undoes the narrowing, so that whatever is drawn next is not cut to this content.
    if (clipped)
        SetGUIClipRect(visible);
}

void GUIStyle::CalcContentRects(const Rectf& c, const Vector2f& imageSize, const Vector2f& textSize, Rectf& imageRect, Rectf& textRect,
                                float& contentWidth, float& contentHeight, int imagePosition, int alignment, const Vector2f& offset)
{
    const float iw = imageSize.x, ih = imageSize.y, tw = textSize.x, th = textSize.y;
    // An empty rectangle is how callers learn that a part is absent.
    imageRect = textRect = Rectf(0, 0, 0, 0);
    float scale = 0;
    // As the rectangles below show, 0 puts the image left of the text, 1 above it, 2 drops the
    // text and 3 the image. The text keeps its size and the image shrinks into what remains, never
    // growing past 1. For 0, in 100 x 20 with text 70 wide, a 40 x 40 image gets min(0.5, 0.75) =
    // 0.5.
    switch (imagePosition)
    {
        case 0:
            if (iw > 0)
                scale = std::clamp(std::min(FitRatio(c.height, ih), (c.width - tw) / iw), 0.0f, 1.0f);
            break;
        case 1:
            if (iw > 0)
                scale = std::clamp(std::min(c.width / iw, FitRatio(c.height - th, ih)), 0.0f, 1.0f);
            break;
        case 2:
            // Without a lower limit a negative content size gives a negative scale; iws is then
            // not above 0 and the image is left out.
            if (iw > 0)
                scale = std::min(1.0f, std::min(FitRatio(c.height, ih), c.width / iw));
            break;
        case 3:
            break;
        default:
            contentWidth = contentHeight = 0;
            return;
    }
    const float iws = iw > 0 ? RoundToPixel(iw * scale) : 0.0f;
    const float ihs = iw > 0 ? RoundToPixel(ih * scale) : 0.0f;
    switch (imagePosition)
    {
        case 0: contentWidth = iws + tw; contentHeight = std::max(th, ihs); break;
        case 1: contentWidth = std::max(tw, iws); contentHeight = ihs + th; break;
        case 2: contentWidth = iws; contentHeight = ihs; break;
        default: contentWidth = tw; contentHeight = th; break;
    }

    float fx = 0, fy = 0;
    // Alignments count in rows of three: 5 gives column 2 and row 1, so fx 1 and fy 0.5, right and
    // middle. Any other value means top left.
    if (alignment >= 0 && alignment <= 8)
    {
        fx = float(alignment % 3) * 0.5f;
        fy = float(alignment / 3) * 0.5f;
    }
    // Content wider than the rectangle makes the spare width negative, so centred content sticks
    // out on both sides and right-aligned content on the left.
    const float x = std::floor((c.width - contentWidth) * fx + c.x + offset.x + 0.5f);
    const float y = std::floor((c.height - contentHeight) * fy + c.y + offset.y + 0.5f);

    const bool hasImage = iws > 0;
    const bool hasText = tw > 0;
    switch (imagePosition)
    {
        case 0:
            if (hasImage)
                imageRect = Rectf(x, y + (contentHeight - ihs) / 2, iws, ihs);
            if (hasText)
                textRect = Rectf(hasImage ? x + iws + 1 : x, y + (contentHeight - th) / 2, tw, th);
            break;
        case 1:
            if (hasImage)
                imageRect = Rectf(RoundToPixel(x + (contentWidth - iws) / 2), y, iws, ihs);
            if (hasText)
                textRect = Rectf(RoundToPixel(x + (contentWidth - tw) / 2), y + ihs, tw, th);
            break;
        case 2:
            if (hasImage)
                imageRect = Rectf(RoundToPixel(x + (contentWidth - iws) / 2), y, iws, ihs);
            break;
        default:
            if (hasText)
                textRect = Rectf(x, y, tw, th);
            break;
    }
}

void GUIStyle::RenderText(const Rectf& textRect, TextMeshGenerator2& layout, ColorRGBA32 color)
{
    s_RenderText(textRect, layout, color);
}

void GUIStyle::SetMouseTooltip(GUIState& state, const UTF16String& text, const Rectf&)
{
    state.m_OnGUIState.SetMouseTooltip(text);
}

Rectf GUIStyle::ClampRect(const Rectf& rect) const
{
    // The fixed size replaces the given one, larger or smaller. Nothing is rounded here, unlike in
    // Draw.
    return Rectf(rect.x, rect.y, m_FixedWidth != 0.0f ? m_FixedWidth : rect.width, m_FixedHeight != 0.0f ? m_FixedHeight : rect.height);
}

GUIStyleState& GUIStyle::GetStyleState(int index)
{
    // The order is the meaning of the index that SetStyleState and its callers pass, so it must
    // not change.
    GUIStyleState* states[] = {&m_Normal, &m_Hover, &m_Active, &m_Focused, &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    // An index out of range gives the nearest end: -1 is m_Normal and 9 is m_OnFocused.
    return *states[std::clamp(index, 0, 7)];
}

void GUIStyle::SetStyleState(int index, const ColorRGBAf& textColor, Texture2D* texture)
{
    // Checked here because GetStyleState would clamp a bad index and the write would land in the
    // first or last state.
    if (index < 0 || index > 7)
        return;
    GUIStyleState& styleState = GetStyleState(index);
    styleState.m_Background = PPtr<Texture2D>(texture);
    styleState.m_TextColor = textColor;
}

TextMeshGenerator2* GUIStyle::GetGenerator(const Rectf& rect, GUIContent& content) const
{
    const GUIState* state = GetGUIStatePtr();
    ColorRGBAf color = m_Normal.m_TextColor;
    // Without a GUI state the style can still measure, using its untinted colour.
    if (state != nullptr)
    {
        // The same tint and halving as in DrawContent, so for m_Normal both arrive at the same
        // colour bytes.
        color = Multiply(color, Multiply(state->m_OnGUIState.m_Color, state->m_OnGUIState.m_ContentColor));
        if (!state->IsEnabled())
            color.a *= 0.5f;
    }
    return GetGenerator(rect, content, GUIColorToBytes(color));
}

TextMeshGenerator2* GUIStyle::GetGenerator(const Rectf& rect, GUIContent& content, ColorRGBA32 color) const
{
    // Takes the control's outer rectangle and removes the padding itself; the IMGUI function
    // expects the content rectangle, as DrawContent passes it.
    return IMGUI::GetGenerator(ContentRect(rect), content, GetCurrentFont(), m_Alignment, m_WordWrap, m_RichText, color, m_FontSize,
                               m_FontStyle, m_ImagePosition);
}
