/*
 * Turns a UTF-8 string and the script's settings into vertices, character cursors and line records
 * placed around a pivot. GetStringRenderInfo checks the settings, scales the sizes and the area,
 * sizes m_Vertices and runs a NativeTextGenerator over it, repeatedly when it searches for the
 * best fit. The last run's layout is then shifted by anchor and pivot, flipped to y up and copied
 * into the member arrays. The generator writes through a reference to m_Vertices, so that array
 * must keep its size until the last run is done.
 */
#include "Runtime/IMGUI/ScriptingTextGenerator.h"

#include "Runtime/IMGUI/NativeTextGenerator.h"
#include "Runtime/IMGUI/TextLayoutLimits.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Misc/Strings/UTF16String.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
const int kMaxFontSize = 1000;

// Truncates and stays within 0 to kMaxFontSize: 15 at scale 1.5 is 22.5 and gives 22, a negative
// product gives 0. The first test is negated so that NaN, which fails every ordered comparison,
// returns there and never reaches the cast.
int ScaledSize(int size, float scale)
{
    const float scaled = float(size) * scale;
    if (!(scaled < float(kMaxFontSize)))
        return kMaxFontSize; // also NaN
    return scaled > 0 ? int(scaled) : 0;
}

// Heights from a NaN or huge line spacing give 0 rather than an undefined conversion.
int32_t WholeHeight(float height)
{
    // The limit is the largest float below 2^31, and NaN fails the comparison too.
    return std::fabs(height) < 2147483520.0f ? int32_t(height) : 0;
}

// Settings whose placement stays finite: the area, the offsets the pivot
// gives and the heights the line spacing gives.
bool PlacementStaysFinite(float scaleFactor, float lineSpacing, Vector2f extents, Vector2f pivot)
{
    if (!IsFinite(scaleFactor) || !IsFinite(lineSpacing) || !IsFinite(extents) || !IsFinite(pivot))
        return false;
    // A scale of zero or less counts as 1, just as the caller replaces it after this check. The
    // products are taken in double, where two finite floats cannot overflow to infinity.
    const double scale = scaleFactor > 0 ? double(scaleFactor) : 1.0;
    return std::fabs(double(extents.x) * scale) <= kMaxTextLayoutArea && std::fabs(double(extents.y) * scale) <= kMaxTextLayoutArea &&
           MaxAbsComponent(pivot) <= kMaxTextPivot && std::fabs(lineSpacing) <= kMaxTextLineSpacing;
}

// Anchors run row by row through a 3 by 3 grid: 5 is column 2, row 1. Values outside 0 to 8 fall
// back to the upper left.
int Column(int anchor) { return anchor >= 0 && anchor <= 8 ? anchor % 3 : 0; }
int Row(int anchor) { return anchor >= 0 && anchor <= 8 ? anchor / 3 : 0; }
} // namespace

void ScriptingTextGenerator::InitVerts(int n)
{
    // Every entry starts neutral: a layout that stops early leaves nothing of an earlier call.
    m_Vertices.assign(size_t(std::max(n, 0)) * 4 + 4, UI::UIVertex());
}

void ScriptingTextGenerator::InitCharAndLineInfo(int lineCount, int characterCount)
{
    m_Lines.assign(size_t(std::max(lineCount, 0)), UILineInfo());
    m_Characters.assign(size_t(std::max(characterCount, 0)), UICharInfo());
}

void ScriptingTextGenerator::GetStringRenderInfo(const char* utf8, Font* font, ColorRGBA32 color, int fontSize, float scaleFactor,
                                                 float lineSpacing, int style, bool richText, bool bestFit, int minSize, int maxSize,
                                                 int verticalWrapMode, int horizontalWrapMode, bool updateBounds, int anchor,
                                                 Vector2f extents, Vector2f pivot, bool allowColorSwizzle, bool generateOutOfBounds)
{
    // Cleared before the checks, so a call that returns early reads as not populated.
    m_Populated = false;
    if (font == nullptr)
        return;
    if (!PlacementStaysFinite(scaleFactor, lineSpacing, extents, pivot))
    {
        ErrorString(Format("TextGenerator.Populate: the scale factor, line spacing, extents and pivot must be finite, extents times "
                           "the scale factor within %g, the line spacing within -%g..%g and the pivot within -%g..%g; nothing is laid out",
                           double(kMaxTextLayoutArea), double(kMaxTextLineSpacing), double(kMaxTextLineSpacing),
                           double(kMaxTextPivot), double(kMaxTextPivot))
                        .c_str());
        return;
    }
    if (!(scaleFactor > 0))
        scaleFactor = 1;
    const int alignment = Column(anchor);

    const Vector2f area(extents.x * scaleFactor + 0.0001f, extents.y * scaleFactor + 0.0001f);
    // area keeps the real limits for placing the text later; only this copy is opened up along an
    // overflowing axis.
    Vector2f layoutExtents = area;
    if (verticalWrapMode == kVerticalOverflow)
        layoutExtents.y = FLT_MAX;
    if (horizontalWrapMode == kHorizontalOverflow)
        layoutExtents.x = FLT_MAX;

    int size = ScaledSize(fontSize, scaleFactor);
    const int minimum = ScaledSize(minSize, scaleFactor);
    const int maximum = ScaledSize(std::max(minSize, maxSize), scaleFactor);
    if (bestFit)
        size = std::clamp(size, minimum, std::max(minimum, maximum));

    const char* text = utf8 != nullptr ? utf8 : "";
    // A UTF-8 text has at least as many bytes as UTF-16 units, so the byte count leaves enough
    // room. The cap keeps 4n + 4 within an int.
    InitVerts(int(std::min<size_t>(std::strlen(text), size_t(0x7fffffff) / 4 - 1)));
    const UTF16String units(text);

    std::unique_ptr<NativeTextGenerator> generator;
    // Lays the text out at runSize and tells whether it fits. The generator gets the base size and
    // a ratio: 15 against a base of 20 passes 0.75. Each call replaces the generator, and the
    // placement below reads the one left by the last call.
    const auto run = [&](int runSize) {
        const float ratio = size > 0 ? float(runSize) / float(size) : 1.0f;
        generator.reset(new NativeTextGenerator(units, *font, color, size, scaleFactor, layoutExtents, richText, style, lineSpacing,
                                                alignment, 4, true, ratio, allowColorSwizzle, generateOutOfBounds, m_Vertices));
        generator->Setup();
        const bool fits = generator->ProcessString();
        m_FontSizeUsedForBestFit = runSize;
        return fits;
    };

    if (!bestFit || size <= 0)
        run(size);
    else
    {
        // Binary search that tries the requested size first. With sizes 10 to 40, a request of 20
        // and 27 the largest that fits, it runs 20, 30, 25, 27 and 28.
        int low = minimum, high = std::max(minimum, maximum), best = size, next = size;
        for (;;)
        {
            if (run(next))
                best = low = next;
            else
                high = next - 1;
            // Happens only when the first try was the minimum itself and did not fit.
            if (high < low)
                high = low = minimum;
            if (high == low)
            {
                // The last size tried may have been one that did not fit, so the chosen one is
                // laid out again.
                run(best);
                break;
            }
            // Rounded up so that next lies above low. Rounded down, low 27 and high 28 would try
            // 27 forever.
            next = low + (high - low + 1) / 2;
        }
    }

    // Text taller than the area keeps the upper row: nothing is shifted up out of view.
    int row = Row(anchor);
    if (generator->GetLineHeight() > layoutExtents.y)
        row = 0;
    const int column = Column(anchor);

    const float textWidth = std::fabs(PixelCorrectRound(generator->GetWidestLine(), true));
    const float textHeight = generator->GetPenY();
    m_RectExtents.x = horizontalWrapMode == kHorizontalOverflow && updateBounds ? textWidth : area.x;
    m_RectExtents.y = verticalWrapMode == kVerticalOverflow && updateBounds ? textHeight : area.y;
    const float width = m_RectExtents.x, height = m_RectExtents.y;

    // The generator aligned the lines around x 0, so this moves x 0 to the left edge, middle or
    // right edge of the rectangle before the pivot is taken off. Width 100, column 1 and pivot 0.5
    // give 50 - 50 = 0.
    float xOffset = column == 0 ? 0 : column == 1 ? std::floor(width / 2 + 0.5f) : std::floor(width + 0.5f);
    xOffset -= width * pivot.x;
    // Still y down here. Height 100, text height 40, row 1 and pivot 0.5 give 30 - 50 = -20, so
    // after the flip the text runs from 20 down to -20.
    float yOffset = row == 0 ? 0 : row == 1 ? std::floor((height - textHeight) / 2 + 0.5f) : std::floor(height - textHeight + 0.5f);
    yOffset -= (1 - pivot.y) * height;

    const int written = generator->GetVertexCount();
    for (int i = 0; i < written; ++i)
    {
        Vector3f& p = m_Vertices[size_t(i)].position;
        p.x += xOffset;
        p.y = -(p.y + yOffset);
    }

    const std::vector<Vector2f>& positions = generator->GetCharacterPositions();
    const std::vector<float>& widths = generator->GetCharacterWidths();
    const std::vector<TextLineInfo>& lines = generator->GetLines();
    InitCharAndLineInfo(int(lines.size()), int(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i)
    {
        m_Characters[i].cursorPos = Vector2f(positions[i].x + xOffset, -(positions[i].y + yOffset));
        m_Characters[i].charWidth = widths[i];
    }
    for (size_t i = 0; i < lines.size(); ++i)
    {
        m_Lines[i].startCharIdx = lines[i].firstCharacter;
        m_Lines[i].height = WholeHeight(lines[i].height);
    }

    // Cuts off the spare neutral vertices and whatever a longer run of the search left behind.
    m_Vertices.resize(size_t(written));
    m_VertexCount = written;
    m_Populated = true;
}
