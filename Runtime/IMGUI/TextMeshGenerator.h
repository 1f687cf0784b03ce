#pragma once
// The process-wide cache of laid-out text meshes shared by GUI styles, GUI
// text elements, 3D text and text measuring. A request with the same text
// and settings as an entry returns that entry (anchor 9 matches any anchor);
// entries are never changed in place, so any other setting makes another
// entry. Look-ups go through a hash of the settings other than the anchor. An entry not drawn or requested for 6 frames is dropped by the
// player loop's collection; Flush drops them all (level loads, device
// clean-up, font texture rebuilds). Main thread only.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/Strings/UTF16String.h"

#include <cstdint>
#include <vector>

class ChannelAssigns;
class Font;
class Mesh;
class NativeTextGenerator;
namespace UI { struct UIVertex; }

// 0 to 8: rows upper, middle, lower by columns left, centre, right; 9 any.
enum TextAnchor
{
    kUpperLeft, kUpperCenter, kUpperRight, kMiddleLeft, kMiddleCenter, kMiddleRight, kLowerLeft, kLowerCenter, kLowerRight,
    kDontCare
};
// 3 takes the alignment from the anchor's column.
enum TextAlignment { kLeft, kCenter, kRight, kAuto };

class TextMeshGenerator2
{
public:
    static TextMeshGenerator2& Get(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth, float tabSize,
                                   float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize = 0,
                                   int fontStyle = 0);
    static void GarbageCollect();
    static void Flush();
    static size_t GetEntryCount();
    // Frames come from the time manager; tests may give their own clock (null: back to it).
    static void SetFrameCounter(int (*frameCounter)());

    ~TextMeshGenerator2();
    TextMeshGenerator2(const TextMeshGenerator2&) = delete;
    TextMeshGenerator2& operator=(const TextMeshGenerator2&) = delete;

    // Draws through the device's dynamic buffer with the view moved to the text offset.
    void Render(const Rectf& rect, const ChannelAssigns& channels);
    // Draws with the device's matrices as they are.
    void RenderRaw(const ChannelAssigns& channels);

    Vector2f GetTextOffset(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    int GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const;
    // The entry's font, or the default font when it no longer exists.
    Font* GetFont() const;
    Mesh* GetMesh() const { return m_Mesh; }
    const Rectf& GetBounds() const { return m_Bounds; }
    Vector2f GetSize() const { return Vector2f(m_Bounds.width, m_Bounds.height); }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }

private:
    TextMeshGenerator2(const UTF16String& text, int font, int anchor, int alignment, float wrapWidth, float tabSize, float lineSpacing,
                       bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle);
    void Generate();
    // Fills the entry's mesh and cursor positions from a finished layout.
    void SetMeshData(const NativeTextGenerator& generator, const std::vector<UI::UIVertex>& vertices);
    bool Matches(const UTF16String& text, int font, int anchor, int alignment, float wrapWidth, float tabSize, float lineSpacing,
                 bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle) const;
    float Round(float value) const;

    float m_WrapWidth;
    int m_Anchor;
    int m_Alignment;
    float m_LineSpacing;
    float m_TabSize;
    bool m_RichText;
    int m_Font;
    int m_FontSize;
    int m_FontStyle;
    ColorRGBA32 m_Color;
    bool m_PixelCorrect;
    Rectf m_Bounds;
    UTF16String m_Text;
    Mesh* m_Mesh = nullptr;
    std::vector<Vector2f> m_CursorPositions;
    int m_LastUsedFrame = 0;
    size_t m_IndexKey = 0;   // the entry's place in the look-up index
    uint64_t m_Sequence = 0; // creation order
};

// Draws a mesh of 16-bit triangle lists through the device's dynamic vertex
// buffer; nothing when the buffer gives no chunk.
void RenderMeshWithDynamicChunk(Mesh& mesh, const ChannelAssigns& channels, unsigned channelMask, unsigned stride);
// The hidden mesh that text output goes into (one per cache entry or text component).
Mesh* CreateTextOutputMesh();
// The built-in "Arial.ttf", looked up until found.
Font* GetBuiltinDefaultFont();
