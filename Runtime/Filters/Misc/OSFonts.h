#pragma once
// Font files installed on the machine: the folders searched (recursively, as
// Debian keeps fonts in sub-folders), the map from (family, style) to a face
// of a file, built once at the first search that needs it, and the fallback
// families tried after a font's own names.

#include "Runtime/Filters/Misc/DynamicFontData.h"

#include <map>
#include <string>
#include <vector>

struct OSFont
{
    std::string path;
    int faceIndex = 0;
};
typedef std::map<FontRef, OSFont> OSFontMap;

// "/usr/share/fonts", "/usr/local/share/fonts", "$XDG_DATA_HOME/fonts" (or
// "~/.local/share/fonts") and "~/.fonts"; folders needing HOME are left out
// when it is not set.
std::vector<std::string> GetFontFolders();
// Every ".ttf", ".ttc", ".otf" and ".dfont" file below the folders, each
// folder's entries sorted.
void GetFontPaths(const std::vector<std::string>& folders, std::vector<std::string>& paths);
// The scalable faces of those files. For a key met twice, the first face stays
// unless the later face's style name is the style's canonical name
// ("Regular", "Bold", "Italic", "Bold Italic").
void ReadFontFiles(const std::vector<std::string>& folders, OSFontMap& map);
// Opens the face to read its names and flags; false when it does not open or
// has no family name. faceCount is set whenever the face opens.
bool GetFontMetadata(const std::string& path, std::string& family, std::string& styleName, int& styleFlags, long& faceFlags,
                     int faceIndex, int& faceCount);

// The process-wide map of the installed fonts (built on first use); null
// when the reference names no installed face.
const OSFont* FindOSFont(const FontRef& ref);
void CleanupOSFonts();

// The families tried after a font's names and fallback fonts.
const std::vector<std::string>& GetFallbacks();
