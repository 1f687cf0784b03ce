// What every style shares: the fonts it falls back to, the three GUI
// materials, the clip texture and its matrix, and the built-in skin. All of
// it is made on first use and lives as long as the objects do.

#include "Runtime/IMGUI/GUIStyle.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kHideAndDontSave = 13;
const int kScriptBehaviourClassID = 114;
// The built-in matrix "_GUIClipTextureMatrix".
const int kGUIClipTextureMatrixIndex = 13;
// SetGUIClipRect relies on this size: its 0.0625 is one texel of sixteen and its 0.875 the
// fourteen opaque ones between the borders, so the three values change together.
const int kClipTextureSize = 16;
// Scale of an empty clip rectangle: large but finite, so the translation
// (0.0625 - scale * x) stays a number and every point lands on the clear border.
const float kEmptyClipScale = 1e20f;

// Shared objects are held as instance IDs, 0 meaning not made yet. Code that resolves an ID to
// null makes or loads the object again.
int gGUIClipTexture = 0;
// The last rectangle given to SetGUIClipRect, kept so that the matrix can be written again when
// the clip texture is made.
Rectf s_GUIClipRect(0, 0, 1, 1);
int kBlitMaterial = 0, kBlendMaterial = 0, kGUITextMaterial = 0;
int skinObject[3] = {0, 0, 0};

namespace GUIStyle_Static
{
int s_DefaultFont = 0;
int s_BuiltinFont = 0;
}

// Null comes back for ID 0, without a lookup, and also for an object of another type than T, so
// callers need only one test.
template<class T> T* Resolve(int instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(PPtr<Object>(instanceID).Get()) : nullptr;
}

// The ID is taken by reference so that a newly made material is remembered for the next call. A
// missing shader leaves the ID as it was, and the next call looks for the shader again.
Tovix::Material* MaterialFromBuiltinShader(int& instanceID, const char* shaderName)
{
    if (Tovix::Material* material = Resolve<Tovix::Material>(instanceID))
        return material;
    Shader* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID(Shader), shaderName));
    if (shader == nullptr)
        return nullptr;
    Tovix::Material* material = Tovix::Material::CreateMaterial(*shader, kHideAndDontSave);
    instanceID = material != nullptr ? material->GetInstanceID() : 0;
    // Tied to making a material, so the clip texture is bound by the time a GUI material is first
    // handed out; later calls return above and skip it.
    InitializeGUIClipTexture();
    return material;
}

// Opaque inside, a one-texel clear border: the GUI shaders fade what falls outside.
void FillClipTexel(Texture2D&, uint8_t* texel, int x, int y, int width, int height)
{
    // Of the 16 columns, 0 and 15 are clear and 1 to 14 opaque, so the opaque part runs from
    // 0.0625 to 0.9375 in texture coordinates.
    const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
    *texel = border ? 0 : 255;
}

Tessaline::FastPropertyName ClipTextureName()
{
    return Tessaline::MakeFastPropertyName("_GUIClipTexture");
}

// The global "_GUIClipTexture": eye-linear coordinates through the clip matrix.
void BindClipTexture(Texture2D* texture)
{
    Tessaline::PropertySheet* globals = Tessaline::g_GlobalProperties;
    if (globals == nullptr || texture == nullptr)
        return;
    const Tessaline::FastPropertyName name = ClipTextureName();
    Tessaline::TexEnv* texEnv = globals->GetTexEnv(name);
    // The entry is replaced only when it is missing or generates its coordinates in another way;
    // otherwise just the texture is swapped.
    if (texEnv == nullptr || texEnv->GetTexGen() != kTexGenEyeLinear)
        globals->AddTextureProperty(name, new Tessaline::TexEnv("", kTexDim2D, kTexGenEyeLinear, "_GUIClipTextureMatrix"));
    globals->SetTexture(name, texture);
}

void ResetDefaultGUIFont()
{
    GUIStyle::SetDefaultFont(nullptr);
}
} // namespace

void InstallGUIStyleHooks()
{
    // The font reset is written whatever the slot holds, while the two manager slots are filled
    // only when empty. Running this again therefore changes nothing.
    PlayerSubsystemHooks& hooks = GetPlayerSubsystemHooks();
    hooks.resetDefaultGUIFont = &ResetDefaultGUIFont;
    // A host that put its own start-up call in the slot keeps it.
    if (hooks.initGUIManager == nullptr)
        hooks.initGUIManager = &InitGUIManager;
    if (hooks.cleanupGUIManager == nullptr)
        hooks.cleanupGUIManager = &CleanupGUIManager;
}

// The GUI's default font is set at graphics start-up through its hook, also
// in programs that start the engine without the player's start-up.
static const bool sGUIStyleHooksInstalled = (InstallGUIStyleHooks(), true);

// ---------------------------------------------------------------------------
// Fonts

Font* GUIStyle::GetCurrentFont() const
{
    // The style's own font wins, then the shared default, then the built-in one. The result is
    // still null if even that is missing, so callers test it.
    if (Font* font = m_Font)
        return font;
    if (Font* font = Resolve<Font>(GUIStyle_Static::s_DefaultFont))
        return font;
    return GetBuiltinFont();
}

void GUIStyle::SetDefaultFont(Font* font)
{
    if (font != nullptr)
    {
        GUIStyle_Static::s_DefaultFont = font->GetInstanceID();
        return;
    }
    // Null means back to the built-in font. If there is none, the ID becomes 0, GetDefaultFont
    // returns null and GetCurrentFont goes on to GetBuiltinFont.
    Font* builtin = GetBuiltinDefaultFont();
    GUIStyle_Static::s_DefaultFont = builtin != nullptr ? builtin->GetInstanceID() : 0;
}

Font* GUIStyle::GetDefaultFont()
{
    return Resolve<Font>(GUIStyle_Static::s_DefaultFont);
}

Font* GUIStyle::GetBuiltinFont()
{
    if (Font* font = Resolve<Font>(GUIStyle_Static::s_BuiltinFont))
        return font;
    Font* font = GetBuiltinDefaultFont();
    // A failed lookup stores 0, so each later call searches and logs again until a font is found.
    GUIStyle_Static::s_BuiltinFont = font != nullptr ? font->GetInstanceID() : 0;
    if (font == nullptr)
        LogDefaultFontMissing();
    return font;
}

float GUIStyle::GetLineHeight() const
{
    Font* font = GetCurrentFont();
    return font != nullptr ? font->GetLineSpacing(m_FontSize) : 0.0f;
}

// ---------------------------------------------------------------------------
// Materials and the clip texture

Tovix::Material* GetGUIBlitMaterial()
{
    return MaterialFromBuiltinShader(kBlitMaterial, "Internal-GUITextureBlit.shader");
}

Tovix::Material* GetGUIBlendMaterial()
{
    return MaterialFromBuiltinShader(kBlendMaterial, "Internal-GUITextureClip.shader");
}

Tovix::Material* GetGUITextMaterial()
{
    return MaterialFromBuiltinShader(kGUITextMaterial, "Internal-GUITextureClipText.shader");
}

void InitializeGUIClipTexture()
{
    // An existing texture is only bound again and the matrix is left alone. That makes repeated
    // calls harmless to a clip rectangle in use.
    if (Texture2D* existing = Resolve<Texture2D>(gGUIClipTexture))
    {
        BindClipTexture(existing);
        return;
    }
    Texture2D* texture = builtintex::BuildTexture(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, &FillClipTexel, false);
    if (texture == nullptr)
        return;
    // Clamping makes every coordinate outside the texture read the clear border, and nearest
    // filtering keeps the edge hard instead of blending opaque into clear.
    texture->SetFilterMode(kTexFilterNearest);
    texture->SetWrapMode(kTexWrapClamp);
    texture->ApplySettings();
    gGUIClipTexture = texture->GetInstanceID();
    BindClipTexture(texture);
    GUIStyle::SetGUIClipRect(s_GUIClipRect);
}

void CleanupGUIStyleResources()
{
    // Only the materials and the clip texture, which are made here, are destroyed. Fonts and the
    // skin come from the built-in resources and are merely forgotten.
    for (int* material : {&kBlitMaterial, &kBlendMaterial, &kGUITextMaterial})
        if (Tovix::Material* made = Resolve<Tovix::Material>(*material))
            DestroySingleObject(made);
    if (Texture2D* clip = Resolve<Texture2D>(gGUIClipTexture))
    {
        // The global property lets go of the texture before it is destroyed, so it does not go on
        // naming a dead object.
        if (Tessaline::g_GlobalProperties != nullptr)
            Tessaline::g_GlobalProperties->SetTexture(ClipTextureName(), nullptr);
        DestroySingleObject(clip);
    }
    gGUIClipTexture = 0;
    kBlitMaterial = kBlendMaterial = kGUITextMaterial = 0;
    GUIStyle_Static::s_DefaultFont = GUIStyle_Static::s_BuiltinFont = 0;
    skinObject[0] = skinObject[1] = skinObject[2] = 0;
    s_GUIClipRect = Rectf(0, 0, 1, 1);
}

Texture2D* GUIStyle::GetClipTexture()
{
    return Resolve<Texture2D>(gGUIClipTexture);
}

void GUIStyle::SetGUIClipRect(const Rectf& rect)
{
    s_GUIClipRect = rect;
    // Maps the rectangle onto the opaque texels. With x 100 and width 200, a is 0.004375 and the
    // translation 0.0625 - 0.4375 = -0.375; x 100 then gives 0.0625 and x 300 gives 0.9375, the
    // two inner edges of the border.
    const float a = rect.width > 0 ? 0.875f / rect.width : kEmptyClipScale;
    const float b = rect.height > 0 ? 0.875f / rect.height : kEmptyClipScale;
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 0) = a;
    matrix.Get(0, 3) = 0.0625f - a * rect.x;
    matrix.Get(1, 1) = b;
    matrix.Get(1, 3) = 0.0625f - b * rect.y;
    matrix.Get(2, 2) = 0.0f;
    matrix.Get(2, 3) = 1.0f;
    GetBuiltinParamValues().SetMatrixParam(kGUIClipTextureMatrixIndex, matrix);
}

// The reference is to the shared rectangle and changes with the next SetGUIClipRect; copy it to
// keep a value for restoring.
const Rectf& GUIStyle::GetGUIClipRect()
{
    return s_GUIClipRect;
}

// ---------------------------------------------------------------------------
// Skins

Object* GetBuiltinSkin(int slot)
{
    // Slot 0 is loaded before the slot number is looked at, whichever slot was asked for. A failed
    // load leaves 0 and is tried again on the next call.
    if (Resolve<Object>(skinObject[0]) == nullptr)
    {
        Object* skin = GetBuiltinResourceManager().GetResource(kScriptBehaviourClassID, "GameSkin/GameSkin.guiskin");
        skinObject[0] = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    if (slot < 0 || slot > 2)
        return nullptr;
    return Resolve<Object>(skinObject[slot]);
}

Object* GetDefaultSkin(int)
{
    return GetBuiltinSkin(0);
}
