/*
 * Turns rich-text markup into a list of format changes and applies those changes while text is
 * walked. GetFormatString scans the units once: GetTag recognises a tag, GetParameter or
 * ParseImageParameters reads its values, and ValidateFormat then accepts or rejects the list as a
 * whole. The parsers share a position that each moves past what it consumed, so they must run in
 * the order in which the parts stand in the text. A FormatStack later replays the accepted
 * changes, one push or pop per record.
 */
#include "Runtime/IMGUI/TextFormatting.h"

#include "Runtime/Misc/Strings/UTF16String.h"
#include "Runtime/Utilities/Word.h"

#include <charconv>
#include <cstring>

namespace
{
// Indexed by TextFormatTag, as is kTagFlags below, so the three must keep the same order. The
// names must be lower case, because MatchName lowers the text but not the name.
const char* const kTagNames[kTagCount] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
// The quad parameter names carry the bare pop flag. Outside a quad, a tag such as "<x=1>"
// therefore matches no opening record, and ValidateFormat rejects the markup of the whole text.
const uint32_t kTagFlags[kTagCount] = {kFormatBold, kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial, kFormatImage,
                                       kFormatPop, kFormatPop, kFormatPop, kFormatPop};

struct NamedColor
{
    const char* name;
    uint8_t r, g, b, a;
};
const NamedColor kNamedColors[] = {
    {"red", 0xff, 0x00, 0x00, 0xff},       {"cyan", 0x00, 0xff, 0xff, 0xff},     {"blue", 0x00, 0x00, 0xff, 0xff},
    {"darkblue", 0x00, 0x00, 0xa0, 0xff},  {"lightblue", 0xad, 0xd8, 0xe6, 0xff}, {"purple", 0x80, 0x00, 0x80, 0xff},
    {"yellow", 0xff, 0xff, 0x00, 0xff},    {"lime", 0x00, 0xff, 0x00, 0xff},     {"fuchsia", 0xff, 0x00, 0xff, 0xff},
    {"white", 0xff, 0xff, 0xff, 0xff},     {"silver", 0xc0, 0xc0, 0xc0, 0xff},   {"grey", 0x80, 0x80, 0x80, 0xff},
    {"black", 0x00, 0x00, 0x00, 0xff},     {"orange", 0xff, 0xa5, 0x00, 0xff},   {"brown", 0xa5, 0x2a, 0x2a, 0xff},
    {"maroon", 0x80, 0x00, 0x00, 0xff},    {"green", 0x00, 0x80, 0x00, 0xff},    {"olive", 0x80, 0x80, 0x00, 0xff},
    {"navy", 0x00, 0x00, 0x80, 0xff},      {"teal", 0x00, 0x80, 0x80, 0xff},     {"aqua", 0x00, 0xff, 0xff, 0xff},
    {"magenta", 0xff, 0x00, 0xff, 0xff},
};

char LowByte(uint16_t unit)
{
    return char(unit & 0xff);
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 0x20) : c;
}

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// The name's letters at `position`, all before the end of the text; the
// position just after the name, or -1.
int MatchName(const uint16_t* text, int length, int position, const char* name)
{
    // Matches a prefix, so "b" also matches the start of "bold". The callers must check the unit
    // after the name.
    for (int i = 0; name[i] != 0; ++i, ++position)
        if (position >= length || LowerAscii(LowByte(text[position])) != name[i])
            return -1;
    return position;
}

int ParseInt(const std::string& value)
{
    return StringToInt(value.c_str());
}

void ParseFloatInto(const std::string& value, float& out)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over: "
    // +0.5" gives 0.5. When no number can be read, `out` keeps its value, which leaves a quad's
    // rectangle at its defaults.
    const char* begin = value.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    if (*begin == '+')
        ++begin;
    float parsed = 0;
    if (std::from_chars(begin, value.c_str() + value.size(), parsed).ec == std::errc())
        out = parsed;
}
} // namespace

int GetTag(const uint16_t* text, int length, int& position, bool& closing)
{
    // Works on a copy, so `position` moves on success alone. `closing` may be written even when
    // the result is -1.
    int p = position;
    if (p < 0 || p >= length || LowByte(text[p]) != '<' || p + 1 >= length)
        return -1;
    ++p;
    closing = LowByte(text[p]) == '/';
    if (closing)
        ++p;
    for (int tag = 0; tag < kTagCount; ++tag)
    {
        const int after = MatchName(text, length, p, kTagNames[tag]);
        // A name that runs up to the end of the text is no tag, since the unit after it decides
        // the match.
        if (after < 0 || after >= length)
            continue;
        const char next = LowByte(text[after]);
        // "<b>" ends at once, "<size=20>" goes on with a value and "<quad x=1>" with a space. A
        // closing tag takes no "=". For "<bold>" the unit after "b" is "o", so the search goes on.
        if (next == '>' || (next == '=' && !closing) || (next == ' ' && tag == kTagQuad))
        {
            position = after;
            return tag;
        }
    }
    return -1;
}

std::string GetParameter(const uint16_t* text, int length, int& position, bool stopAtSpace)
{
    std::string value;
    if (position < length && LowByte(text[position]) == '=')
    {
        ++position;
        if (position < length && LowByte(text[position]) != '>')
            while (position < length)
            {
                const char c = LowByte(text[position]);
                if (c == '>' || (stopAtSpace && c == ' '))
                    break;
                value.push_back(c);
                ++position;
            }
    }
    // Three units are the least that hold a quoted value: 'red' in quotes becomes red, while an
    // empty pair of quotes stays as it is.
    if (value.size() >= 3 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

ColorRGBA32 ParseHTMLColor(const std::string& text)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    if (text.empty() || text[0] != '#')
    {
        // A name must match in full, ignoring case. Empty text and unknown names end in white.
        for (const NamedColor& named : kNamedColors)
            if (EqualsIgnoringCase(text, named.name))
                return ColorRGBA32(named.r, named.g, named.b, named.a);
        return white;
    }
    std::string digits = text;
    // The short forms double each digit: "#f80" becomes "#ff8800", and "#f80c" becomes
    // "#ff8800cc".
    if (digits.size() == 4 || digits.size() == 5)
    {
        std::string doubled = "#";
        for (size_t i = 1; i < digits.size(); ++i)
            doubled.append(2, digits[i]);
        digits = doubled;
    }
    if (digits.size() != 7 && digits.size() != 9)
        return white;
    // Alpha starts at 255 and keeps that value for six digits, where (7 - 1) / 2 = 3 bytes are
    // written. Eight digits write all four.
    uint8_t bytes[4] = {255, 255, 255, 255};
    HexStringToBytes(digits.c_str() + 1, (digits.size() - 1) / 2, bytes);
    return ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// Inside a quad a name counts just when "=" follows it, and `position` is left on that "=" because
// GetParameter starts there.
int GetImageTag(const uint16_t* text, int length, int& position)
{
    for (int tag = 0; tag < kTagCount; ++tag)
    {
        const int after = MatchName(text, length, position, kTagNames[tag]);
        if (after >= 0 && after < length && LowByte(text[after]) == '=')
        {
            position = after;
            return tag;
        }
    }
    return -1;
}

void ParseImageParameters(const uint16_t* text, int length, int& position, TextFormatChange& change)
{
    while (position < length && LowByte(text[position]) != '>')
    {
        const int tag = GetImageTag(text, length, position);
        // Units that start no parameter, such as the spaces between two of them, are stepped over
        // one at a time, so the loop always advances.
        if (tag < 0)
        {
            ++position;
            continue;
        }
        const std::string value = GetParameter(text, length, position, true);
        switch (tag)
        {
            case kTagColor:
                // Colour, size and material add their flags to the image flag, so one quad record
                // can change several formats.
                change.flags |= kFormatColor;
                change.color = ParseHTMLColor(value);
                break;
            case kTagSize:
                change.flags |= kFormatSize;
                change.size = ParseInt(value);
                break;
            case kTagMaterial:
                change.flags |= kFormatMaterial;
                change.material = ParseInt(value);
                break;
            case kTagX: ParseFloatInto(value, change.imageRect.x); break;
            case kTagY: ParseFloatInto(value, change.imageRect.y); break;
            case kTagWidth: ParseFloatInto(value, change.imageRect.width); break;
            case kTagHeight: ParseFloatInto(value, change.imageRect.height); break;
            default: break; // "b", "i", "quad" take no value
        }
    }
}

bool ValidateFormat(const std::vector<TextFormatChange>& changes)
{
    // Holds the flags of the tags still open, innermost last. In "<b><i></b></i>" the closing bold
    // meets an open italic, so the markup fails. A tag left open at the end fails too.
    std::vector<uint32_t> open;
    for (const TextFormatChange& change : changes)
    {
        if ((change.flags & kFormatPop) == 0)
        {
            open.push_back(change.flags);
            continue;
        }
        if (open.empty() || open.back() != (change.flags & ~uint32_t(kFormatPop)))
            return false;
        open.pop_back();
    }
    return open.empty();
}

void GetFormatString(const uint16_t* text, int length, std::vector<TextFormatChange>& changes)
{
    changes.clear();
    int c = 0;
    while (c < length)
    {
        // GetTag and the parsers move this copy, while `c` stays on the "<" for the start position
        // and the skip length.
        int p = c;
        bool closing = false;
        const int tag = GetTag(text, length, p, closing);
        if (tag < 0)
        {
            ++c;
            continue;
        }
        TextFormatChange change;
        change.startPosition = c;
        change.flags = kTagFlags[tag];
        if (closing)
            change.flags |= kFormatPop;
        else if (tag == kTagColor)
            change.color = ParseHTMLColor(GetParameter(text, length, p, false));
        else if (tag == kTagSize)
            change.size = ParseInt(GetParameter(text, length, p, false));
        else if (tag == kTagMaterial)
            change.material = ParseInt(GetParameter(text, length, p, false));
        else if (tag == kTagQuad)
            ParseImageParameters(text, length, p, change);
        // A tag cut off by the end of the text covers no unit past the end.
        const int last = p < length ? p : length - 1;
        // Both ends count. For "<b>" at position 0, `p` is 2 on the ">", so 3 units are skipped
        // and the scan resumes at 3.
        change.skipCharacters = last - c + 1;
        changes.push_back(change);
        // A quad has no closing tag of its own, so its closing record is added here. It copies all
        // the flags, parameters included, because ValidateFormat compares them exactly, and it
        // skips nothing as it stands for no text.
        if (tag == kTagQuad && !closing)
        {
            TextFormatChange pop = change;
            pop.flags |= kFormatPop;
            pop.skipCharacters = 0;
            changes.push_back(pop);
        }
        c = p + 1;
    }
    // One misplaced tag drops all changes, and the whole string is then shown as typed.
    if (!ValidateFormat(changes))
        changes.clear();
}

void GetFormatString(const UTF16String& text, std::vector<TextFormatChange>& changes)
{
    GetFormatString(text.text, text.length, changes);
}

void FormatStack::PushFormat(const TextFormatChange& change)
{
    if ((change.flags & kFormatPop) != 0)
    {
        // The base entry from the constructor stays, so Current() has an entry to return even
        // after surplus closing records.
        if (m_Formats.size() > 1)
            m_Formats.pop_back();
        return;
    }
    // Starts from the current format, so nested tags add up: italic inside bold gives style 3, and
    // the pop brings back 1.
    TextFormat format = m_Formats.back();
    if (change.flags & kFormatBold)
        format.style |= kFormatBold;
    if (change.flags & kFormatItalic)
        format.style |= kFormatItalic;
    if (change.flags & kFormatColor)
        format.color = change.color;
    if (change.flags & kFormatSize)
        format.size = change.size;
    if (change.flags & kFormatMaterial)
        format.material = change.material;
    m_Formats.push_back(format);
}
