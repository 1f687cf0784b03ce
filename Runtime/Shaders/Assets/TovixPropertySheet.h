#pragma once
// A material's saved property values: texture placements, floats and colours
// by property name, independent of any shader (values the current shader
// does not declare are kept for the next one). Colours stay as the user gave
// them; they are linearised only when applied to a runtime sheet. Stored
// sorted by name text, so the bytes do not depend on the order in which
// names were interned.

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Tessaline
{
class PropertySheet;
}
namespace Tovix
{
class Texture;
}

struct FastPropertyNameLess
{
    bool operator()(const Tessaline::FastPropertyName& a, const Tessaline::FastPropertyName& b) const { return a.index < b.index; }
};

class TovixPropertySheet
{
public:
    struct TovixTexEnv
    {
        Vector2f m_Scale{1.0f, 1.0f};
        Vector2f m_Offset{0.0f, 0.0f};
        PPtr<Tovix::Texture> m_Texture;

        static const char* GetTypeString() { return "TovixTexEnv"; }
        template<class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    typedef std::map<Tessaline::FastPropertyName, TovixTexEnv, FastPropertyNameLess> TexEnvMap;
    typedef std::map<Tessaline::FastPropertyName, float, FastPropertyNameLess> FloatMap;
    typedef std::map<Tessaline::FastPropertyName, ColorRGBAf, FastPropertyNameLess> ColorMap;

    static const char* GetTypeString() { return "TovixPropertySheet"; }
    enum { kTransferVersion = 2 };
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Saved values for the properties the runtime sheet has; others untouched.
    void AssignDefinedPropertiesTo(Tessaline::PropertySheet& target) const;
    // Adds a shader's defaults for names not saved yet; true when any was added.
    bool AddNewTessalineProps(const Tessaline::PropertySheet& source);
    // Adds the other's entries for names not saved here.
    void AddNewSerializedProps(const TovixPropertySheet& other);
    void Clear();

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};

// Each map's entries sorted by name text.
std::vector<std::pair<Tessaline::FastPropertyName, TovixPropertySheet::TovixTexEnv>> TovixPropertySheet_MakeSortedTexs(const TovixPropertySheet::TexEnvMap& map);
std::vector<std::pair<Tessaline::FastPropertyName, float>> TovixPropertySheet_MakeSortedFloats(const TovixPropertySheet::FloatMap& map);
std::vector<std::pair<Tessaline::FastPropertyName, ColorRGBAf>> TovixPropertySheet_MakeSortedColors(const TovixPropertySheet::ColorMap& map);

// ---- Stored form ------------------------------------------------------------

namespace material_detail
{
// A property name in its stored form: the text as "name".
struct StoredPropertyName
{
    std::string name;
    static const char* GetTypeString() { return "FastPropertyName"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(name, "name"); }
};

// A colour that marks its node as a plain vector struct.
struct StoredColor
{
    ColorRGBAf color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

template<class TransferFunction>
void MarkLastChildPlainVector(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsTypeTreeTransfer())
        transfer.GetActiveNode()->m_Children.back().m_MetaFlag |= kTransferAsPlainVectorMask;
}

template<class TransferFunction>
void StoredColor::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsTypeTreeTransfer())
        transfer.GetActiveNode()->m_MetaFlag |= kTransferAsPlainVectorMask;
    color.Transfer(transfer);
}

// Stored entries in order; reading keeps the first of a repeated name.
template<class Value>
using StoredEntries = std::vector<std::pair<StoredPropertyName, Value>>;

template<class Map, class Value, class Convert>
StoredEntries<Value> ToStored(const Map& map, Convert convert)
{
    StoredEntries<Value> out;
    for (const auto& entry : map)
        out.push_back(std::make_pair(StoredPropertyName{entry.first.GetName()}, convert(entry.second)));
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first.name < b.first.name; });
    return out;
}

template<class Map, class Value, class Convert>
void FromStored(Map& map, const StoredEntries<Value>& entries, Convert convert)
{
    map.clear();
    for (const auto& entry : entries)
    {
        Tessaline::FastPropertyName name;
        name.Init(entry.first.name.c_str());
        map.insert(std::make_pair(name, convert(entry.second)));
    }
}

// Written as a "map" so that the type tree names the stored kind.
template<class Value>
struct StoredMap
{
    StoredEntries<Value> entries;
};
} // namespace material_detail

template<class Value>
struct SerializeTraits<material_detail::StoredMap<Value>>
{
    static const char* GetTypeString(const void* = nullptr) { return "map"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<Value>::kMightContainPPtr;
    template<class TransferFunction>
    static void Transfer(material_detail::StoredMap<Value>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.entries);
    }
};

template<class TransferFunction>
void TovixPropertySheet::TovixTexEnv::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    material_detail::MarkLastChildPlainVector(transfer);
    transfer.Transfer(m_Offset, "m_Offset");
    material_detail::MarkLastChildPlainVector(transfer);
}

template<class TransferFunction>
void TovixPropertySheet::Transfer(TransferFunction& transfer)
{
    using namespace material_detail;
    transfer.SetVersion(kTransferVersion);
    StoredMap<TovixTexEnv> texEnvs;
    StoredMap<float> floats;
    StoredMap<StoredColor> colors;
    if constexpr (!TransferFunction::IsReading())
    {
        texEnvs.entries = ToStored<TexEnvMap, TovixTexEnv>(m_TexEnvs, [](const TovixTexEnv& t) { return t; });
        floats.entries = ToStored<FloatMap, float>(m_Floats, [](float f) { return f; });
        colors.entries = ToStored<ColorMap, StoredColor>(m_Colors, [](const ColorRGBAf& c) { return StoredColor{c}; });
    }
    transfer.Transfer(texEnvs, "m_TexEnvs");
    transfer.Transfer(floats, "m_Floats");
    transfer.Transfer(colors, "m_Colors");
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
    {
        FromStored(m_TexEnvs, texEnvs.entries, [](const TovixTexEnv& t) { return t; });
        FromStored(m_Floats, floats.entries, [](float f) { return f; });
        FromStored(m_Colors, colors.entries, [](const StoredColor& c) { return c.color; });
    }
}
