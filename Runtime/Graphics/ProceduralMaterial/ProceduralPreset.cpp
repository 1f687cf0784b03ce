// Preset text: a material's input values written as text, and such text
// applied to the inputs.

#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralPreset.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Components a preset value of this kind has; 0 for kinds written empty.
int PresetComponentCount(int internalType)
{
    // The kind decides the count: 0 to 3 have one to four float components, 4 has a single
    // integer, and 8 to 10 have two to four integers, so kind 9 gives 9 - 6 = 3.
    if (internalType >= 0 && internalType <= 3)
        return internalType + 1;
    if (internalType == 4)
        return 1;
    if (internalType >= 8 && internalType <= 10)
        return internalType - 6;
    return 0;
}

bool IsFloatKind(int internalType)
{
    return internalType >= 0 && internalType <= 3;
}
} // namespace

std::string ProceduralPreset_getLine(size_t& position, const std::string& text)
{
    // At or past the end the position is pinned to the text's size, so a caller's loop on position
    // is sure to stop.
    if (position >= text.size())
    {
        position = text.size();
        return std::string();
    }
    const size_t end = text.find('\n', position);
    std::string line = text.substr(position, end == std::string::npos ? std::string::npos : end - position);
    position = end == std::string::npos ? text.size() : end + 1;
    return line;
}

size_t ProceduralPreset_parseValues(std::vector<std::string>& values, const std::string& key, const std::string& line)
{
    values.clear();
    const size_t found = line.find(key);
    if (found == std::string::npos)
        return 0;
    const std::string rest = line.substr(found + key.size());
    // The key must be followed directly by an equals sign and an opening quote, with at least one
    // character after them.
    if (rest.size() <= 2 || rest[0] != '=' || rest[1] != '"')
        return 0;
    std::string token;
    // Reads up to the closing quote, or to the end of the line if there is none. The value 0.5,,2,
    // gives three tokens, the second one empty.
    for (size_t i = 2; i < rest.size() && rest[i] != '"'; ++i)
    {
        if (rest[i] == ',')
        {
            values.push_back(token);
            token.clear();
        }
        else
            token += rest[i];
    }
    if (!token.empty())
        values.push_back(token);
    return values.size();
}

// Writes one line per input in the form SetPreset reads. Kinds without components get an empty
// value, which SetPreset then skips.
std::string ProceduralMaterial::GetPreset() const
{
    std::string text = "<sbspresets formatversion=\"1.0\" count=\"1\">\n";
    text += " <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n";
    // Large enough for any float written with %f: the greatest has 39 digits before the point,
    // which makes 48 characters with sign, point, six decimals and terminator.
    char number[64];
    for (const SubstanceInput& input : m_Inputs)
    {
        text += " <presetinput identifier=\"";
        text += input.name;
        std::snprintf(number, sizeof number, "%d", int(input.internalIdentifier));
        text += "\" uid=\"";
        text += number;
        std::snprintf(number, sizeof number, "%d", input.internalType);
        text += "\" type=\"";
        text += number;
        text += "\" value=\"";
        const int count = PresetComponentCount(input.internalType);
        for (int c = 0; c < count; ++c)
        {
            if (c != 0)
                text += ",";
            if (IsFloatKind(input.internalType))
                std::snprintf(number, sizeof number, "%f", double(input.value.scalar[c]));
            else
                std::snprintf(number, sizeof number, "%d", TruncateSubstanceValue(input.value.scalar[c]));
            text += number;
        }
        text += "\"/>\n";
    }
    text += " </sbspreset>\n";
    text += "</sbspresets>\n";
    return text;
}

// Only a wrong first line makes this fail. After that each line stands alone: one that does not
// fit is skipped, and the result is true even if nothing was applied.
bool ProceduralMaterial::SetPreset(const std::string& text)
{
    size_t position = 0;
    if (ProceduralPreset_getLine(position, text).find("formatversion=\"1.0\"") == std::string::npos)
        return false;
    std::string line;
    std::vector<std::string> values;
    // The line tested is the one read in the previous pass, so reading stops after the first
    // preset's closing tag and any later preset is ignored.
    while (position < text.size() && line.find("/sbspreset") == std::string::npos)
    {
        line = ProceduralPreset_getLine(position, text);
        if (line.find("presetinput") == std::string::npos)
            continue;
        if (ProceduralPreset_parseValues(values, "identifier", line) != 1)
            continue;
        // Copied because the later parses clear and refill the same vector.
        const std::string name = values[0];
        const SubstanceInput* input = FindSubstanceInput(name);
        // The normal format and output size are kept as the material has them, whatever the preset
        // says.
        if (input == nullptr || name == "$normalformat" || name == "$outputsize")
            continue;
        if (ProceduralPreset_parseValues(values, "type", line) != 1)
            continue;
        const int type = std::atoi(values[0].c_str());
        // The kind in the text must equal the input's own, since it fixes how many values follow;
        // kind 5 is never applied.
        if (type != input->internalType || type == 5)
            continue;
        const int count = PresetComponentCount(type);
        // The number of values must match exactly: kind 2 needs three, and two or four skip the
        // line.
        if (count == 0 || ProceduralPreset_parseValues(values, "value", line) != size_t(count))
            continue;
        float components[4] = {0, 0, 0, 0};
        // Text that is not a number becomes 0 through atof.
        for (int c = 0; c < count; ++c)
            components[c] = float(std::atof(values[size_t(c)].c_str()));
        SetSubstanceVector(name, Vector4f(components[0], components[1], components[2], components[3]));
    }
    // One rebuild after all values have been handed over, rather than one for each.
    RebuildTextures();
    return true;
}
