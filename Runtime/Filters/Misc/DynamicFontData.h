#pragma once
// The FreeType faces a dynamic font has opened, by family name and style:
// its own memory faces (which point into the font's file bytes), faces of
// installed font files, and null entries for files that failed to open (kept
// so that each file is tried once per font). Owns every face.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct FT_FaceRec_;
typedef struct FT_FaceRec_* FT_Face;

class Font;
template<class T> class PPtr;

struct FontRef
{
    std::string family;
    int style = 0; // 1 bold, 2 italic

    FontRef() {}
    FontRef(const std::string& inFamily, int inStyle) : family(inFamily), style(inStyle) {}
    bool operator<(const FontRef& other) const
    {
        if (family != other.family)
            return family < other.family;
        return style < other.style;
    }
};

// A reference by a family name the caller holds, for look-ups without copies.
struct FontRefView
{
    std::string_view family;
    int style = 0;

    FontRefView(const FontRef& ref) : family(ref.family), style(ref.style) {}
    FontRefView(std::string_view inFamily, int inStyle) : family(inFamily), style(inStyle) {}
};

// FontRef's order, for references and views alike.
struct FontRefLess
{
    typedef void is_transparent;
    template<class A, class B> bool operator()(const A& a, const B& b) const
    {
        const FontRefView x(a), y(b);
        return std::make_pair(x.family, x.style) < std::make_pair(y.family, y.style);
    }
};

class DynamicFontData
{
public:
    DynamicFontData() {}
    ~DynamicFontData() { CloseFaces(); }
    DynamicFontData(const DynamicFontData&) = delete;
    DynamicFontData& operator=(const DynamicFontData&) = delete;

    // Faces already opened under the reference (null entries included), then
    // the fallback fonts' own, then an installed file; null when none.
    FT_Face GetFaceForFontRef(const FontRefView& ref, const std::vector<PPtr<Font>>& fallbacks);
    // The reference's face when it has the character, else its regular face.
    FT_Face GetFaceForCharacterIfAvailableInFont(const FontRefView& ref, const std::vector<PPtr<Font>>& fallbacks, unsigned int character);
    // Each name in order (with " Bold" and " Italic" read as styles), then the fallback families.
    FT_Face GetFaceForCharacter(const std::vector<std::string>& names, const std::vector<PPtr<Font>>& fallbacks, unsigned int style,
                                unsigned int character);

    bool HasFontRef(const FontRefView& ref) const { return m_Faces.find(ref) != m_Faces.end(); }
    FT_Face FindFace(const FontRefView& ref) const;
    // Takes over the face (null allowed); an entry present keeps its face.
    void AddFace(const FontRef& ref, FT_Face face);
    void CloseFaces();
    size_t GetFaceCount() const { return m_Faces.size(); }

private:
    typedef std::map<FontRef, FT_Face, FontRefLess> Faces;
    Faces m_Faces;
};
