/*
 * Caches laid-out text as meshes, so that text drawn again with the same settings is not laid out
 * again. Get normalises the request, looks it up by hash and, on a miss, creates an entry whose
 * Generate runs the layout and fills the mesh, bounds and cursor positions. Drawing and the cursor
 * queries then work from those results, placed in a rectangle by GetTextOffset. s_Generators owns
 * the entries and s_Index points to the same ones, so both must change together. Get and drawing
 * stamp an entry with the current frame, and GarbageCollect deletes those left unstamped for too
 * long.
 */
#include "Runtime/IMGUI/TextMeshGenerator.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "External/MurmurHash/MurmurHash2.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/NativeTextGenerator.h"
#include "Runtime/IMGUI/TextMeshIndex.h"
#include "Runtime/Interfaces/ITimeManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
const ProfilerInformation gCleanup("TextRendering.Cleanup", kProfilerGUI);
const ProfilerInformation gRenderChunk("TextRendering.RenderMeshWithDynamicChunk", kProfilerGUI);

const int kHideAndDontSave = 13;
// Position, colour and first texture coordinate: 12 + 4 + 8 bytes.
const unsigned kTextChannelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
// RenderMeshWithDynamicChunk compares this with the stride of the mesh's first stream and draws
// nothing if they differ, so it must change along with the channel mask.
const unsigned kTextVertexStride = 24;
// An entry last used in frame 10 survives a collection in frame 15 and goes in frame 16.
const int kUnusedFramesBeforeCollection = 6;
// Maps an anchor to its column, which becomes the alignment when the caller asks for kAuto: anchor
// 5, middle right, gives 2.
const int kTextAnchorToAlignment[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};

std::vector<TextMeshGenerator2*> s_Generators;
// The entries by the hash of every setting but the anchor and alignment. A
// request with anchor 9 takes the earliest made of the entries that match, as
// a walk of s_Generators in creation order would.
TextMeshIndex<TextMeshGenerator2> s_Index;
uint64_t s_NextSequence = 0;
int gDefaultFont = 0; // instance ID: the built-in objects may be destroyed before the process ends
int (*gFrameCounter)() = nullptr;

int CurrentFrame()
{
    if (gFrameCounter != nullptr)
        return gFrameCounter();
    const ITimeManager* time = GetITimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Both zeros compare equal, so they hash alike.
float HashableFloat(float value)
{
    return value == 0 ? 0.0f : value;
}

size_t HashSettings(const UTF16String& text, int font, float wrapWidth, float tabSize, float lineSpacing, bool richText,
                    bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle)
{
    // Eight fields of four bytes leave no padding, so the copy into words reads no unset bytes. A
    // new field must keep that true, and Matches must compare it as well.
    struct Fields
    {
        int32_t font;
        float wrapWidth, tabSize, lineSpacing;
        int32_t fontSize, fontStyle;
        uint32_t flags, color;
    } fields = {font, HashableFloat(wrapWidth), HashableFloat(tabSize), HashableFloat(lineSpacing), fontSize, fontStyle,
                uint32_t(richText) | uint32_t(pixelCorrect) << 1, color.GetUInt32()};
    uint32_t words[sizeof(Fields) / sizeof(uint32_t)];
    std::memcpy(words, &fields, sizeof(words));
    uint64_t seed = 0;
    for (uint32_t word : words)
        seed = (seed ^ word) * 0x9E3779B97F4A7C15ull;
    // Empty text is settled by the settings alone, without reading the text pointer.
    if (text.length == 0)
        return size_t(seed);
    return size_t(MurmurHash64A(text.text, text.length * int(sizeof(uint16_t)), seed));
}

// The font is kept as an instance ID and looked up at each use, so a destroyed font comes back as
// null rather than as a dangling pointer.
Font* ResolveFont(int instanceID)
{
    return instanceID != 0 ? dynamic_cast<Font*>(PPtrToObject(instanceID)) : nullptr;
}
} // namespace

Font* GetBuiltinDefaultFont()
{
    Font* font = gDefaultFont != 0 ? dynamic_cast<Font*>(Object::IDToPointer(gDefaultFont)) : nullptr;
    if (font == nullptr)
    {
        // Reached on first use and again if the font has been destroyed since. A failed load
        // leaves the ID at 0, so the next call tries again.
        font = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(ClassID(Font), "Arial.ttf"));
        gDefaultFont = font != nullptr ? font->GetInstanceID() : 0;
    }
    return font;
}

// The caller owns the mesh and must destroy it; it gets null when the object cannot be produced.
Mesh* CreateTextOutputMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetHideFlags(kHideAndDontSave);
    return mesh;
}

void TextMeshGenerator2::SetFrameCounter(int (*frameCounter)())
{
    gFrameCounter = frameCounter;
}

// Stores the settings and stamps the frame. The results stay empty until Get calls Generate.
TextMeshGenerator2::TextMeshGenerator2(const UTF16String& text, int font, int anchor, int alignment, float wrapWidth, float tabSize,
                                       float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize,
                                       int fontStyle)
    : m_WrapWidth(wrapWidth), m_Anchor(anchor), m_Alignment(alignment), m_LineSpacing(lineSpacing), m_TabSize(tabSize),
      m_RichText(richText), m_Font(font), m_FontSize(fontSize), m_FontStyle(fontStyle), m_Color(color), m_PixelCorrect(pixelCorrect),
      m_Bounds(0, 0, 0, 0), m_Text(text), m_LastUsedFrame(CurrentFrame())
{
}

TextMeshGenerator2::~TextMeshGenerator2()
{
    if (m_Mesh != nullptr)
        DestroySingleObject(m_Mesh);
}

// Decides whether an entry with the same hash really fits. With kDontCare neither anchor nor
// alignment is compared, which is why HashSettings leaves both out.
bool TextMeshGenerator2::Matches(const UTF16String& text, int font, int anchor, int alignment, float wrapWidth, float tabSize,
                                 float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize,
                                 int fontStyle) const
{
    // Cheap fields first, the text last.
    if (m_Font != font || (anchor != kDontCare && (m_Anchor != anchor || m_Alignment != alignment)))
        return false;
    if (m_WrapWidth != wrapWidth || m_TabSize != tabSize || m_LineSpacing != lineSpacing)
        return false;
    if (m_FontSize != fontSize || m_FontStyle != fontStyle || m_RichText != richText || m_PixelCorrect != pixelCorrect)
        return false;
    if (m_Color.r != color.r || m_Color.g != color.g || m_Color.b != color.b || m_Color.a != color.a)
        return false;
    // Equal lengths come first, since they bound the comparison of the units.
    return m_Text.length == text.length &&
           (text.length == 0 || std::memcmp(m_Text.text, text.text, size_t(text.length) * sizeof(uint16_t)) == 0);
}

// The arguments are normalised before hashing, so requests that mean the same share one entry. The
// returned reference holds until GarbageCollect or Flush deletes the entry; the caller does not
// own it.
TextMeshGenerator2& TextMeshGenerator2::Get(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth,
                                            float tabSize, float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                            int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = GetBuiltinDefaultFont();
    const int fontID = font != nullptr ? font->GetInstanceID() : 0;
    // Noted before the overrides are dropped, so that the warning below can tell they were asked
    // for.
    const bool overridden = fontSize != 0 || fontStyle != 0;
    // Dropping the overrides lets requests for a non-dynamic font share an entry whatever size or
    // style they name.
    if (font == nullptr || !font->IsDynamic())
        fontSize = fontStyle = 0;
    if (anchor < 0 || anchor > kDontCare)
        anchor = kUpperLeft;
    if (alignment == kAuto)
        alignment = kTextAnchorToAlignment[anchor == kDontCare ? 0 : anchor];

    const int frame = CurrentFrame();
    const size_t key = HashSettings(text, fontID, wrapWidth, tabSize, lineSpacing, richText, pixelCorrect, color, fontSize, fontStyle);
    TextMeshGenerator2* found = nullptr;
    // Entries that differ just in anchor or alignment share a key, and unequal settings may
    // collide, so each candidate is checked in full. Taking the lowest sequence makes the result
    // independent of the order in which the index visits them.
    s_Index.ForEach(key, [&](TextMeshGenerator2* entry) {
        if ((found == nullptr || entry->m_Sequence < found->m_Sequence) &&
            entry->Matches(text, fontID, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText, pixelCorrect, color, fontSize,
                           fontStyle))
            found = entry;
    });
    if (found != nullptr)
    {
        found->m_LastUsedFrame = frame;
        return *found;
    }

    // Placed after the lookup, so the warning comes when an entry is made and not each time it is
    // found again.
    if (overridden && fontSize == 0 && fontStyle == 0)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    // kDontCare is a wildcard for lookups and is not stored, because GetTextOffset needs a real
    // anchor.
    TextMeshGenerator2* entry = new TextMeshGenerator2(text, fontID, anchor == kDontCare ? kUpperLeft : anchor, alignment, wrapWidth,
                                                       tabSize, lineSpacing, richText, pixelCorrect, color, fontSize, fontStyle);
    // GarbageCollect needs the key later to take the entry out of the index without hashing its
    // text again.
    entry->m_IndexKey = key;
    entry->m_Sequence = s_NextSequence++;
    entry->Generate();
    s_Generators.push_back(entry);
    s_Index.Insert(key, entry);
    return *entry;
}

void TextMeshGenerator2::Generate()
{
    Font* font = GetFont();
    // Unused vertices (a layout that stops early) stay the neutral vertex.
    std::vector<UI::UIVertex> vertices(size_t(4) * size_t(m_Text.length) + 4);
    if (font == nullptr)
    {
        // Without a font there is a single cursor position and no mesh, so drawing does nothing
        // and the cursor sits at the text offset.
        m_CursorPositions.assign(1, Vector2f(0, 0));
        return;
    }
    // A tab size that is no whole number of spaces in range (NaN from a script) stops tabs where they are.
    const int tabSize = std::fabs(m_TabSize) < 65536.0f ? int(m_TabSize) : 0;
    // The wrap width limits the lines, while FLT_MAX leaves the height unbounded.
    NativeTextGenerator generator(m_Text, *font, m_Color, m_FontSize, 1.0f, Vector2f(m_WrapWidth, FLT_MAX), m_RichText, m_FontStyle,
                                  m_LineSpacing, m_Alignment, tabSize, m_PixelCorrect, 1.0f, true, false, vertices);
    generator.Setup();
    // Each character is a quad of two triangles, hence six indices. The maximum with 0 keeps a
    // negative count from turning into a huge size_t.
    generator.ReserveIndices(0, size_t(std::max(generator.GetMaxCharacters(), 0)) * 6);
    generator.ProcessString();
    // The bounds must be taken before SetMeshData, which builds the mesh's box from them.
    m_Bounds = generator.GetBounds();
    SetMeshData(generator, vertices);
}

void TextMeshGenerator2::SetMeshData(const NativeTextGenerator& generator, const std::vector<UI::UIVertex>& vertices)
{
    if (m_Mesh != nullptr)
        m_Mesh->Clear(false);
    else
        m_Mesh = CreateTextOutputMesh();
    // The cursor positions are not filled in this case, and GetCursorPosition then falls back to
    // the text offset.
    if (m_Mesh == nullptr)
        return;

    const uint32_t count = uint32_t(generator.GetVertexCount());
    m_Mesh->ResizeVertices(count, kTextChannelMask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    const VertexData& data = m_Mesh->GetVertexData();
    uint8_t* positions = data.GetChannelPointer(kShaderChannelVertex);
    uint8_t* colors = data.GetChannelPointer(kShaderChannelColor);
    uint8_t* uvs = data.GetChannelPointer(kShaderChannelTexCoord0);
    // One stride serves all three channels, which relies on them being interleaved in a single
    // stream.
    const uint32_t stride = data.GetChannelStride(kShaderChannelVertex);
    for (uint32_t i = 0; i < count; ++i)
    {
        std::memcpy(positions + i * stride, &vertices[i].position, sizeof(Vector3f));
        std::memcpy(colors + i * stride, &vertices[i].color, sizeof(ColorRGBA32));
        std::memcpy(uvs + i * stride, &vertices[i].uv0, sizeof(Vector2f));
    }
    m_Mesh->SetChannelsDirty(kTextChannelMask, false);

    const int materials = generator.GetMaterialCount();
    m_Mesh->SetSubMeshCount(uint32_t(materials), false);
    for (int m = 0; m < materials; ++m)
    {
        const std::vector<uint16_t>& indices = generator.GetIndices(m);
        // A material without glyphs keeps its submesh, left without indices, so submesh numbers
        // still equal material numbers.
        if (!indices.empty())
            m_Mesh->SetIndicesComplex(indices.data(), uint32_t(indices.size()), uint32_t(m), kPrimitiveTriangles,
                                      Mesh::k16BitIndices | Mesh::kDontRecalculateBounds);
    }
    // The index upload is told not to recalculate bounds, so the box comes from the layout, flat
    // at z = 0.
    MinMaxAABB box;
    box.Encapsulate(Vector3f(m_Bounds.x, m_Bounds.y, 0));
    box.Encapsulate(Vector3f(m_Bounds.x + m_Bounds.width, m_Bounds.y + m_Bounds.height, 0));
    m_Mesh->SetBounds(MinMaxToAABB(box));

    m_CursorPositions = generator.GetCharacterPositions();
}

void TextMeshGenerator2::GarbageCollect()
{
    const int frame = CurrentFrame();
    // Walking backwards keeps the positions still to be visited unchanged when an entry is erased.
    for (size_t i = s_Generators.size(); i-- > 0;)
    {
        ProfilerScope sample(gCleanup);
        TextMeshGenerator2* entry = s_Generators[i];
        if (frame - entry->m_LastUsedFrame >= kUnusedFramesBeforeCollection)
        {
            // The index must let go of the entry before it is deleted, or a later lookup would
            // follow a dangling pointer.
            s_Index.Remove(entry->m_IndexKey, entry);
            delete entry;
            s_Generators.erase(s_Generators.begin() + std::ptrdiff_t(i));
        }
    }
}

void TextMeshGenerator2::Flush()
{
    std::vector<TextMeshGenerator2*> entries;
    // The list is emptied and the index cleared first, so neither refers to an entry while it is
    // being deleted.
    entries.swap(s_Generators);
    s_Index.Clear();
    for (TextMeshGenerator2* entry : entries)
        delete entry;
}

size_t TextMeshGenerator2::GetEntryCount()
{
    return s_Generators.size();
}

Font* TextMeshGenerator2::GetFont() const
{
    Font* font = ResolveFont(m_Font);
    return font != nullptr ? font : GetBuiltinDefaultFont();
}

float TextMeshGenerator2::Round(float value) const
{
    return PixelCorrectRound(value, m_PixelCorrect);
}

// Gives the point in the rectangle that the layout is placed from. x is the left edge, centre or
// right edge with no text width taken off, while y does take off the text's height. For a
// rectangle at y 20 of height 100 and text 19 high, the lower anchors give 20 + 100 - 19 = 101,
// and the middle ones 60.5 before rounding.
Vector2f TextMeshGenerator2::GetTextOffset(const Rectf& r) const
{
    float x = 0, y = 0;
    switch (m_Anchor)
    {
        case kUpperLeft: case kMiddleLeft: case kLowerLeft: x = r.x; break;
        case kUpperCenter: case kMiddleCenter: case kLowerCenter: x = r.x + r.width / 2; break;
        case kUpperRight: case kMiddleRight: case kLowerRight: x = r.x + r.width; break;
        default: return Vector2f(0, 0);
    }
    // Relies on the anchors being numbered row by row: upper, middle, lower.
    if (m_Anchor <= kUpperRight)
        y = r.y;
    else if (m_Anchor <= kMiddleRight)
        y = (r.height + 2 * r.y - m_Bounds.height) / 2;
    else
        y = r.y + r.height - m_Bounds.height;
    return Vector2f(Round(x), Round(y));
}

Vector2f TextMeshGenerator2::GetCursorPosition(const Rectf& r, int index) const
{
    index = std::clamp(index, 0, m_Text.length);
    // Four vertices per character must stay within 16-bit indices: 4 * 16382 + 4 = 65532 fits,
    // while index 16383 gives 65536 and is capped. The long long product cannot overflow for a
    // huge index.
    if (4LL * index + 4 > 65535)
        index = kMaxTextCharacters;
    // A layout cut short has fewer positions than the text.
    if (m_CursorPositions.empty())
        return GetTextOffset(r);
    index = std::min(index, int(m_CursorPositions.size()) - 1);
    const Vector2f offset = GetTextOffset(r);
    return Vector2f(offset.x + m_CursorPositions[size_t(index)].x, offset.y + m_CursorPositions[size_t(index)].y);
}

// Binary search over the cursor positions, which must run down the lines and, within a line, from
// left to right. The point is first moved into the layout's own coordinates.
int TextMeshGenerator2::GetCursorIndexAtPosition(const Rectf& r, const Vector2f& p) const
{
    const Vector2f offset = GetTextOffset(r);
    const Vector2f point(p.x - offset.x, p.y - offset.y);
    const Font* font = GetFont();
    const float lineHeight = font != nullptr ? Round(font->GetLineSpacing(m_FontSize)) : 0.0f;
    const int count = int(m_CursorPositions.size());
    int low = 0, high = count - 1;
    while (low <= high)
    {
        const int mid = (low + high) / 2;
        const Vector2f& position = m_CursorPositions[size_t(mid)];
        // A position's line reaches from its y down to, but not including, y plus the line height.
        // A point outside it moves the search by lines before x is looked at.
        if (point.y - lineHeight >= position.y)
            low = mid + 1;
        else if (position.y > point.y)
            high = mid - 1;
        else
        {
            // Past either end of the array counts as another line.
            const bool nextOnLine = mid + 1 < count && m_CursorPositions[size_t(mid + 1)].y == position.y;
            const bool previousOnLine = mid > 0 && m_CursorPositions[size_t(mid - 1)].y == position.y;
            const float nextX = nextOnLine ? m_CursorPositions[size_t(mid + 1)].x : 10000.0f;
            const float previousX = previousOnLine ? m_CursorPositions[size_t(mid - 1)].x : -10000.0f;
            // Halfway points to the neighbours decide. With positions at x 0, 10 and 20, a point
            // at 12 lies between 5 and 15 and gives the middle one.
            if (point.x > (position.x + nextX) / 2)
                low = mid + 1;
            else if ((position.x + previousX) / 2 > point.x)
                high = mid - 1;
            else
                return mid;
        }
    }
    // With no direct hit, `high` is the last position before the point. It is -1 above the first
    // line or when there are no positions, which becomes 0.
    return std::max(high, 0);
}

void RenderMeshWithDynamicChunk(Mesh& mesh, const ChannelAssigns& channels, unsigned channelMask, unsigned stride)
{
    ProfilerScope sample(gRenderChunk);
    if (!IsGfxDevice())
        return;
    const uint32_t vertexCount = mesh.GetVertexCount();
    const uint32_t indexCount = mesh.GetTotalndexCount();
    const VertexData& data = mesh.GetVertexData();
    // The vertices are copied below as one raw block, so the mesh's layout must have exactly the
    // stride the caller names.
    if (vertexCount == 0 || indexCount == 0 || data.m_Data == nullptr || data.m_Streams[0].stride != stride)
        return;
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vb = nullptr;
    void* ib = nullptr;
    if (!vbo.GetChunk(channelMask, vertexCount, indexCount, DynamicVBO::kDrawIndexedTriangles, &vb, &ib) || vb == nullptr)
        return;
    std::memcpy(vb, data.m_Data + data.m_Streams[0].offset, size_t(stride) * vertexCount);
    // Indices are copied as 16-bit values, matching the k16BitIndices upload in SetMeshData. All
    // submeshes go into the one draw.
    if (ib != nullptr)
        std::memcpy(ib, mesh.GetIndexBuffer().data(), size_t(indexCount) * sizeof(uint16_t));
    // The chunk is released with the counts written before it is drawn.
    vbo.ReleaseChunk(vertexCount, indexCount);
    vbo.DrawChunk(channels);
}

void TextMeshGenerator2::RenderRaw(const ChannelAssigns& channels)
{
    if (m_Mesh != nullptr)
        RenderMeshWithDynamicChunk(*m_Mesh, channels, kTextChannelMask, kTextVertexStride);
    // Stamped even when there is no mesh, so an entry still in use is not collected and made anew.
    m_LastUsedFrame = CurrentFrame();
}

void TextMeshGenerator2::Render(const Rectf& rect, const ChannelAssigns& channels)
{
    // Without a device nothing is drawn, but the entry still counts as used.
    if (!IsGfxDevice())
    {
        m_LastUsedFrame = CurrentFrame();
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // Both matrices are copied before the view is replaced, so they can be put back afterwards.
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Vector2f offset = GetTextOffset(rect);
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(offset.x, offset.y, 0));
    device.SetViewMatrix(moved.GetPtr());
    RenderRaw(channels);
    device.SetViewMatrix(view.GetPtr());
    // Restored after the view, so whatever setting the view does to the world matrix is undone as
    // well.
    device.SetWorldMatrix(world.GetPtr());
}
