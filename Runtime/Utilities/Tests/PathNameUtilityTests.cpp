/*
 * Tables of inputs and expected results fix the rules for joining, splitting, comparing,
 * flattening and encoding paths. The cases mostly sit at the edges: empty parts, doubled
 * separators, dots in folder names and escapes that are cut off. Apart from
 * ConvertSeparatorsToTovix, which changes its argument, the functions are checked by what they
 * return, so the tests share no state and can run in any order.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

typedef std::vector<std::string> Strings;

// At most one separator is added or removed at the joint: "a" and "b" gain one, "a/" and "/b" lose
// one, and "a//" keeps its second. If one side is empty the other comes back unchanged, leading
// slash included.
TEST(PathNameUtility, Join)
{
    struct Case { const char* a; const char* b; const char* joined; };
    const Case cases[] = {
        {"a/", "/b", "a/b"}, {"a//", "/b", "a//b"}, {"", "/b", "/b"}, {"a", "", "a"},
        {"a", "b", "a/b"},   {"a/", "b", "a/b"},    {"a", "/b", "a/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.joined, AppendPathName(c.a, c.b)) << c.a << " + " << c.b;
    EXPECT_EQ("f.png", AppendPathNameExtension("f", "png"));
    EXPECT_EQ("f", AppendPathNameExtension("f", ""));
}

// Only a dot in the last component starts an extension, so "dir.x/file" has none. "c." has an
// empty extension but still loses its dot. Without a separator, removing the first or last
// component leaves nothing.
TEST(PathNameUtility, Components)
{
    struct Case { const char* path; const char* ext; const char* noExt; const char* last; const char* noLast; const char* noFirst; };
    const Case cases[] = {
        {"dir.x/file", "", "dir.x/file", "file", "dir.x", "file"},
        {"a/b/c.txt", "txt", "a/b/c", "c.txt", "a/b", "b/c.txt"},
        {"c.", "", "c", "c.", "", ""},
        {"a.b.c", "c", "a.b", "a.b.c", "", ""},
        {"/root", "", "/root", "root", "", "root"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.ext, GetPathNameExtension(c.path)) << c.path;
        EXPECT_EQ(c.noExt, DeletePathNameExtension(c.path)) << c.path;
        EXPECT_EQ(c.last, GetLastPathNameComponent(c.path)) << c.path;
        EXPECT_EQ(c.noLast, DeleteLastPathNameComponent(c.path)) << c.path;
        EXPECT_EQ(c.noFirst, DeleteFirstPathNameComponent(c.path)) << c.path;
    }
    const char range[] = "a/b.png";
    // The pointer versions take the length without the terminator, here 7. The result is compared
    // as a C string, so it has to end where the text ends.
    EXPECT_STREQ("png", GetPathNameExtension(range, 7));
    EXPECT_STREQ("b.png", GetLastPathNameComponent(range, 7));
    // Runs of separators, and those at either end, give no empty components.
    EXPECT_EQ((Strings{"a", "b"}), FindSeparatedPathComponents("//a///b/", 8, '/'));
}

TEST(PathNameUtility, TestsOnPaths)
{
    // Case is ignored, but the prefix must end at a component boundary, so "AssetsFoo" is not
    // inside "assets". An empty prefix matches.
    EXPECT_TRUE(StartsWithPath("Assets/Foo", "assets"));
    EXPECT_FALSE(StartsWithPath("AssetsFoo", "assets"));
    EXPECT_TRUE(StartsWithPath("assets", "ASSETS"));
    EXPECT_TRUE(StartsWithPath("Assetsx", "Assets/") == false);
    EXPECT_TRUE(StartsWithPath("Assets/x", "Assets/"));
    EXPECT_TRUE(StartsWithPath("x", ""));
    EXPECT_TRUE(IsPathNameVisible("a/b"));
    // One component that starts with a dot hides the whole path, wherever it stands. A dot inside
    // a name does not.
    EXPECT_FALSE(IsPathNameVisible("a/.b/c"));
    EXPECT_FALSE(IsPathNameVisible(".a"));
    EXPECT_FALSE(IsPathNameVisible(""));
    EXPECT_TRUE(IsPathNameVisible("a.b/c"));
    // A single leading slash is removed, but not when it is the whole path or the first of two.
    EXPECT_EQ("a", StandardizePathName("/a"));
    EXPECT_EQ("/", StandardizePathName("/"));
    EXPECT_EQ("//a", StandardizePathName("//a"));
    std::string s = "a\\b\\c";
    ConvertSeparatorsToTovix(s);
    EXPECT_EQ("a/b/c", s);
}

TEST(PathNameUtility, RemoveMountpointAndFlatten)
{
    // What goes is the drive, the server and share, or the device prefix; the rest keeps its
    // leading slash. Backslashes come out as slashes, and a path without a mount point is
    // unchanged.
    struct Case { const char* path; const char* stripped; };
    const Case mounts[] = {
        {"//?/C:/dir/file", "/dir/file"}, {"//?/UNC/server/share/dir", "/dir"}, {"//./pipe/name", "/name"},
        {"//server/share/dir/file", "/dir/file"}, {"C:/dir", "/dir"}, {"C:\\dir\\f", "/dir/f"},
        {"plain/path", "plain/path"}, {"//", ""}, {"//?/", ""},
    };
    for (const Case& c : mounts)
        EXPECT_EQ(c.stripped, RemoveMountpoint(c.path)) << c.path;

    // With `relative` set, the leading slash and any ".." with nothing left to cancel are dropped.
    // In "/a/../../b/./c/" the first ".." cancels "a", the second is dropped and "." vanishes,
    // which leaves "b/c/". Without it, leading ".." parts stay.
    struct FlatCase { const char* path; bool relative; const char* flat; };
    const FlatCase flats[] = {
        {"/a/../../b/./c/", true, "b/c/"}, {"../x", true, "x"}, {"../x", false, "../x"},
        {"/a/./b//c", false, "/a/b/c"},    {"a/..", false, ""},  {"", false, ""},
        {"../../x", false, "../../x"},     {"C:/a/b/../c", false, "/a/c"},
    };
    for (const FlatCase& c : flats)
        EXPECT_EQ(c.flat, FlattenRelativePathAndRemoveMountpoint(c.path, c.relative)) << c.path;
}

TEST(PathNameUtility, EncodeAndDecodePath)
{
    // In the first case "%2F" becomes a slash and "%41" an "A" before encoding. Letters are then
    // lowered, a run of slashes becomes one "-", ":" and "." become "_3a" and "_2e", and the text
    // from "?" on is left out.
    struct Case { const char* path; const char* encoded; };
    const Case cases[] = {
        {"Http://Server/a%2Fb%41c.png?x=1", "http_3a-server-a-bac_2epng"},
        {"\xC3", "_c3"},
        {"a%4", "a_254"},      // "%" without two characters after it
        {"%7e", "_7e"},        // an escape of another byte
        {"A B", "a b"},
        {"%zz", "_00"},        // non-hex digits count as 0
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.encoded, EncodePath(c.path)) << c.path;
    EXPECT_EQ("\xC3", DecodePath("_c3"));
    // An escape whose digits are not hex decodes to a space here, whereas EncodePath counts such
    // digits as 0.
    EXPECT_EQ("a b", DecodePath("a_zzb"));
}

TEST(PathNameUtility, DecodePathStopsAtEndOfText)
{
    // A cut-off escape at the end is kept as it is, not read past the text.
    EXPECT_EQ("ab_", DecodePath("ab_"));
    EXPECT_EQ("ab_4", DecodePath("ab_4"));
    // The complete escape is decoded and the lone "_" after it is kept. The "A" stays upper case:
    // decoding does not lower letters.
    EXPECT_EQ("A_", DecodePath("_41_"));
}
