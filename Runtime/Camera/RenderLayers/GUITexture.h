#pragma once
// A texture drawn as a screen-space rectangle placed by its transform: the
// transform's x, y scale is the size in viewport units and the pixel inset
// adds pixels. Non-zero borders make it a nine-part quad whose corners keep
// their pixel size while the middle stretches. Quads stream through the
// device's dynamic vertex buffer each draw; the element's property sheet
// (the GUI texture shader's, holding "_MainTex") is rebuilt only when the
// texture, colour or texture size changes. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

namespace Tessaline { class PropertySheet; }
namespace Tovix { class Texture; }

class GUITexture : public GUIElement
{
    REGISTER_DERIVED_CLASS(GUITexture, GUIElement)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass() {}
    // Forgets the shared GUI texture material and its shader.
    static void CleanupClass();

    void Reset() override;
    // A stored colour that is not finite takes Reset's; a pixel inset value
    // that is not finite takes 0, one past kMaxGUICoordinate the nearest end.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override { return CalculateDrawBox(cameraRect); }
    // Pixels of the camera rectangle, y upwards.
    Rectf CalculateDrawBox(const Rectf& cameraRect) const;

    // Null when unset or gone.
    Tovix::Texture* GetTexture() const;
    void SetTexture(Tovix::Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    int GetLeftBorder() const { return m_LeftBorder; }
    int GetRightBorder() const { return m_RightBorder; }
    int GetTopBorder() const { return m_TopBorder; }
    int GetBottomBorder() const { return m_BottomBorder; }
    void SetBorders(int left, int right, int top, int bottom);

    // The element's own sheet; null until a texture has been bound.
    const Tessaline::PropertySheet* GetPropertySheet() const { return m_Sheet; }

private:
    void CacheTextureSize(const Tovix::Texture* texture);
    void BuildSheet();
    void DrawBox(const Rectf& box, Tovix::Texture& texture);

    PPtr<Tovix::Texture> m_Texture;
    ColorRGBAf m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    Rectf m_PixelInset = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    int m_LeftBorder = 0;
    int m_RightBorder = 0;
    int m_TopBorder = 0;
    int m_BottomBorder = 0;

    Tessaline::PropertySheet* m_Sheet = nullptr; // owned: one reference
    int m_CachedWidth = 0;
    int m_CachedHeight = 0;
    int m_CachedMasterLimit = 0; // 0 for a texture without mipmaps
};
