#pragma once
// Rich-text markup: bold, italic, colour, size and material tags that nest,
// and the self-contained quad tag that places an image in the text. The tags
// stay in the string; GetFormatString lists one change per tag so that the
// glyph cache and the layout skip them by the changes' skip lengths and keep
// the current format on a FormatStack. Markup that does not nest gives no
// changes at all, and the tags are then plain text.
//
// Characters are compared by the low byte of each UTF-16 unit. Main thread.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

struct UTF16String;

enum TextFormatFlags
{
    kFormatBold = 1,
    kFormatItalic = 2,
    kFormatColor = 4,
    kFormatSize = 8,
    kFormatMaterial = 0x10,
    kFormatImage = 0x20,
    kFormatPop = 0x8000 // closing records carry the opening flag plus this
};

// Tag names by index; names 6 to 9 are parameters of a quad.
enum TextFormatTag
{
    kTagBold, kTagItalic, kTagColor, kTagSize, kTagMaterial, kTagQuad, kTagX, kTagY, kTagWidth, kTagHeight, kTagCount
};

struct TextFormatChange
{
    int32_t startPosition = 0;
    int32_t skipCharacters = 0; // from "<" through ">"; 0 for the closing record after a quad
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t size = 0;
    int32_t material = 0;
    Rectf imageRect = Rectf(0, 0, 1, 1);
    uint32_t flags = 0;
};

struct TextFormat
{
    uint32_t style = 0; // 1 bold, 2 italic
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t size = 0; // 0: the font's own size
    int32_t material = 0;
    Rectf imageRect = Rectf(0, 0, 1, 1);
};

// The formats in force while text is walked; the user pushes the base format
// first, the last entry is the current one.
class FormatStack
{
public:
    explicit FormatStack(const TextFormat& base) { m_Formats.push_back(base); }
    // A closing record pops (never the base); an opening one pushes a changed copy.
    void PushFormat(const TextFormatChange& change);
    const TextFormat& Current() const { return m_Formats.back(); }
    size_t Depth() const { return m_Formats.size(); }

private:
    std::vector<TextFormat> m_Formats;
};

// Every tag of the text in order; empty when the tags do not nest.
void GetFormatString(const UTF16String& text, std::vector<TextFormatChange>& changes);
void GetFormatString(const uint16_t* text, int length, std::vector<TextFormatChange>& changes);

// The tag whose "<" is at `position` (position moved past its name), or -1.
int GetTag(const uint16_t* text, int length, int& position, bool& closing);
// The "=" value at `position`, quotes removed; `position` is left on the
// ending ">" (or space when stopAtSpace), or the end of the text.
std::string GetParameter(const uint16_t* text, int length, int& position, bool stopAtSpace);
// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name; white otherwise.
ColorRGBA32 ParseHTMLColor(const std::string& text);
// The named parameters of a quad from `position` (after "quad") to ">".
void ParseImageParameters(const uint16_t* text, int length, int& position, TextFormatChange& change);
// The tag name at `position` followed by "=" (position moved past the name), or -1.
int GetImageTag(const uint16_t* text, int length, int& position);
bool ValidateFormat(const std::vector<TextFormatChange>& changes);
