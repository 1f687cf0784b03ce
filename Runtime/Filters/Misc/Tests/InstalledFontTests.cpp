// Installed fonts: the folders searched, the recursive file listing, and the
// (family, style) map of a fixture folder, checked against fontconfig's own
// reading of the same files.

#include "Runtime/Filters/Misc/OSFonts.h"
#include "Runtime/Filters/Misc/Tests/FontTestSupport.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// A face whose style is named "Regular", needed beside the "Book" face of DejaVu Sans. It is read
// from the system, so the map test needs it installed.
const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Returns what the command prints on standard output. The exit status is not looked at, and a
// command that cannot be started gives an empty string, so callers must check for that.
std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        // fread returns 0 at the end of the output, which ends the loop. Appending by count keeps
        // short last blocks exact.
        while (size_t n = fread(buffer, 1, sizeof(buffer), pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Returns void because the ASSERT_ macros need it. A failed one leaves only this helper: the
// failure is recorded and the calling test runs on.
void Copy(const char* from, const std::string& to)
{
    std::string bytes;
    ASSERT_TRUE(ReadStringFromFile(&bytes, from));
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), int(bytes.size()), to));
}

// Sets or clears an environment variable for the scope.
class ScopedEnvironment
{
public:
    // Keeps the name as a pointer, so it must outlive the object; the tests pass literals. The old
    // value is copied, as the setenv below may invalidate what getenv returned.
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        // Tells a variable that was unset from one set to an empty string, so that the destructor
        // restores the right one.
        m_Had = old != nullptr;
        if (m_Had)
            m_Old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_Had)
            setenv(m_Name, m_Old.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::string m_Old;
    bool m_Had = false;
};

class InstalledFonts : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // A unique path for each test keeps files of one test out of the listings of another.
        folder = GetUniqueTempPath("installed-fonts");
        ASSERT_TRUE(CreateDirectory(folder));
    }
    void TearDown() override
    {
        DeleteFileOrDirectory(folder);
        FontTest::TearDown();
    }
    std::string folder;
};
} // namespace

TEST_F(InstalledFonts, FoldersAreTheSystemOnesThenTheUsersWhenThereIsAHome)
{
    {
        ScopedEnvironment home("HOME", "/home/someone");
        ScopedEnvironment data("XDG_DATA_HOME", "/data/place");
        // The data folder gets "/fonts" and the home folder "/.fonts" appended. The order is
        // checked too, since it is the order in which folders are searched.
        EXPECT_EQ((std::vector<std::string>{"/usr/share/fonts", "/usr/local/share/fonts", "/data/place/fonts", "/home/someone/.fonts"}),
                  GetFontFolders());
    }
    {
        ScopedEnvironment home("HOME", nullptr);
        ScopedEnvironment data("XDG_DATA_HOME", nullptr);
        // With neither variable set no user folder is guessed, and the system folders remain.
        EXPECT_EQ((std::vector<std::string>{"/usr/share/fonts", "/usr/local/share/fonts"}), GetFontFolders());
    }
}

TEST_F(InstalledFonts, FilesAreListedBelowSubFoldersByExtension)
{
    CreateDirectory(AppendPathName(folder, "a"));
    CreateDirectory(AppendPathName(folder, "a/deeper"));
    // The first four must be found, one of them with an upper-case extension. The others fail by
    // extension, by a leading dot, and by a tilde after an otherwise good extension.
    for (const char* name : {"a/deeper/One.TTF", "a/Two.otf", "b.ttc", "c.dfont", "notes.txt", ".hidden.ttf", "old.ttf~"})
        ASSERT_TRUE(WriteBytesToFile("x", 1, AppendPathName(folder, name)));
    std::vector<std::string> paths;
    // A folder that does not exist adds no paths and does not stop the listing.
    GetFontPaths({folder, "/no/such/folder"}, paths);
    std::vector<std::string> relative;
    // The extra 1 drops the separator after the folder.
    for (const std::string& path : paths)
        relative.push_back(path.substr(folder.size() + 1));
    // Order counts here. The paths are in byte order, so "a/Two.otf" comes before
    // "a/deeper/One.TTF" because 'T' is less than 'd'.
    EXPECT_EQ((std::vector<std::string>{"a/Two.otf", "a/deeper/One.TTF", "b.ttc", "c.dfont"}), relative);
}

TEST_F(InstalledFonts, MapOfAFixtureFolderAgreesWithFontconfig)
{
    CreateDirectory(AppendPathName(folder, "a"));
    CreateDirectory(AppendPathName(folder, "b"));
    // Two copies of a "Book" face: the first stays, as "Book" is not the canonical name.
    Copy(kDejaVuSans, AppendPathName(folder, "a/DejaVuSans.ttf"));
    Copy(kDejaVuSans, AppendPathName(folder, "b/DejaVuSansCopy.ttf"));
    // Two copies of a "Regular" face: the later replaces the earlier.
    Copy(kLiberationSans, AppendPathName(folder, "a/LiberationSans.ttf"));
    Copy(kLiberationSans, AppendPathName(folder, "b/LiberationSansCopy.ttf"));
    Copy(kDejaVuSansBold, AppendPathName(folder, "b/DejaVuSans-Bold.ttf"));
    // A font by extension only. It must add no entry and must not stop the other files from being
    // read.
    ASSERT_TRUE(WriteBytesToFile("not a font", 10, AppendPathName(folder, "b/Broken.ttf")));

    OSFontMap map;
    ReadFontFiles({folder}, map);
    // Six files give three keys, as each pair of copies shares a family and style. The count is
    // asserted before the look-ups below because operator[] would add an entry for a missing key.
    ASSERT_EQ(3u, map.size());
    EXPECT_EQ(AppendPathName(folder, "a/DejaVuSans.ttf"), map[FontRef("DejaVu Sans", 0)].path);
    EXPECT_EQ(AppendPathName(folder, "b/DejaVuSans-Bold.ttf"), map[FontRef("DejaVu Sans", kStyleFlagBold)].path);
    EXPECT_EQ(AppendPathName(folder, "b/LiberationSansCopy.ttf"), map[FontRef("Liberation Sans", 0)].path);

    for (const OSFontMap::value_type& entry : map)
    {
        // Asks fontconfig for five fields joined by '|', which the split below takes apart again
        // in this order.
        const std::string scanned =
            RunCommand("fc-scan --format '%{family}|%{style}|%{index}|%{weight}|%{slant}' '" + entry.second.path + "' 2>/dev/null");
        ASSERT_FALSE(scanned.empty()) << "fc-scan did not read " << entry.second.path;
        std::vector<std::string> fields;
        Split(scanned, '|', fields);
        ASSERT_EQ(5u, fields.size()) << scanned;
        // fontconfig may list several family names for one face, so the map's name only has to be
        // among them.
        EXPECT_NE(std::string::npos, fields[0].find(entry.first.family)) << scanned;
        EXPECT_EQ(std::to_string(entry.second.faceIndex), fields[2]);
        const bool bold = std::atoi(fields[3].c_str()) >= 200; // fontconfig's bold weight
        EXPECT_EQ(bold, (entry.first.style & kStyleFlagBold) != 0) << scanned;
        // A slant of 0 is upright; italic and oblique both have other values.
        EXPECT_EQ(fields[4] != "0", (entry.first.style & kStyleFlagItalic) != 0) << scanned;
    }
    // Confirms what the first pair of copies rests on, that this face really calls itself "Book".
    EXPECT_NE(std::string::npos, RunCommand("fc-scan --format '%{style}' '" + map[FontRef("DejaVu Sans", 0)].path + "'").find("Book"));
}
