/*
 * Keeps one output mesh in step with the component's text settings. Setters that see a change,
 * loading on an active game object and the fonts' rebuild callback all end in ApplyToMesh, which
 * fetches a layout from TextMeshGenerator2, copies it through a matrix into the mesh that GetMesh
 * supplies, and passes that mesh on through gSetSharedMesh. SetupMeshRenderer does just the last
 * step, for a renderer that arrives later. The mesh is held as a raw pointer with its instance id,
 * and the pointer counts as valid while the id still resolves to it.
 */
#include "Runtime/Filters/Misc/TextMesh.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontServices.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/IMGUI/TextLayoutLimits.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Misc/Strings/UTF16String.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Shared by all text meshes, and tested for null before each call. Installing a hook late hands
// over nothing by itself; the next SetupMeshRenderer or ApplyToMesh does.
TextMeshSetSharedMesh gSetSharedMesh = nullptr;

// A MeshRenderer added after the text mesh gets the existing mesh here, without waiting for a
// setting to change.
void DidAddComponent(void* receiver, int, MessageData&)
{
    static_cast<TextMesh*>(receiver)->SetupMeshRenderer();
}

// The game object's component of exactly class MeshRenderer, or null.
Tovix::Component* FindMeshRenderer(const Tovix::GameObject& go)
{
    return go.QueryComponentExactTypeImplementation(ClassID(MeshRenderer));
}
} // namespace

void SetTextMeshRendererHook(TextMeshSetSharedMesh hook)
{
    gSetSharedMesh = hook;
}

TextMesh::TextMesh(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

// The mesh was created for this component in GetMesh, so it goes with it. The stored pointer is
// only compared until the id lookup returns the same address, because a mesh that is already gone
// must not be touched.
TextMesh::~TextMesh()
{
    // A clean-up of all objects may have deleted the mesh first.
    if (m_Mesh != nullptr && Object::IDToPointer(m_MeshInstanceID) == m_Mesh)
        DestroySingleObject(m_Mesh);
}

void TextMesh::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(TextMesh), kDidAddComponent, &DidAddComponent, ClassID(Component));
    // The text mesh cache answers the engine's and the fonts' flushes.
    GetPlayerSubsystemHooks().flushTextMeshes = &TextMeshGenerator2::Flush;
    GetFontServices().flushTextMeshes = &TextMeshGenerator2::Flush;
    // Each hook holds a single function, so these assignments replace whatever was installed
    // before.
    GetFontServices().applyToTextMeshes = &TextMesh::ApplyToAllTextMeshes;
}

void TextMesh::ApplyToAllTextMeshes()
{
    std::vector<TextMesh*> meshes;
    // The list is complete before the first regeneration, so a mesh object created inside
    // ApplyToMesh cannot disturb the search.
    Object::FindObjectsOfType(meshes);
    for (TextMesh* textMesh : meshes)
        textMesh->ApplyToMesh();
}

// Text, font, font size, style, colour and rich text are left as they are, and this body rebuilds
// no mesh.
void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0;
    m_CharacterSize = 1;
    m_Anchor = kUpperLeft;
    m_Alignment = kLeft;
    m_LineSpacing = 1;
    m_TabSize = 4;
}

namespace
{
// Takes the fallback when the value is not finite or beyond limit; true when it did.
bool RepairSetting(float& value, float limit, float fallback)
{
    // The limit itself is allowed and the sign is ignored: with limit 1e6, a size of -2 or 1e6
    // stays, while 1e7, infinity or NaN takes the fallback.
    if (std::isfinite(value) && std::fabs(value) <= limit)
        return false;
    value = fallback;
    return true;
}
} // namespace

void TextMesh::CheckConsistency()
{
    Super::CheckConsistency();
    bool repaired = RepairSetting(m_CharacterSize, kMaxTextMeshCharacterSize, 1.0f);
    // The non-short-circuit |= matters: with || a first repair would skip the remaining checks and
    // leave their bad values in place.
    repaired |= RepairSetting(m_LineSpacing, kMaxTextLineSpacing, 1.0f);
    repaired |= RepairSetting(m_OffsetZ, kMaxTextMeshOffsetZ, 0.0f);
    // The layout stops tabs for any size it cannot use; only NaN and infinity are repaired.
    repaired |= RepairSetting(m_TabSize, FLT_MAX, 4.0f);
    if (repaired)
    {
        const Tovix::GameObject* go = GetGameObjectPtr();
        const std::string message = Format("TextMesh of game object '%s' has a character size, line spacing, depth offset or tab "
                                           "size that is not finite or out of range; it takes its default",
                                           go != nullptr ? go->GetName() : "");
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
    }
}

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const Tovix::GameObject* go = GetGameObjectPtr();
    // A text mesh on an inactive game object builds nothing at load, so its stored settings wait
    // for a later awake or setter.
    if (go != nullptr && go->IsActive())
    {
        SetupMeshRenderer();
        ApplyToMesh();
    }
}

// Creates the mesh on first use, and again if the old one was destroyed elsewhere. When creation
// fails it returns null with id 0, and the next call tries again.
Mesh* TextMesh::GetMesh()
{
    if (m_Mesh == nullptr || Object::IDToPointer(m_MeshInstanceID) != m_Mesh)
    {
        m_Mesh = CreateTextOutputMesh();
        m_MeshInstanceID = m_Mesh != nullptr ? m_Mesh->GetInstanceID() : 0;
    }
    return m_Mesh;
}

Font* TextMesh::GetFont() const
{
    // The cast turns both an id that resolves to nothing and an id of some other object type into
    // null, so either case falls back to the built-in font.
    Font* font = dynamic_cast<Font*>(PPtrToObject(m_Font.GetInstanceID()));
    return font != nullptr ? font : GetBuiltinDefaultFont();
}

void TextMesh::SetupMeshRenderer()
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    Tovix::Component* renderer = FindMeshRenderer(*go);
    // GetMesh may create the mesh here, before any text was laid out; ApplyToMesh later fills that
    // same object.
    if (renderer != nullptr && gSetSharedMesh != nullptr)
        gSetSharedMesh(*renderer, PPtr<Mesh>(GetMesh()));
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    // Without the assigned font or the built-in one there is nothing to lay out with.
    Font* font = GetFont();
    // Returning early leaves the mesh with the contents of its last successful layout.
    if (mesh == nullptr || font == nullptr)
        return;
    const UTF16String text(m_Text.c_str());
    // Character size and depth offset are not passed. They enter only through the matrix below, so
    // changing them leaves the layout request the same.
    TextMeshGenerator2& generator = TextMeshGenerator2::Get(text, font, m_Anchor, m_Alignment, 0, m_TabSize, m_LineSpacing, m_RichText,
                                                            false, m_Color, m_FontSize, m_FontStyle);
    const float w = generator.GetBounds().width, h = generator.GetBounds().height;
    Vector2f offset = generator.GetTextOffset(Rectf(0, 0, -w, 2 * h));
    // Lines are aligned around x 0: bring the block's left edge there first.
    if (m_Alignment == kCenter)
        offset.x += w * 0.5f;
    else if (m_Alignment == kRight)
        offset.x += w;

    // Scale and translation share k, so the offset is in layout units. With character size 2 and
    // pixel scale 0.1, k is 0.2: a point at (10, 5) with offset (-4, 0) lands at x = 2 - 0.8 = 1.2
    // and y = -1. The depth offset is added unscaled.
    const float k = m_CharacterSize * font->GetPixelScale();
    Matrix4x4f transform;
    transform.SetIdentity();
    transform.Get(0, 0) = k;
    transform.Get(1, 1) = -k;
    transform.Get(2, 2) = k;
    transform.Get(0, 3) = k * offset.x;
    transform.Get(1, 3) = k * offset.y;
    transform.Get(2, 3) = m_OffsetZ;

    if (generator.GetMesh() != nullptr)
    {
        mesh->CopyTransformed(*generator.GetMesh(), transform);
        AABB bounds;
        TransformAABB(mesh->GetBounds(), transform, bounds);
        mesh->SetBounds(bounds);
    }

    const Tovix::GameObject* go = GetGameObjectPtr();
    Tovix::Component* renderer = go != nullptr ? FindMeshRenderer(*go) : nullptr;
    // Handed over on every regeneration, since GetMesh may have replaced a destroyed mesh. Unlike
    // SetupMeshRenderer, this path does not ask whether the game object is active.
    if (renderer != nullptr && gSetSharedMesh != nullptr)
        gSetSharedMesh(*renderer, PPtr<Mesh>(mesh));
}

template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    // The order of these calls and their names form the stored layout, so moving a line changes
    // how existing data is read. Reading only fills the members; the mesh follows in
    // AwakeFromLoad.
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    // The stream holds the anchor before the alignment.
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}

// ---- setters: each regenerates only on a change

void TextMesh::SetText(const std::string& text)
{
    if (text.size() == m_Text.size() && text == m_Text)
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::SetFont(PPtr<Font> font)
{
    // Comparing ids avoids resolving either font just to find out that nothing changed.
    if (font.GetInstanceID() == m_Font.GetInstanceID())
        return;
    m_Font = font;
    ApplyToMesh();
}

namespace
{
// Floats compare by value, so NaN always counts as a change.
template<class T> bool Changes(T& member, T value)
{
    if (member == value)
        return false;
    // Stored before returning true, because the caller runs ApplyToMesh next and that reads the
    // member.
    member = value;
    return true;
}
} // namespace

void TextMesh::SetFontSize(int size) { if (Changes(m_FontSize, size)) ApplyToMesh(); }
void TextMesh::SetFontStyle(int style) { if (Changes(m_FontStyle, style)) ApplyToMesh(); }
// T is deduced from both arguments, so the cast has to give exactly the member's type.
void TextMesh::SetAlignment(short alignment) { if (Changes(m_Alignment, int16_t(alignment))) ApplyToMesh(); }
void TextMesh::SetAnchor(short anchor) { if (Changes(m_Anchor, int16_t(anchor))) ApplyToMesh(); }
void TextMesh::SetOffsetZ(float offset) { if (Changes(m_OffsetZ, offset)) ApplyToMesh(); }
void TextMesh::SetCharacterSize(float size) { if (Changes(m_CharacterSize, size)) ApplyToMesh(); }
void TextMesh::SetLineSpacing(float spacing) { if (Changes(m_LineSpacing, spacing)) ApplyToMesh(); }
void TextMesh::SetTabSize(float size) { if (Changes(m_TabSize, size)) ApplyToMesh(); }
void TextMesh::SetRichText(bool richText) { if (Changes(m_RichText, richText)) ApplyToMesh(); }

void TextMesh::SetColor(ColorRGBA32 color)
{
    if (color.r == m_Color.r && color.g == m_Color.g && color.b == m_Color.b && color.a == m_Color.a)
        return;
    m_Color = color;
    ApplyToMesh();
}

IMPLEMENT_OBJECT_SERIALIZE(TextMesh)
IMPLEMENT_CLASS_HAS_INIT(TextMesh)
