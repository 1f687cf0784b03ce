#pragma once
// The native side of the script TextGenerator: one call lays a string out
// with the script's settings (optionally searching the largest size that
// fits), places it in a rectangle at (0, 0) by anchor and pivot, flips it to
// y up and keeps the vertices, characters and lines for the script to read.
// The arrays persist between calls; each call replaces them. Main thread only.

#include "Runtime/IMGUI/UIVertex.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>
#include <vector>

class Font;

struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth = 0;
};

struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
};

class ScriptingTextGenerator
{
public:
    enum VerticalWrapMode { kVerticalWrap = 0, kVerticalOverflow = 1 };
    enum HorizontalWrapMode { kHorizontalWrap = 0, kHorizontalOverflow = 1 };

    void GetStringRenderInfo(const char* utf8, Font* font, ColorRGBA32 color, int fontSize, float scaleFactor, float lineSpacing,
                             int style, bool richText, bool bestFit, int minSize, int maxSize, int verticalWrapMode,
                             int horizontalWrapMode, bool updateBounds, int anchor, Vector2f extents, Vector2f pivot,
                             bool allowColorSwizzle, bool generateOutOfBounds);
    // 4n + 4 vertices, all the neutral vertex.
    void InitVerts(int n);
    void InitCharAndLineInfo(int lineCount, int characterCount);

    const std::vector<UI::UIVertex>& GetVertices() const { return m_Vertices; }
    const std::vector<UICharInfo>& GetCharacters() const { return m_Characters; }
    const std::vector<UILineInfo>& GetLines() const { return m_Lines; }
    bool IsPopulated() const { return m_Populated; }
    Vector2f GetRectExtents() const { return m_RectExtents; }
    int GetVertexCount() const { return m_VertexCount; }
    int GetFontSizeUsedForBestFit() const { return m_FontSizeUsedForBestFit; }

private:
    std::vector<UI::UIVertex> m_Vertices;
    std::vector<UICharInfo> m_Characters;
    std::vector<UILineInfo> m_Lines;
    bool m_Populated = false;
    Vector2f m_RectExtents = Vector2f(0, 0);
    int m_VertexCount = 0;
    int m_FontSizeUsedForBestFit = 0;
};
