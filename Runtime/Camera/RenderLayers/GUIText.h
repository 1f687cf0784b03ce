#pragma once
// A string drawn in screen space: placed by its transform in the camera's
// viewport, laid out through the shared text mesh cache (looked up afresh at
// every draw, so setters rebuild nothing), drawn with the font's material or
// its own. Pixel-correct text snaps its origin to whole pixels of the camera;
// other text scales with the transform in viewport units. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <string>
#include <utility>

class Font;
class TextMeshGenerator2;
namespace Tovix { class Material; }

class GUIText : public GUIElement
{
    REGISTER_DERIVED_CLASS(GUIText, GUIElement)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    // Stored layout values that are NaN or infinite take their defaults.
    void CheckConsistency() override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    // In the window's pixel size, whatever rectangle is given.
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The font and material drawn with, after the fallbacks to the font's
    // material and to the built-in default font; either may be null.
    std::pair<Font*, Tovix::Material*> GetFontAndMaterial();
    // The own font when it resolves, else the built-in default font.
    Font* GetFont();
    Tovix::Material* GetMaterial() { return GetFontAndMaterial().second; }
    void SetFont(PPtr<Font> font) { m_Font = font; }
    void SetMaterial(Tovix::Material* material);
    // What scripts read as the material: this element's own copy of the
    // material in use (or of the built-in font material), kept as its own.
    Tovix::Material* GetInstantiatedMaterial();

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor) { m_Anchor = int16_t(anchor); }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment) { m_Alignment = int16_t(alignment); }
    const Vector2f& GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool richText) { m_RichText = richText; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    PPtr<Font> GetFontPtr() const { return m_Font; }
    PPtr<Tovix::Material> GetMaterialPtr() const { return m_Material; }
    ColorRGBA32 GetColor32() const { return m_Color; }
    // Channels clamped to [0, 1] and rounded to bytes; the getter gives byte / 255.
    void SetColor(const ColorRGBAf& color);
    ColorRGBAf GetColor() const;

    // Forgets the process's default font, so the next use loads it again (tests).
    static void ForgetDefaultFont();

private:
    struct Layout
    {
        TextMeshGenerator2* generator = nullptr;
        float width = 0, height = 0;
        Vector2f offset; // of the anchor
    };
    Layout LayOut(Font* font);
    // The transform's world position and lossy scale.
    void GetPlacement(Vector3f& position, Vector3f& scale) const;

    std::string m_Text;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    Vector2f m_PixelOffset = Vector2f(0.0f, 0.0f);
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    PPtr<Font> m_Font;
    PPtr<Tovix::Material> m_Material;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);
    bool m_PixelCorrect = true;
    bool m_RichText = true;
};
