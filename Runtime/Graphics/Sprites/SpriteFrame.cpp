/*
 * Builds a sprite's mesh from a texture rectangle, derives its UVs and answers bounds, padding and
 * UV queries about it. Sprite::Initialize picks a quad or a traced mesh and records uvTransform,
 * which maps a vertex position back to a texture pixel. The UVs are only marked dirty there;
 * AwakeFromLoad runs CalculateUVs, which divides those pixels by the texture's size. Initialize
 * and the destructor call WaitOnRenderThreadUse first, because a render thread may still be
 * reading the arrays.
 */
#include "Runtime/Graphics/Sprites/SpriteFrame.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Sprites/SpriteUtility.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Zero passes because 0 & -1 is 0; 64 & 63 is 0 too, while 96 & 95 leaves 64. Negative values are
// turned away before the subtraction, which would overflow for the smallest int.
bool IsPowerOfTwoOrZero(int value)
{
    return value >= 0 && (value & (value - 1)) == 0;
}
} // namespace

void SpriteRenderData::GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float s)
{
    const float hw = rect.width * 0.5f;
    const float hh = rect.height * 0.5f;
    // Undoes the division and the pivot shift of the positions below. With x 10, width 64, offset
    // 0 and s 100, the left vertex is at -0.32, and -0.32 * 100 + 42 gives pixel column 10.
    uvTransform = Vector4f(s, rect.x + hw + offset.x, s, rect.y + hh + offset.y);
    const Vector2f none(0.0f, 0.0f);
    vertices.assign({
        {Vector3f((-hw - offset.x) / s, (hh - offset.y) / s, 0.0f), none},
        {Vector3f((hw - offset.x) / s, (hh - offset.y) / s, 0.0f), none},
        {Vector3f((-hw - offset.x) / s, (-hh - offset.y) / s, 0.0f), none},
        {Vector3f((hw - offset.x) / s, (-hh - offset.y) / s, 0.0f), none},
    });
    // The vertices run top left, top right, bottom left, bottom right, so with a positive scale
    // both triangles are clockwise when y points up.
    indices.assign({0, 1, 2, 2, 1, 3});
}

void SpriteRenderData::GenerateFullMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits, unsigned extrude,
                                        Rectf& meshRect)
{
    GenerateSpriteOutline(texture, pixelsToUnits, rect, offset, -1.0f, 0, true, extrude, 1, nullptr, &vertices, &indices, &meshRect,
                          &uvTransform);
}

void SpriteRenderData::CalculateUVs() const
{
    if (!m_UVsDirty)
        return;
    if ((settingsRaw & kSpriteUVsFromTransformBit) == 0)
    {
        m_UVsDirty = false; // the loaded UVs stand
        return;
    }
    Texture2D* tex = texture; // finds or loads the object
    if (tex == nullptr)
        return; // retried at the next awake
    // A 2D texture with a side that is not a power of two, and that is not allowed to have one, is
    // measured by its GL size instead of its data size.
    const bool scaled = tex->GetDimension() == kTexDim2D &&
                        !(IsPowerOfTwoOrZero(tex->GetDataWidth()) && IsPowerOfTwoOrZero(tex->GetDataHeight())) &&
                        !tex->IsNPOTAllowed();
    const float w = float(scaled ? tex->GetGLWidth() : tex->GetDataWidth());
    const float h = float(scaled ? tex->GetGLHeight() : tex->GetDataHeight());
    std::vector<SpriteVertex>& out = const_cast<std::vector<SpriteVertex>&>(vertices);
    for (SpriteVertex& v : out)
    {
        v.uv.x = (v.pos.x * uvTransform.x + uvTransform.y) / w;
        v.uv.y = (v.pos.y * uvTransform.z + uvTransform.w) / h;
    }
    m_UVsDirty = false;
}

bool SpriteRenderData::CheckIndices(std::string& message) const
{
    if (indices.size() % 3 != 0)
    {
        message = std::to_string(indices.size()) + " indices are not whole triangles";
        return false;
    }
    for (uint16_t index : indices)
        if (index >= vertices.size())
        {
            message = "index " + std::to_string(index) + " is not below the vertex count " + std::to_string(vertices.size());
            return false;
        }
    return true;
}

bool SpriteRenderData::CheckVertices(std::string& message) const
{
    for (size_t v = 0; v < vertices.size(); ++v)
        if (!IsFinite(vertices[v].pos))
        {
            message = "vertex " + std::to_string(v) + " is not finite";
            return false;
        }
    return true;
}

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Sprite::~Sprite()
{
    // The wait comes first: the vertex and index arrays are freed right after this body. Users
    // hear of the deletion before their list is cleared.
    WaitOnRenderThreadUse();
    m_IntermediateUsers.Notify(IntermediateUsers::kAssetDeleted);
    m_IntermediateUsers.Clear();
}

void Sprite::InitializeClass()
{
    Tovix::Texture::SetSpriteReloadAllFunc(&Sprite::ReloadAll);
}

void Sprite::CleanupClass()
{
    Tovix::Texture::SetSpriteReloadAllFunc(nullptr);
}

void Sprite::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_RD.CalculateUVs();
}

void Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits, unsigned int extrude,
                        SpriteMeshType meshType, const Vector4f& border)
{
    WaitOnRenderThreadUse();
    m_Rect = rect;
    m_Offset = PivotToSpriteOffset(rect, pivot);
    m_PixelsToUnits = pixelsToUnits;
    m_Extrude = extrude;
    m_Border = border;
    m_RD.texture = texture;

    // The tracer reads only pixels inside the texture: a rectangle reaching
    // outside it gets the quad.
    int x0, y0, x1, y1;
    // Both sides must reach 32 pixels, so a 31 by 200 rectangle gets the quad. The null test must
    // precede HasPixelData. x0 to y1 only receive the bounds and are not used afterwards.
    const bool tight = meshType == kSpriteMeshTypeTight && rect.width >= 32.0f && rect.height >= 32.0f && texture != nullptr &&
                       texture->HasPixelData() &&
                       !GetSpriteMeshRectPixelBounds(texture->GetDataWidth(), texture->GetDataHeight(), rect, x0, y0, x1, y1);
    if (tight)
    {
        Rectf traced(0.0f, 0.0f, 0.0f, 0.0f);
        m_RD.GenerateFullMesh(m_Rect, m_Offset, pixelsToUnits, m_Extrude, traced);
        // The traced bounds count from the rectangle's corner, so its position is added. A 64 by
        // 64 rectangle at (100, 50) with traced bounds (4, 6, 40, 50) gives textureRect (104, 56,
        // 40, 50) and, below, textureRectOffset (4, 6).
        m_RD.textureRect = Rectf(traced.x + m_Rect.x, traced.y + m_Rect.y, traced.width, traced.height);
        m_RD.settingsRaw |= kSpriteTightMeshBit;
    }
    else
    {
        m_RD.GenerateQuadMesh(m_Rect, m_Offset, pixelsToUnits);
        m_RD.textureRect = m_Rect;
        m_RD.settingsRaw &= ~uint32_t(kSpriteTightMeshBit);
    }

    // Without this bit CalculateUVs would keep whatever UVs the vertices hold.
    m_RD.settingsRaw |= kSpriteUVsFromTransformBit;
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    m_RD.SetDirty();
}

namespace
{
bool IsFiniteRect(const Rectf& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}
} // namespace

void Sprite::RepairStoredValues()
{
    // Every bound, vertex position and UV of the sprite is divided by the
    // scale or offset by these: one NaN or infinity would spread to all of them.
    bool repaired = false;
    // Zero or a denormal scale would make the sprite's size infinite.
    if (!std::isnormal(m_PixelsToUnits))
    {
        m_PixelsToUnits = 100.0f;
        repaired = true;
    }
    if (!IsFiniteRect(m_Rect))
    {
        m_Rect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        repaired = true;
    }
    if (!IsFinite(m_Offset))
    {
        m_Offset = Vector2f(0.0f, 0.0f);
        repaired = true;
    }
    if (!IsFinite(m_Border))
    {
        m_Border = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        repaired = true;
    }
    // Finite, yet so large once divided by the scale that the sprite's size
    // or its bounds would overflow: the scale first, then the pivot, then the
    // rectangle take their defaults until it is not.
    if (!IsUsableSpriteGeometry(m_Rect, m_Offset, m_PixelsToUnits))
    {
        // The geometry is tested again after each step, so a bad scale alone costs only the scale.
        // A rectangle that is too large on its own also loses its pivot, which is reset before it.
        m_PixelsToUnits = 100.0f;
        if (!IsUsableSpriteGeometry(m_Rect, m_Offset, m_PixelsToUnits))
            m_Offset = Vector2f(0.0f, 0.0f);
        if (!IsUsableSpriteGeometry(m_Rect, m_Offset, m_PixelsToUnits))
            m_Rect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        repaired = true;
    }
    if (!IsFiniteRect(m_RD.textureRect))
    {
        // Falls back on m_Rect, which must therefore be repaired before this point.
        m_RD.textureRect = m_Rect;
        repaired = true;
    }
    if (!IsFinite(m_RD.textureRectOffset))
    {
        m_RD.textureRectOffset = Vector2f(0.0f, 0.0f);
        repaired = true;
    }
    if (!IsFinite(m_RD.uvTransform))
    {
        m_RD.uvTransform = Vector4f(1.0f, 0.0f, 1.0f, 0.0f);
        repaired = true;
    }
    if (repaired)
    {
        const std::string message = "Sprite '" + std::string(GetName()) +
                                    "' has stored values that are not finite or too large; they are set to their defaults";
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
    }
}

AABB Sprite::GetBounds(const Vector2f& e) const
{
    const float s = m_PixelsToUnits;
    const float ax = (m_Rect.width / s) * 0.5f - m_Offset.x / s + e.x;
    const float bx = (m_Rect.width / s) * -0.5f - m_Offset.x / s + e.x;
    const float ay = (m_Rect.height / s) * 0.5f - m_Offset.y / s + e.y;
    const float by = (m_Rect.height / s) * -0.5f - m_Offset.y / s + e.y;
    MinMaxAABB box; // starts empty, so a negative scale still orders the corners
    // z from -0.1 to 0.1 keeps the box from being flat. A 64 pixel wide sprite with offset 0 and
    // scale 100 spans x from -0.32 to 0.32.
    box.Encapsulate(Vector3f(ax, ay, -0.1f));
    box.Encapsulate(Vector3f(bx, by, 0.1f));
    return MinMaxToAABB(box);
}

// Pixels between the sprite's rectangle and its texture rectangle, as left, bottom, right, top. A
// 64 by 64 rectangle with offset (4, 6) and a 40 by 50 texture rectangle gives (4, 6, 20, 8); a
// fresh quad gives zeros.
Vector4f Sprite::GetPadding() const
{
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& to = m_RD.textureRectOffset;
    return Vector4f(to.x, to.y, m_Rect.width - (to.x + tr.width), m_Rect.height - (to.y + tr.height));
}

bool Sprite::GetInverseTextureSize(float& invWidth, float& invHeight) const
{
    Texture2D* tex = m_RD.texture;
    if (tex == nullptr)
        return false;
    invWidth = 1.0f / float(tex->GetGLWidth());
    invHeight = 1.0f / float(tex->GetGLHeight());
    return true;
}

Vector4f Sprite::GetOuterUVs() const
{
    float iw, ih;
    if (!GetInverseTextureSize(iw, ih))
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Rectf& tr = m_RD.textureRect;
    return Vector4f(tr.x * iw, tr.y * ih, (tr.x + tr.width) * iw, (tr.y + tr.height) * ih);
}

Vector4f Sprite::GetInnerUVs() const
{
    float iw, ih;
    if (!GetInverseTextureSize(iw, ih))
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& to = m_RD.textureRectOffset;
    const Vector4f padding = GetPadding();
    // textureRect minus its offset is the sprite rectangle's own corner, and adding the padding
    // back reaches its far edges, so borders count from the full rectangle even when the mesh is
    // tight. With textureRect x 104, width 40 and right padding 20, the right edge is 164 minus
    // the border.
    return Vector4f((m_Border.x + tr.x - to.x) * iw, (m_Border.y + tr.y - to.y) * ih, (tr.x + tr.width - (m_Border.z - padding.z)) * iw,
                    (tr.y + tr.height - (m_Border.w - padding.w)) * ih);
}

void Sprite::GenerateOutline(float detail, uint8_t alphaTolerance, bool holeDetection, std::vector<std::vector<Vector2f>>& outlines,
                             int extrude) const
{
    GenerateSpriteOutline(m_RD.texture, m_PixelsToUnits, m_Rect, m_Offset, detail, alphaTolerance, holeDetection,
                          extrude < 0 ? m_Extrude : unsigned(extrude), 1, &outlines, nullptr, nullptr, nullptr, nullptr);
}

void Sprite::WaitOnRenderThreadUse()
{
    if (!m_WaitOnCPUFence)
        return;
    GetGfxDevice().WaitOnCPUFence(m_CurrentCPUFence);
    // Cleared so that later calls return at once until SetCurrentCPUFence records a new fence.
    m_WaitOnCPUFence = false;
}

void Sprite::ReloadAll()
{
    std::vector<Sprite*> sprites;
    Object::FindObjectsOfType(sprites);
    // Only marks: the old UVs stay in the vertices until CalculateUVs next runs for the sprite.
    for (Sprite* sprite : sprites)
        sprite->m_RD.SetDirty();
}

IMPLEMENT_CLASS_HAS_INIT(Sprite)
