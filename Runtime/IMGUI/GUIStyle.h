#pragma once
// The look of a GUI control: its name, the eight state looks, the four edge
// offsets, the font and the text and layout settings, with their stored form.
//
// A style picks the state to draw from the control's situation (hovered,
// active, on, focused; only states with a background count, except
// m_Normal), draws the background nine-sliced through the GUI texture
// routine and lays the image and text out inside the padding. Everything is
// masked by the GUI clip texture, which follows the clip stack's visible
// rectangle. It also draws what text fields need (caret, selection,
// composition underline) and measures content for layout. Drawing makes sense
// only during repaint events; callers check. A style is a plain value.
// Main thread only.

#include <string>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

class GUIState;
class Object;
class TextMeshGenerator2;
struct GUIContent;
struct UTF16String;

struct RectOffset
{
    int m_Left = 0;
    int m_Right = 0;
    int m_Top = 0;
    int m_Bottom = 0;

    bool operator==(const RectOffset&) const = default;

    // The two sides added without wrapping: scripts may set any int on each.
    int64_t GetHorizontal() const { return int64_t(m_Left) + m_Right; }
    int64_t GetVertical() const { return int64_t(m_Top) + m_Bottom; }

    static const char* GetTypeString() { return "RectOffset"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Left, "m_Left");
        transfer.Transfer(m_Right, "m_Right");
        transfer.Transfer(m_Top, "m_Top");
        transfer.Transfer(m_Bottom, "m_Bottom");
    }
};

struct GUIStyleState
{
    PPtr<Texture2D> m_Background;
    ColorRGBAf m_TextColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);

    static const char* GetTypeString() { return "GUIStyleState"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Background, "m_Background");
        if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            // Tools show the colour as a vector-like value of hidden members.
            transfer.BeginTransfer("m_TextColor", "ColorRGBA", &m_TextColor, 0x200000);
            transfer.Transfer(m_TextColor.r, "r", 1);
            transfer.Transfer(m_TextColor.g, "g", 1);
            transfer.Transfer(m_TextColor.b, "b", 1);
            transfer.Transfer(m_TextColor.a, "a", 1);
            transfer.EndTransfer();
        }
        else
            transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

class GUIStyle
{
public:
    std::string m_Name;
    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused;
    GUIStyleState m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    PPtr<Font> m_Font;
    int m_Alignment = 0;
    uint8_t m_WordWrap = 0;
    uint8_t m_RichText = 1;
    int m_TextClipping = 0;
    int m_ImagePosition = 0;
    Vector2f m_ContentOffset = Vector2f(0.0f, 0.0f);
    // Where clipped text starts; never stored.
    Vector2f m_ClipOffset = Vector2f(0.0f, 0.0f);
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    uint8_t m_StretchWidth = 1;
    uint8_t m_StretchHeight = 0;

    static const char* GetTypeString() { return "GUIStyle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // After reading: an offset or fixed size that is not finite takes 0, one
    // past kMaxGUICoordinate the nearest end, a text colour that is not
    // finite opaque black; as the script setters refuse them. True when any was.
    bool RepairStoredValues();

    // Drawing, with the situation taken from the state, or given.
    void Draw(GUIState& state, const Rectf& rect, GUIContent& content, int controlID, bool on);
    void Draw(GUIState& state, const Rectf& rect, GUIContent& content, bool hover, bool active, bool on, bool hasKeyboardFocus);
    const GUIStyleState& GetGUIStyleState(GUIState& state, bool hover, bool active, bool on, bool hasKeyboardFocus) const;
    void DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& styleState) const;
    void DrawContent(GUIState& state, const Rectf& rect, GUIContent& content, const GUIStyleState& styleState) const;
    // Image and text inside the content rectangle; sizes of 0 give empty rectangles.
    static void CalcContentRects(const Rectf& contentRect, const Vector2f& imageSize, const Vector2f& textSize, Rectf& imageRect,
                                 Rectf& textRect, float& contentWidth, float& contentHeight, int imagePosition, int alignment,
                                 const Vector2f& contentOffset);
    static void RenderText(const Rectf& textRect, TextMeshGenerator2& layout, ColorRGBA32 color);
    static void SetMouseTooltip(GUIState& state, const UTF16String& text, const Rectf& rect);
    Rectf ClampRect(const Rectf& rect) const;
    // index 0 to 7 in member order; a null texture clears the background.
    void SetStyleState(int index, const ColorRGBAf& textColor, Texture2D* texture);
    GUIStyleState& GetStyleState(int index);

    // The measuring layout (m_Normal's text colour) and one with a given colour.
    TextMeshGenerator2* GetGenerator(const Rectf& rect, GUIContent& content) const;
    TextMeshGenerator2* GetGenerator(const Rectf& rect, GUIContent& content, ColorRGBA32 color) const;

    Font* GetCurrentFont() const;
    float GetLineHeight() const;
    // Null: the built-in font.
    static void SetDefaultFont(Font* font);
    static Font* GetDefaultFont();
    static Font* GetBuiltinFont();

    static Texture2D* GetClipTexture();
    // Points the clip texture's matrix at the rectangle (GUI coordinates).
    static void SetGUIClipRect(const Rectf& rect);
    static const Rectf& GetGUIClipRect();

    // Text fields.
    Vector2f GetCursorPixelPosition(const Rectf& rect, GUIContent& content, int index) const;
    int GetCursorStringIndex(const Rectf& rect, GUIContent& content, const Vector2f& point) const;
    // -1 when a character has no width in the font.
    int GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width) const;
    void DrawCursor(GUIState& state, const Rectf& rect, GUIContent& content, int index, const ColorRGBAf& cursorColor) const;
    void DrawWithTextSelection(GUIState& state, const Rectf& rect, GUIContent& content, bool hover, bool active, bool on,
                               bool hasKeyboardFocus, bool drawSelectionAsComposition, int first, int last,
                               const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    void DrawTextSelection(GUIState& state, const Rectf& rect, GUIContent& content, int first, int last,
                           const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    void DrawTextUnderline(GUIState& state, const Rectf& rect, GUIContent& content, int first, int last,
                           const GUIStyleState& styleState) const;

    // Sizes for automatic layout.
    Vector2f CalcSize(GUIContent& content) const;
    float CalcHeight(GUIContent& content, float width) const;
    void CalcMinMaxWidth(GUIContent& content, float* minWidth, float* maxWidth) const;

private:
    Rectf ContentRect(const Rectf& rect) const;
    // The clip area of the text-field drawing; false without text clipping.
    bool TextFieldClipArea(const GUIState& state, const Rectf& contentRect, Rectf& area) const;
};

namespace Tovix { class Material; class Texture; }

namespace IMGUI
{
// A cached layout of the content's text (null for word-wrapped image-only content).
TextMeshGenerator2* GetGenerator(const Rectf& rect, GUIContent& content, Font* font, int anchor, bool wordWrap, bool richText,
                                 ColorRGBA32 color, int fontSize, int fontStyle, int imagePosition);

// Every GUI texture, background, highlight and caret goes through here: the
// GUI texture routine with the blend material unless a test gives another.
typedef void (*DrawGUITextureFunction)(const Rectf& rect, Tovix::Texture* texture, int leftBorder, int rightBorder, int topBorder,
                                       int bottomBorder, ColorRGBA32 color, Tovix::Material* material);
void DrawGUITexture(const Rectf& rect, Tovix::Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                    ColorRGBA32 color, Tovix::Material* material);
// Null restores the GUI texture routine; returns the previous function.
DrawGUITextureFunction SetDrawGUITextureFunction(DrawGUITextureFunction function);
// Text layouts drawn by styles; tests may count or divert them (null restores).
typedef void (*RenderGUITextFunction)(const Rectf& textRect, TextMeshGenerator2& layout, ColorRGBA32 color);
RenderGUITextFunction SetRenderGUITextFunction(RenderGUITextFunction function);
} // namespace IMGUI

// The shared GUI materials, from the built-in GUI shaders (null while a shader cannot be had).
Tovix::Material* GetGUIBlitMaterial();
Tovix::Material* GetGUIBlendMaterial();
Tovix::Material* GetGUITextMaterial();
// Makes the 16 x 16 alpha clip texture once and binds it as "_GUIClipTexture".
void InitializeGUIClipTexture();
// Sets the engine hooks of the GUI: the manager made and destroyed with the
// engine, the built-in font made the default at graphics start-up.
void InstallGUIStyleHooks();
// Destroys the materials and the clip texture and forgets the cached fonts and skin.
void CleanupGUIStyleResources();
// The built-in skin holder (slot 0 only); null while it is missing.
Object* GetBuiltinSkin(int slot);
Object* GetDefaultSkin(int ignored);

template<class TransferFunction>
void GUIStyle::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    transfer.Transfer(m_Normal, "m_Normal");
    transfer.Transfer(m_Hover, "m_Hover");
    transfer.Transfer(m_Active, "m_Active");
    transfer.Transfer(m_Focused, "m_Focused");
    transfer.Transfer(m_OnNormal, "m_OnNormal");
    transfer.Transfer(m_OnHover, "m_OnHover");
    transfer.Transfer(m_OnActive, "m_OnActive");
    transfer.Transfer(m_OnFocused, "m_OnFocused");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_Margin, "m_Margin");
    transfer.Transfer(m_Padding, "m_Padding");
    transfer.Transfer(m_Overflow, "m_Overflow");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Alignment, "m_Alignment");
    // Flags are single bytes stored as bools.
    transfer.TransferWithTypeString(m_WordWrap, "m_WordWrap", "bool");
    transfer.TransferWithTypeString(m_RichText, "m_RichText", "bool");
    transfer.Align();
    transfer.Transfer(m_TextClipping, "m_TextClipping");
    transfer.Transfer(m_ImagePosition, "m_ImagePosition");
    transfer.Transfer(m_ContentOffset, "m_ContentOffset");
    transfer.Transfer(m_FixedWidth, "m_FixedWidth");
    transfer.Transfer(m_FixedHeight, "m_FixedHeight");
    transfer.TransferWithTypeString(m_StretchWidth, "m_StretchWidth", "bool");
    transfer.TransferWithTypeString(m_StretchHeight, "m_StretchHeight", "bool");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        RepairStoredValues();
}
