/*
 * Works on path text alone and never asks the file system whether a path exists. The component
 * functions cut at the first or last "/", and their pointer forms return a position inside the
 * caller's buffer instead of a new string. The extension getters and the extension remover share
 * one search for the dot, so they agree on where an extension starts. Flattening strips the mount
 * point first, which turns backslashes into "/", and only then resolves the components. No state
 * is kept between calls.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include "Runtime/Utilities/Word.h"

#include <cstring>

std::string AppendPathName(std::string_view a, std::string_view b)
{
    // Both empty cases must leave before back() and front(), which are undefined on an empty view.
    if (a.empty())
        return std::string(b);
    if (b.empty())
        return std::string(a);
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    std::string out;
    out.reserve(a.size() + b.size() + 1);
    out.append(a);
    // Both sides bring a slash, so one is dropped: "a/" and "/b" give "a/b".
    if (aSlash && bSlash)
        out.append(b.substr(1));
    else
    {
        if (!aSlash && !bSlash)
            out += '/';
        out.append(b);
    }
    return out;
}

std::string AppendPathNameExtension(std::string_view path, std::string_view extension)
{
    // An empty extension adds no dot. Otherwise the dot is added here, so the extension comes
    // without one: "a" and "txt" give "a.txt".
    if (extension.empty())
        return std::string(path);
    std::string out(path);
    out += '.';
    out.append(extension);
    return out;
}

// Position of the extension's dot, or npos when the last component has none.
static size_t ExtensionDot(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return dot;
    // A dot before the last slash belongs to a folder: in "a.b/c" the dot is at 1 and the slash at
    // 3, so there is no extension.
    const size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash > dot)
        return std::string_view::npos;
    return dot;
}

std::string GetPathNameExtension(std::string_view path)
{
    const size_t dot = ExtensionDot(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

// Points into the caller's buffer. Without an extension the result is the end, path + length,
// which may be read only if the buffer holds a terminator there.
const char* GetPathNameExtension(const char* path, size_t length)
{
    const size_t dot = ExtensionDot(std::string_view(path, length));
    return dot == std::string_view::npos ? path + length : path + dot + 1;
}

// Removes the dot as well: "a/b.tar.gz" becomes "a/b.tar", and ".x" becomes empty.
std::string DeletePathNameExtension(std::string_view path)
{
    const size_t dot = ExtensionDot(path);
    return std::string(dot == std::string_view::npos ? path : path.substr(0, dot));
}

// A path that ends in "/" has an empty last component; one without a slash is returned whole.
std::string GetLastPathNameComponent(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

const char* GetLastPathNameComponent(const char* path, size_t length)
{
    const size_t slash = std::string_view(path, length).rfind('/');
    return slash == std::string_view::npos ? path : path + slash + 1;
}

// The slash goes too: "a/b" gives "a". Both "a" and "/a" give an empty text.
std::string DeleteLastPathNameComponent(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// A leading slash counts as the end of an empty first component, so "/a/b" gives "a/b".
std::string DeleteFirstPathNameComponent(std::string_view path)
{
    const size_t slash = path.find('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(slash + 1));
}

std::vector<std::string> FindSeparatedPathComponents(const char* path, size_t length, char separator)
{
    std::vector<std::string> out;
    Split(std::string_view(path, length), separator, out);
    return out;
}

std::string StandardizePathName(std::string_view path)
{
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
        return std::string(path.substr(1));
    return std::string(path);
}

bool IsPathNameVisible(std::string_view path)
{
    if (path.empty())
        return false;
    // A dot counts only at the start of a component: "a/.b/c" is hidden, "a/b.c" is not. The i ==
    // 0 test keeps path[i - 1] in range.
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i] == '.' && (i == 0 || path[i - 1] == '/'))
            return false;
    return true;
}

bool StartsWithPath(std::string_view path, std::string_view prefix)
{
    if (path.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (ToLower(path[i]) != ToLower(prefix[i]))
            return false;
    // "ab/c" starts with "ab", but "abc" does not. The size test comes first so that
    // path[prefix.size()] is in range, and the empty test protects back(). A prefix such as "ab/"
    // already ends at a boundary.
    return path.size() == prefix.size() || prefix.empty() || path[prefix.size()] == '/' || prefix.back() == '/';
}

void ConvertSeparatorsToTovix(char* path)
{
    for (; *path; ++path)
        if (*path == '\\')
            *path = '/';
}

void ConvertSeparatorsToTovix(std::string& path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
}

// Removes the first count characters, never more than the path holds.
static void EraseFront(std::string& path, size_t count)
{
    path.erase(0, count < path.size() ? count : path.size());
}

std::string RemoveMountpoint(std::string_view input)
{
    std::string path(input);
    ConvertSeparatorsToTovix(path);
    const size_t npos = std::string::npos;

    // For "//?/C:/x" the search from 5 finds the slash at 6 and leaves "/x". For
    // "//?/UNC/server/share/x" it starts at 9, finds the slash at 14, and moves on to the one at
    // 20 because no colon follows the prefix, so the share name goes too.
    if (path.compare(0, 4, "//?/") == 0)
    {
        const size_t start = path.compare(4, 4, "UNC/") == 0 ? 9 : 5;
        size_t slash = path.find('/', start);
        if (slash == npos)
            EraseFront(path, start - 1);
        else
        {
            const size_t next = path.find('/', slash + 1);
            if (path.find(':', 4) == npos && next != npos)
                slash = next;
            EraseFront(path, slash);
        }
    }
    if (path.compare(0, 4, "//./") == 0)
    {
        const size_t slash = path.find('/', 5);
        EraseFront(path, slash == npos ? 4 : slash);
    }
    // "//server/share/x" has slashes at 8 and 14 and is cut to "/x". With no slash after the
    // share, only the server goes: "//server/share" gives "/share".
    if (path.compare(0, 2, "//") == 0)
    {
        size_t slash = path.find('/', 3);
        if (slash != npos)
        {
            const size_t next = path.find('/', slash + 1);
            if (next != npos)
                slash = next;
        }
        EraseFront(path, slash == npos ? 2 : slash);
    }
    const size_t colon = path.find(':');
    if (colon != npos)
        EraseFront(path, colon + 1);
    return path;
}

std::string FlattenRelativePathAndRemoveMountpoint(std::string_view input, bool relative)
{
    std::string path = RemoveMountpoint(input);
    // Each pass removes one slash and searches again, so "///" also shrinks to "/".
    for (size_t pos; (pos = path.find("//")) != std::string::npos;)
        path.erase(pos, 1);
    // front() and back() below need at least one character.
    if (path.empty())
        return path;

    const bool leadingSlash = path.front() == '/';
    const bool trailingSlash = path.back() == '/';
    std::vector<std::string> components;
    Split(path, '/', components);

    std::vector<std::string> kept;
    for (std::string& c : components)
    {
        if (c == ".")
            continue;
        // With relative set, a ".." that has nothing to undo is dropped: "../x" gives "x".
        // Otherwise it is kept, so "../../x" stays as it is.
        if (c == "..")
        {
            // A ".." kept at the front cannot be undone by a later one.
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!relative)
                kept.push_back(c);
            continue;
        }
        kept.push_back(std::move(c));
    }
    // Nothing is left to put slashes around, so "/" and "a/../" both give an empty text.
    if (kept.empty())
        return std::string();

    std::string out;
    if (leadingSlash && !relative)
        out += '/';
    for (size_t i = 0; i < kept.size(); ++i)
    {
        if (i > 0)
            out += '/';
        out += kept[i];
    }
    if (trailingSlash)
        out += '/';
    return out;
}

static bool IsPlainPathCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

// The unsigned parameter matters: a negative char shifted right would index outside kHex.
static void AppendEscapedByte(std::string& out, unsigned char c)
{
    static const char kHex[] = "0123456789abcdef";
    out += '_';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

// "Ab//c.d?x" gives "ab-c_2ed". A literal "-" or "_" is itself escaped, as "_2d" or "_5f", so a
// bare "-" in the result stands for a slash.
std::string EncodePath(std::string_view path)
{
    std::string out;
    size_t i = 0;
    while (i < path.size())
    {
        const unsigned char c = (unsigned char)path[i];
        if (IsPlainPathCharacter(c))
        {
            out += ToLower((char)c);
            ++i;
        }
        else if (c == '?')
            break;
        else if (c == '/')
        {
            out += '-';
            while (i < path.size() && path[i] == '/')
                ++i;
        }
        else if (c == '%' && i + 2 < path.size())
        {
            // A percent escape is decoded before the same rules apply: "%41" gives "a", "%2f"
            // gives "-", and "%3f" gives "_3f" without ending the text. A character that is no hex
            // digit counts as 0.
            const int high = HexDigitValue(path[i + 1]);
            const int low = HexDigitValue(path[i + 2]);
            const unsigned char byte = (unsigned char)(((high < 0 ? 0 : high) << 4) | (low < 0 ? 0 : low));
            if (IsPlainPathCharacter(byte))
                out += ToLower((char)byte);
            else if (byte == '/')
                out += '-';
            else
                AppendEscapedByte(out, byte);
            i += 3;
        }
        else
        {
            AppendEscapedByte(out, c);
            ++i;
        }
    }
    return out;
}

// Undoes only the "_" escapes: "ab-c_2ed" gives "ab-c.d". The "-" stays, and the case and the "?"
// part lost in encoding do not return. An escape with a bad digit becomes one space.
std::string DecodePath(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        // An escape needs two characters after the "_"; a cut-off one at the
        // end is copied as it is instead of reading past the text.
        if (text[i] == '_' && i + 2 < text.size())
        {
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            out += (high < 0 || low < 0) ? ' ' : (char)((high << 4) | low);
            i += 3;
        }
        else
            out += text[i++];
    }
    return out;
}
