/*
 * Moves property values between a material's saved maps and a runtime sheet. Defaults flow in
 * through AddNewTessalineProps and AddNewSerializedProps, which add names not yet saved and leave
 * saved values alone. Values flow out through AssignDefinedPropertiesTo, which follows the
 * target's own properties and passes over saved names the target lacks. The saved maps are ordered
 * by name index, so separate helpers give copies ordered by name text.
 */
#include "Runtime/Shaders/Assets/TovixPropertySheet.h"

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstring>
#include <set>

using Tessaline::FastPropertyName;

namespace
{
// Wraps an index that is already interned, without a text lookup, so the id must come from an
// existing name, such as a sheet's key.
FastPropertyName NameOf(int id)
{
    FastPropertyName name;
    name.index = id;
    return name;
}

template<class Value>
std::vector<std::pair<FastPropertyName, Value>> SortedByName(const std::map<FastPropertyName, Value, FastPropertyNameLess>& map)
{
    std::vector<std::pair<FastPropertyName, Value>> out(map.begin(), map.end());
    // The map runs in index order, which depends on when each name was interned; comparing the
    // texts gives an order that does not.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return std::strcmp(a.first.GetName(), b.first.GetName()) < 0; });
    return out;
}
} // namespace

std::vector<std::pair<FastPropertyName, TovixPropertySheet::TovixTexEnv>> TovixPropertySheet_MakeSortedTexs(const TovixPropertySheet::TexEnvMap& map)
{
    return SortedByName(map);
}

std::vector<std::pair<FastPropertyName, float>> TovixPropertySheet_MakeSortedFloats(const TovixPropertySheet::FloatMap& map)
{
    return SortedByName(map);
}

std::vector<std::pair<FastPropertyName, ColorRGBAf>> TovixPropertySheet_MakeSortedColors(const TovixPropertySheet::ColorMap& map)
{
    return SortedByName(map);
}

void TovixPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

void TovixPropertySheet::AssignDefinedPropertiesTo(Tessaline::PropertySheet& target) const
{
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    const Tessaline::PropertySheet::Floats& floats = target.GetFloatsMap();
    for (size_t i = 0; i < floats.size(); ++i)
    {
        const auto saved = m_Floats.find(NameOf(floats.KeyAt(i)));
        if (saved != m_Floats.end())
            target.SetFloat(saved->first, saved->second);
    }
    const Tessaline::PropertySheet::Vectors& vectors = target.GetVectorsMap();
    for (size_t i = 0; i < vectors.size(); ++i)
    {
        const auto saved = m_Colors.find(NameOf(vectors.KeyAt(i)));
        if (saved == m_Colors.end())
            continue;
        // A copy is converted, so the saved colour stays as the user gave it and applying it twice
        // does not convert it twice. Alpha is left as it is, and so are vectors the target does
        // not tag as colours.
        ColorRGBAf c = saved->second;
        if (linear && target.GetColorTag(saved->first))
        {
            c.r = GammaToLinearSpace(c.r);
            c.g = GammaToLinearSpace(c.g);
            c.b = GammaToLinearSpace(c.b);
        }
        target.SetVector(saved->first, c.r, c.g, c.b, c.a);
    }
    // Collected first: binding a texture may add derived vectors to the sheet.
    std::vector<int> texNames;
    const Tessaline::PropertySheet::TexEnvs& texEnvs = target.GetTexEnvsMap();
    for (size_t i = 0; i < texEnvs.size(); ++i)
        texNames.push_back(texEnvs.KeyAt(i));
    for (int id : texNames)
    {
        const auto saved = m_TexEnvs.find(NameOf(id));
        if (saved == m_TexEnvs.end())
            continue;
        Tovix::Texture* texture = saved->second.m_Texture;
        target.SetTextureWithPlacement(saved->first, texture, saved->second.m_Scale, saved->second.m_Offset);
    }
}

bool TovixPropertySheet::AddNewTessalineProps(const Tessaline::PropertySheet& source)
{
    bool added = false;
    const Tessaline::PropertySheet::Floats& floats = source.GetFloatsMap();
    for (size_t i = 0; i < floats.size(); ++i)
        added |= m_Floats.insert(std::make_pair(NameOf(floats.KeyAt(i)), floats.ValueAt(i))).second;

    // The "_ST" and "_TexelSize" vectors belong to their texture properties.
    std::set<const Vector4f*> owned;
    const Tessaline::PropertySheet::TexEnvs& texEnvs = source.GetTexEnvsMap();
    for (size_t i = 0; i < texEnvs.size(); ++i)
    {
        // These vectors are recognised by address, not by name. A texelSize that points outside
        // the sheet, as at a device's built-in value, simply matches nothing in the loop below.
        owned.insert(texEnvs.ValueAt(i).scaleOffset);
        owned.insert(texEnvs.ValueAt(i).texelSize);
    }
    const Tessaline::PropertySheet::Vectors& vectors = source.GetVectorsMap();
    for (size_t i = 0; i < vectors.size(); ++i)
    {
        if (owned.count(&vectors.ValueAt(i)) != 0)
            continue;
        const Vector4f& v = vectors.ValueAt(i);
        added |= m_Colors.insert(std::make_pair(NameOf(vectors.KeyAt(i)), ColorRGBAf(v.x, v.y, v.z, v.w))).second;
    }
    for (size_t i = 0; i < texEnvs.size(); ++i)
    {
        const FastPropertyName name = NameOf(texEnvs.KeyAt(i));
        if (m_TexEnvs.count(name) != 0)
            continue;
        TovixTexEnv entry;
        // Without a texture environment the entry keeps scale 1 and offset 0. Otherwise the scale
        // is read from the matrix diagonal and the offset from its last column: 2 and 3 at (0,0)
        // and (1,1) give a scale of (2, 3). The texture reference stays empty in both cases, so
        // the shader's default texture is not saved.
        if (const Tessaline::TexEnv* texEnv = texEnvs.ValueAt(i).texEnv)
        {
            const Matrix4x4f& m = texEnv->GetMatrix();
            entry.m_Scale = Vector2f(m.Get(0, 0), m.Get(1, 1));
            entry.m_Offset = Vector2f(m.Get(0, 3), m.Get(1, 3));
        }
        m_TexEnvs.insert(std::make_pair(name, entry));
        added = true;
    }
    return added;
}

void TovixPropertySheet::AddNewSerializedProps(const TovixPropertySheet& other)
{
    // map::insert skips names already present: with 0.5 saved here and 0.8 in the other sheet, 0.5
    // stays.
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
}
