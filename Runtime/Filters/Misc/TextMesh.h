#pragma once
// The 3D text component: lays its text out through the shared text mesh
// cache, copies the laid-out mesh into a mesh of its own (scaled by the
// character size and the font's pixel scale, flipped to y up, placed by the
// anchor, moved by the depth offset) and hands that mesh to the game
// object's MeshRenderer, which draws it with the renderer's own materials.
// Setters regenerate at once, and only on a real change. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"

#include <cstdint>
#include <string>

class Font;
class Mesh;

// The largest character size and depth offset a text mesh holds, set by a
// script or stored. Laid-out glyph coordinates reach about 1e20 for the
// longest text at the largest line spacing (kMaxTextLineSpacing); scaled by a
// size within this, the vertices and bounds stay finite.
constexpr float kMaxTextMeshCharacterSize = 1e6f;
constexpr float kMaxTextMeshOffsetZ = 1e6f;

// How the text mesh reaches MeshRenderer::SetSharedMesh; filled in by the
// renderers. Null: the mesh is built but handed to no renderer.
typedef void (*TextMeshSetSharedMesh)(Tovix::Component& meshRenderer, PPtr<Mesh> mesh);
void SetTextMeshRendererHook(TextMeshSetSharedMesh hook);

class TextMesh : public Tovix::Component
{
    REGISTER_DERIVED_CLASS(TextMesh, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}
    // Every loaded text mesh regenerates (after a font texture rebuild).
    static void ApplyToAllTextMeshes();

    void Reset() override;
    // A stored size, spacing, offset or tab size that is not finite or out of
    // its range takes Reset's value, with a warning.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    Mesh* GetMesh();
    // The assigned font, else the built-in "Arial.ttf"; null when neither is found.
    Font* GetFont() const;
    void ApplyToMesh();
    void SetupMeshRenderer();

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text);
    PPtr<Font> GetFontPtr() const { return m_Font; }
    void SetFont(PPtr<Font> font);
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size);
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int style);
    short GetAlignment() const { return m_Alignment; }
    void SetAlignment(short alignment);
    short GetAnchor() const { return m_Anchor; }
    void SetAnchor(short anchor);
    float GetOffsetZ() const { return m_OffsetZ; }
    void SetOffsetZ(float offset);
    float GetCharacterSize() const { return m_CharacterSize; }
    void SetCharacterSize(float size);
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing);
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size);
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool richText);
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color);

private:
    std::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ = 0;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_CharacterSize = 1;
    float m_LineSpacing = 1;
    float m_TabSize = 4;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);
    bool m_RichText = true;
    Mesh* m_Mesh = nullptr;
    int m_MeshInstanceID = 0; // tells whether m_Mesh still exists
};
