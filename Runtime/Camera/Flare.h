#pragma once
// The flare asset: sprites cut from one shared texture, each placed along
// the line from the flare through the screen centre, sized, tinted and made
// to react to brightness. Render draws one flare's sprites at a view-space
// position in one dynamic vertex buffer draw. Main thread only.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <vector>

class ChannelAssigns;
namespace Tovix
{
class Texture;
}

// The largest brightness a flare is drawn with (a lens flare's brightness,
// the render settings' flare strength), and the largest element size and
// place on the line. A sprite's half-extent is size times view depth times
// brightness: within these it stays finite for every depth a transform holds.
constexpr float kMaxFlareBrightness = 1e6f;
constexpr float kMaxFlareElementValue = 1e6f;

struct FlareElement
{
    unsigned int m_ImageIndex = 0;
    float m_Position = 0.0f; // 0 at the flare, 1 at the screen centre
    float m_Size = 0.5f;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 0);
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    DECLARE_SERIALIZE_NO_PPTR(FlareElement)
};

// The texture rectangle of an image of a layout, inset by the half texel.
struct FlareUVRect
{
    float uMin, uMax, vMin, vMax;
};
FlareUVRect GetFlareImageRect(int textureLayout, unsigned imageIndex, const Vector2f& halfTexel);

class Flare : public NamedObject
{
    REGISTER_DERIVED_CLASS(Flare, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    // A stored element whose place, size or colour is not finite, or whose
    // place or size lies beyond kMaxFlareElementValue, takes the element
    // defaults for those values, with a warning.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // viewPosition in view space (z negative in front of the camera).
    void Render(const Vector3f& viewPosition, float brightness, const ColorRGBAf& color, const ChannelAssigns& channels);

    Tovix::Texture* GetTexture() const;
    void SetTexture(Tovix::Texture* texture);
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    std::vector<FlareElement>& GetElements() { return m_Elements; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool use) { m_UseFog = use; }

private:
    PPtr<Tovix::Texture> m_FlareTexture;
    int m_TextureLayout = 0;
    std::vector<FlareElement> m_Elements;
    bool m_UseFog = true;
    Vector2f m_HalfTexel = Vector2f(-1.0f, -1.0f);
};
