/*
 * Draws a string in a camera's viewport and measures the box it covers in the window. Drawing
 * resolves a font and a material, fetches the laid-out mesh, builds a view matrix from the
 * transform, and renders the mesh once per material pass. GetScreenRect repeats the same layout
 * and placement without drawing, so a change to the placement arithmetic in one has to be made in
 * the other. Setters only store values, because the layout is looked up again at each use.
 */
#include "Runtime/Camera/RenderLayers/GUIText.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/IMGUI/TextLayoutLimits.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Misc/Strings/UTF16String.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace
{
ProfilerInformation gGUITextRenderProfile("GUIText.Render", kProfilerGUI);

// The fields an editor shows in its compact view.
const int kCompactViewMetaFlag = 2048;

// The built-in default font, found on first need and kept for the run.
int gDefaultFontID = 0;

Font* ResolveFont(PPtr<Font> font)
{
    return dynamic_cast<Font*>(PPtrToObject(font.GetInstanceID()));
}

Tovix::Material* ResolveMaterial(int instanceID)
{
    return dynamic_cast<Tovix::Material*>(PPtrToObject(instanceID));
}

float Snap(float value)
{
    // Halves round upwards, also below zero: 2.5 gives 3 and -2.5 gives -2.
    return std::floor(value + 0.5f);
}

// Scales to 0..255 and rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128, and 1 becomes
// 255.5, cut to 255.
uint8_t ToByte(float channel)
{
    // NaN-aware, as GUIColorToBytes: std::min/max would hand NaN to the conversion.
    return uint8_t(int(ClampOrLow(channel, 0.0f, 1.0f) * 255.0f + 0.5f));
}

// The default font's material: the built-in "Font.mat" where the resources
// carry one, else the default font's own material row.
Tovix::Material* BuiltinFontMaterial()
{
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (Tovix::Material* material = dynamic_cast<Tovix::Material*>(resources.GetResource(ClassID(Material), "Font.mat")))
        return material;
    return dynamic_cast<Tovix::Material*>(resources.GetResource(ClassID(Material), "Arial.ttf"));
}
} // namespace

GUIText::GUIText(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

GUIText::~GUIText()
{
}

void GUIText::Reset()
{
    Super::Reset();
    m_Anchor = 0;
    m_Alignment = 0;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelCorrect = true;
}

void GUIText::CheckConsistency()
{
    Super::CheckConsistency();
    // The offset moves every glyph drawn and the spacings multiply the layout:
    // a NaN or an infinity would place the text nowhere.
    for (float* component : {&m_PixelOffset.x, &m_PixelOffset.y})
        if (!std::isfinite(*component))
            *component = 0.0f;
    // A spacing beyond the limit, in either direction, goes back to 1 and is not cut to the limit.
    // The tab size below is only tested for being finite.
    if (!std::isfinite(m_LineSpacing) || std::fabs(m_LineSpacing) > kMaxTextLineSpacing)
        m_LineSpacing = 1.0f;
    if (!std::isfinite(m_TabSize))
        m_TabSize = 4.0f;
}

template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // The order of these calls is the order of the stored fields, so moving one would make a
    // reader that goes by position fill the wrong members. The string has a variable length, so
    // the stream is aligned again before the fixed-size fields.
    transfer.Transfer(m_Text, "m_Text", kCompactViewMetaFlag);
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", kCompactViewMetaFlag);
    transfer.Transfer(m_Alignment, "m_Alignment", kCompactViewMetaFlag);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    // The two flags end the object with no alignment between or after them.
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
}

void GUIText::ForgetDefaultFont()
{
    gDefaultFontID = 0;
}

// Tries the element's own pair first, then the own font with that font's material, and only then
// brings in the default font. In that last step each missing half is filled separately: an own
// material without a font is paired with the default font, and an own font without any material is
// paired with the default font's material.
std::pair<Font*, Tovix::Material*> GUIText::GetFontAndMaterial()
{
    Font* font = ResolveFont(m_Font);
    Tovix::Material* material = ResolveMaterial(m_Material.GetInstanceID());
    if (font != nullptr && material != nullptr)
        return std::make_pair(font, material);
    if (font != nullptr)
        if (Tovix::Material* fontMaterial = ResolveMaterial(font->GetMaterialPtr().GetInstanceID()))
            return std::make_pair(font, fontMaterial);

    // The default font is remembered by instance ID and resolved on each call, so once the ID no
    // longer resolves the block below loads the font again. An ID of 0 stands for not loaded yet.
    Font* defaultFont = ResolveFont(PPtr<Font>(gDefaultFontID));
    if (defaultFont == nullptr)
    {
        // Loaded on first need; a font that cannot be found is tried again
        // next time, and reported the first time only: text draws every frame.
        static bool fontReported = false, materialReported = false;
        defaultFont = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(ClassID(Font), "Arial.ttf"));
        if (defaultFont == nullptr)
        {
            // The exchange returns the old flag while setting it, so the message is logged on the
            // first failure alone.
            if (!std::exchange(fontReported, true))
                LogString("Couldn't load default font!");
            // Both halves are null here even if the own font resolved but had no material, so
            // callers have to test both.
            return std::pair<Font*, Tovix::Material*>(nullptr, nullptr);
        }
        gDefaultFontID = defaultFont->GetInstanceID();
        if (ResolveMaterial(defaultFont->GetMaterialPtr().GetInstanceID()) == nullptr)
        {
            if (!std::exchange(materialReported, true))
                LogString("Couldn't load default font material!");
            return std::pair<Font*, Tovix::Material*>(nullptr, nullptr);
        }
    }
    return std::make_pair(font != nullptr ? font : defaultFont,
                          material != nullptr ? material : ResolveMaterial(defaultFont->GetMaterialPtr().GetInstanceID()));
}

Font* GUIText::GetFont()
{
    // Asked first because GetFontAndMaterial can return a null font although the own font
    // resolves, when no material is found for it.
    if (Font* font = ResolveFont(m_Font))
        return font;
    return GetFontAndMaterial().first;
}

void GUIText::SetMaterial(Tovix::Material* material)
{
    m_Material = PPtr<Tovix::Material>(material);
}

Tovix::Material* GUIText::GetInstantiatedMaterial()
{
    Tovix::Material* material = GetMaterial();
    // The material in use can be null when the default font is missing; the built-in font material
    // is then looked up directly.
    if (material == nullptr)
        material = BuiltinFontMaterial();
    if (material == nullptr)
        return nullptr;
    Tovix::Material* own = Tovix::Material::GetInstantiatedMaterial(material, this);
    // Once the copy is stored, GetFontAndMaterial prefers it, so later draws show changes that a
    // script makes to it. When the same material comes back there is nothing to store.
    if (own != material)
        m_Material = PPtr<Tovix::Material>(own);
    return own;
}

void GUIText::SetColor(const ColorRGBAf& color)
{
    m_Color = ColorRGBA32(ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
}

ColorRGBAf GUIText::GetColor() const
{
    // Colours are kept as bytes, so a value may not come back exactly: 0.5 is stored as 128 and
    // read as about 0.502.
    return ColorRGBAf(m_Color.r / 255.0f, m_Color.g / 255.0f, m_Color.b / 255.0f, m_Color.a / 255.0f);
}

void GUIText::GetPlacement(Vector3f& position, Vector3f& scale) const
{
    // Without a game object the text sits at the viewport's bottom left corner with unit scale.
    position = Vector3f(0, 0, 0);
    scale = Vector3f(1, 1, 1);
    if (const Tovix::GameObject* go = GetGameObjectPtr())
    {
        const Transform& transform = go->GetTransform();
        position = transform.GetPosition();
        scale = transform.GetWorldScaleLossy();
    }
}

GUIText::Layout GUIText::LayOut(Font* font)
{
    Layout layout;
    // The generator is borrowed from the shared cache. Callers use the layout within one call and
    // do not keep it, as the next draw looks it up again with the values then current.
    layout.generator = &TextMeshGenerator2::Get(UTF16String(m_Text.c_str()), font, m_Anchor, m_Alignment, 0.0f, m_TabSize, m_LineSpacing,
                                                m_RichText, m_PixelCorrect, m_Color, m_FontSize, m_FontStyle);
    layout.width = layout.generator->GetBounds().width;
    layout.height = layout.generator->GetBounds().height;
    // The anchor's point of a rectangle as wide as the text to the left and
    // twice as high: 0, -w/2 or -w across, 0, h/2 or h down.
    layout.offset = layout.generator->GetTextOffset(Rectf(0.0f, 0.0f, -layout.width, 2.0f * layout.height));
    return layout;
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    if (m_Text.empty())
        return;
    ProfilerScope sample(gGUITextRenderProfile, this);
    const std::pair<Font*, Tovix::Material*> fontAndMaterial = GetFontAndMaterial();
    if (fontAndMaterial.first == nullptr || fontAndMaterial.second == nullptr || !IsGfxDevice())
        return;
    const Layout layout = LayOut(fontAndMaterial.first);
    const Mesh* mesh = layout.generator->GetMesh();
    if (mesh == nullptr || mesh->GetVertexCount() == 0)
        return;

    GfxDevice& device = GetGfxDevice();
    // Has to come before the projection and the view are replaced below, since it holds the
    // device's matrices for this scope.
    DeviceMVPMatricesState savedMatrices(device);
    float xs = layout.offset.x;
    // The offset alone points at the left edge of the text box. Alignment 1 moves the mesh origin
    // to the middle of the box and alignment 2 to its right edge: a width of 101 adds 51 when
    // pixel-correct, 50.5 otherwise. GetScreenRect needs no such shift, as it measures from the
    // left edge.
    if (m_Alignment == 1)
        xs += m_PixelCorrect ? Snap(layout.width / 2.0f) : layout.width / 2.0f;
    else if (m_Alignment == 2)
        xs += layout.width;

    Vector3f position, scale;
    GetPlacement(position, scale);
    Matrix4x4f view;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), device, true, false);
        // Position and pixel offset are added before rounding: 400.3 and 0.3 together snap to 401,
        // while rounding each alone would give 400. The transform's scale plays no part in this
        // branch.
        const float x = Snap(position.x * cameraRect.width + m_PixelOffset.x);
        const float y = Snap(position.y * cameraRect.height + m_PixelOffset.y);
        // T(x, y) S(1, -1) T(xs, -oy): the layout runs downwards.
        view.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        // Only the translation column is left to fill in: flipping y turns the -oy of the product
        // into +oy.
        view.Get(0, 3) = x + xs;
        view.Get(1, 3) = y + layout.offset.y;
    }
    else
    {
        Matrix4x4f projection;
        // One unit is the whole viewport here, so the transform's position is used as it stands
        // and the pixel offset is not applied.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection);
        const float k = fontAndMaterial.first->GetPixelScale() * 0.05f;
        const float sx = k * scale.x, sy = -k * scale.y;
        view.SetScale(Vector3f(sx, sy, 1.0f));
        view.Get(0, 3) = position.x + xs * sx;
        // The vertical scale is negative, so subtracting moves the text up for a positive offset:
        // an offset of 10 with sy = -0.01 adds 0.1 of the viewport height.
        view.Get(1, 3) = position.y - layout.offset.y * sy;
    }
    device.SetViewMatrix(view.GetPtr());

    Tovix::Material& material = *fontAndMaterial.second;
    // The pass count and the passes applied come from one sub-shader, the active one.
    Shader* shader = material.GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    const int passCount = material.GetPassCount();
    // A pass for which SetPass gives no channels is skipped, and the others still draw.
    for (int pass = 0; pass < passCount; ++pass)
        if (const ChannelAssigns* channels = material.SetPass(pass, subShader, true))
            layout.generator->RenderRaw(*channels);
}

Rectf GUIText::GetScreenRect(const Rectf&)
{
    // An empty rectangle can never be hit, because its right and top edges count as outside.
    if (m_Text.empty())
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    Font* font = GetFontAndMaterial().first;
    if (font == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Layout layout = LayOut(font);
    const RenderManager* manager = GetRenderManagerPtr();
    // Without a render manager the window counts as 0 by 0, so pixel-correct text is placed by its
    // pixel offset alone.
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    Vector3f position, scale;
    GetPlacement(position, scale);

    Rectf rect;
    if (m_PixelCorrect)
    {
        const float x = Snap(window.width * position.x + m_PixelOffset.x);
        const float y = Snap(window.height * position.y + m_PixelOffset.y);
        // The layout runs downwards, so y plus the offset is the top edge and the height is
        // subtracted to reach the bottom: a top of 300 and a height of 20 give a box from 280 to
        // 300.
        rect = Rectf(x + layout.offset.x, y + layout.offset.y - layout.height, layout.width, layout.height);
    }
    else
    {
        const float k = font->GetPixelScale() * 0.05f;
        const float sx = k * scale.x, sy = -k * scale.y;
        // This is the top edge with a height that is negative for a positive y scale, since sy is
        // negative.
        rect = Rectf(window.width * (position.x + layout.offset.x * sx), window.height * (position.y - layout.offset.y * sy),
                     window.width * layout.width * sx, window.height * layout.height * sy);
    }
    // Turns a box that runs downwards into one measured from its bottom edge: y 300 with height
    // -20 becomes y 280 with height 20.
    if (rect.height < 0.0f)
    {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}

IMPLEMENT_OBJECT_SERIALIZE(GUIText)
IMPLEMENT_CLASS(GUIText)
