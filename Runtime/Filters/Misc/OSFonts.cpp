/*
 * Finds the font files installed on the machine and tells which file and face hold a family in a
 * given style. The first FindOSFont lists the files below the font folders, opens each face
 * through FreeType to read its names and flags, and fills a process-wide map; later searches only
 * read that map. CleanupOSFonts deletes it, which ends the life of the pointers FindOSFont has
 * returned, and the next search scans the folders again.
 */
#include "Runtime/Filters/Misc/OSFonts.h"

#include "Runtime/File/File.h"
#include "Runtime/Filters/Misc/FontFreeType.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/UserFolders.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <set>

namespace
{
OSFontMap* gOSFontMap = nullptr;

// Folder links may loop: the descent stops this deep.
const int kMaxFolderDepth = 16;

bool IsFontFileExtension(const std::string& path)
{
    std::string extension = GetPathNameExtension(path);
    // Only ASCII letters are lowered, whatever the locale, so "A.TTF" counts as a font file.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont";
}

void ListFontFiles(const std::string& folder, int depth, std::vector<std::string>& paths)
{
    // The set sorts the entries, which gives the files a fixed order; ReadFontFiles depends on it,
    // as the first face met usually keeps its key.
    std::set<std::string> entries;
    if (depth > kMaxFolderDepth || !GetFolderContentsAtPath(folder, entries))
        return;
    for (const std::string& entry : entries)
    {
        // Folders are tested first, so one named "x.ttf" is searched and not listed as a font.
        if (IsDirectoryCreated(entry))
            ListFontFiles(entry, depth + 1, paths);
        else if (IsFontFileExtension(entry))
            paths.push_back(entry);
    }
}

int StyleFromFlags(long styleFlags)
{
    // Bit 1 is bold and bit 2 italic, so both give 3, the index of "Bold Italic" in the names
    // below.
    return ((styleFlags & FT_STYLE_FLAG_BOLD) ? 1 : 0) | ((styleFlags & FT_STYLE_FLAG_ITALIC) ? 2 : 0);
}

bool IsCanonicalStyleName(int style, const std::string& name)
{
    static const char* const kNames[4] = {"Regular", "Bold", "Italic", "Bold Italic"};
    return style >= 0 && style <= 3 && name == kNames[style];
}
} // namespace

std::vector<std::string> GetFontFolders()
{
    // The order counts: for a key met twice, the face from the earlier folder usually stays.
    std::vector<std::string> folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
    const std::string data = GetUserDataFolder();
    if (!data.empty())
        folders.push_back(AppendPathName(data, "fonts"));
    const std::string home = GetHomeFolder();
    if (!home.empty())
        folders.push_back(AppendPathName(home, ".fonts"));
    return folders;
}

void GetFontPaths(const std::vector<std::string>& folders, std::vector<std::string>& paths)
{
    paths.clear();
    for (const std::string& folder : folders)
        ListFontFiles(folder, 0, paths);
}

bool GetFontMetadata(const std::string& path, std::string& family, std::string& styleName, int& styleFlags, long& faceFlags,
                     int faceIndex, int& faceCount)
{
    FT_Library library = GetFontFreeTypeLibrary();
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path.c_str(), faceIndex, &face) != 0)
        return false;
    faceCount = int(face->num_faces);
    const bool named = face->family_name != nullptr;
    if (named)
    {
        // The names belong to the face, so they are copied before FT_Done_Face releases it.
        family = face->family_name;
        styleName = face->style_name != nullptr ? face->style_name : "";
        styleFlags = int(face->style_flags);
        faceFlags = face->face_flags;
    }
    FT_Done_Face(face);
    return named;
}

void ReadFontFiles(const std::vector<std::string>& folders, OSFontMap& map)
{
    map.clear();
    std::vector<std::string> paths;
    GetFontPaths(folders, paths);
    for (const std::string& path : paths)
    {
        // One is enough to try index 0; that call then stores the real count, so a collection of
        // four faces runs j from 0 to 3. A file that does not open leaves it at 1 and ends after
        // one try.
        int faceCount = 1;
        for (int j = 0; j < faceCount; ++j)
        {
            std::string family, styleName;
            int styleFlags = 0;
            long faceFlags = 0;
            if (!GetFontMetadata(path, family, styleName, styleFlags, faceFlags, j, faceCount) || !(faceFlags & FT_FACE_FLAG_SCALABLE))
                continue;
            const FontRef key(family, StyleFromFlags(styleFlags));
            OSFont value;
            value.path = path;
            value.faceIndex = j;
            OSFontMap::iterator found = map.find(key);
            if (found == map.end())
                map.insert(std::make_pair(key, value));
            else if ((found->second.path != path || found->second.faceIndex != j) && IsCanonicalStyleName(key.style, styleName))
                found->second = value;
        }
    }
}

const OSFont* FindOSFont(const FontRef& ref)
{
    if (gOSFontMap == nullptr)
    {
        gOSFontMap = new OSFontMap();
        ReadFontFiles(GetFontFolders(), *gOSFontMap);
    }
    OSFontMap::const_iterator found = gOSFontMap->find(ref);
    if (found == gOSFontMap->end() || found->second.path.empty())
        return nullptr;
    // Points into the map, which nothing changes after it is built, so it holds until
    // CleanupOSFonts.
    return &found->second;
}

void CleanupOSFonts()
{
    delete gOSFontMap;
    // Null is what makes the next FindOSFont build the map again.
    gOSFontMap = nullptr;
}

const std::vector<std::string>& GetFallbacks()
{
    // The last two are what Debian installs in the place of the first.
    static const std::vector<std::string> kFallbacks = {"Arial",     "Arial Unicode MS", "Microsoft Sans Serif",
                                                        "Microsoft YaHei", "Gulim", "MS Gothic", "LastResort",
                                                        "DejaVu Sans", "Liberation Sans"};
    return kFallbacks;
}
