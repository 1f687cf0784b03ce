/*
 * Walks a parsed shader from its properties down to the sub-programs of its passes and appends one
 * text line for each record to a single string. DumpParseTree drives the walk, handing pass state
 * to DumpState and sub-programs to DumpSubProgram; the small helpers format single values. Enum
 * values are printed as plain numbers and state fields under their member names. Renaming a state
 * field, reordering an enum or changing the print order therefore changes the expected files too.
 */
#include "External/tessaline/Library/Tests/Parser/ParseTreeDump.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/ParserShader.h"
#include "External/tessaline/Library/PreParseShader.h"
#include "External/tessaline/Library/ShaderTags.h"

#include <cstdio>

namespace Tessaline
{
namespace
{
std::string Pad(int indent)
{
    return std::string(size_t(indent) * 2, ' ');
}

// %g keeps six significant digits and drops trailing zeros: 2.5 gives "2.5" and 1 gives "1".
// Values that differ only beyond the sixth digit look the same in a dump.
std::string Number(float value)
{
    char text[32];
    snprintf(text, sizeof(text), "%g", value);
    return text;
}

std::string Hex(uint32_t value)
{
    char text[16];
    snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

// An id of -1 means that no property is referenced. Any other id is put straight into a
// FastPropertyName without Init, so looking up its text does not intern a name.
std::string PropertyName(int id)
{
    if (id == -1)
        return "-";
    FastPropertyName name;
    name.index = id;
    return std::string("[") + name.GetName() + "]";
}

// A state value is either a constant or a reference to a property. When nameId is set it wins, and
// v.value is not shown.
std::string Value(const FloatVal& v)
{
    return v.nameId != -1 ? PropertyName(v.nameId) : Number(v.value);
}

// One property can supply the whole vector; otherwise each component is a constant or a reference
// of its own, as in "(1, [_G], 0, 1)".
std::string Vector(const ParserVectorValue& v)
{
    if (v.vectorNameId != -1)
        return PropertyName(v.vectorNameId);
    return "(" + Value(v.x) + ", " + Value(v.y) + ", " + Value(v.z) + ", " + Value(v.w) + ")";
}

// Keys and values are both tag ids, turned back into text here. The size test is false only while
// the text is just "{", so the first entry gets no space before it: "{Queue=Transparent
// RenderType=Opaque}".
std::string Tags(const ParserTagMap& tags)
{
    std::string text = "{";
    for (const auto& tag : tags)
        text += (text.size() > 1 ? " " : "") + GetShaderTagName(tag.first) + "=" + GetShaderTagName(tag.second);
    return text + "}";
}

// Each binding reads source->target. Binding source 0 to target 1 and source 2 to target 16 gives
// " 0->1 2->16 (targets 0x00010002 sources 0x00000005)". The leading space lets callers append the
// result directly to a word.
std::string Channels(const ParserBindChannels& channels)
{
    std::string text;
    for (int target = 0; target < kVertexCompCount; ++target)
        if (channels.targetMask & (1u << target))
            text += " " + std::to_string(channels.channelOf[target]) + "->" + std::to_string(target);
    // The formatted masks take 40 characters and the terminator, so 48 bytes are enough; longer
    // wording needs a larger buffer.
    char masks[48];
    snprintf(masks, sizeof(masks), " (targets %s sources %s)", Hex(channels.targetMask).c_str(),
             Hex(channels.sourceMask).c_str());
    return text + masks;
}

void Line(std::string& out, int indent, const std::string& text)
{
    out += Pad(indent) + text + "\n";
}

void DumpState(std::string& out, int indent, const ParserShaderState& state)
{
    // The comparison base is built anew for each pass, so changing a default in
    // CreateDefaultShaderState changes which lines appear.
    ParserShaderState defaults;
    CreateDefaultShaderState(defaults);
// #field turns the member name into the printed label. The macros use the local names state,
// defaults, out and indent, and carry their own semicolon, which is why the uses below are chained
// without one. FloatVal is compared through == alone.
#define DUMP_FLOAT(field)                                        \
    if (!(state.field == defaults.field))                        \
        Line(out, indent, #field " " + Value(state.field));
#define DUMP_VECTOR(field)                                       \
    if (!(state.field == defaults.field))                        \
        Line(out, indent, #field " " + Vector(state.field));
// The cast to int lets one macro serve enum and other integral fields.
#define DUMP_INT(field)                                          \
    if (state.field != defaults.field)                           \
        Line(out, indent, #field " " + std::to_string(int(state.field)));
    if (!state.name.empty())
        Line(out, indent, "name \"" + state.name + "\"");
    // The order here is the order of lines in the dump. A field missing from this list would never
    // show up as a difference, so a new state field needs an entry.
    DUMP_FLOAT(zTest) DUMP_FLOAT(zWrite) DUMP_FLOAT(alphaTestFunc) DUMP_FLOAT(alphaTestRef) DUMP_FLOAT(shininess)
    DUMP_FLOAT(cull) DUMP_FLOAT(offsetFactor) DUMP_FLOAT(offsetUnits) DUMP_INT(lighting) DUMP_FLOAT(alphaToMask)
    DUMP_FLOAT(srcBlend) DUMP_FLOAT(dstBlend) DUMP_FLOAT(srcBlendAlpha) DUMP_FLOAT(dstBlendAlpha) DUMP_FLOAT(blendOp)
    DUMP_FLOAT(blendOpAlpha) DUMP_FLOAT(colorMask) DUMP_VECTOR(color) DUMP_VECTOR(diffuse) DUMP_VECTOR(ambient)
    DUMP_VECTOR(specular) DUMP_VECTOR(emission) DUMP_INT(separateSpecular) DUMP_FLOAT(stencilPass)
    DUMP_FLOAT(stencilFail) DUMP_FLOAT(stencilZFail) DUMP_FLOAT(stencilComp) DUMP_FLOAT(stencilPassFront)
    DUMP_FLOAT(stencilFailFront) DUMP_FLOAT(stencilZFailFront) DUMP_FLOAT(stencilCompFront)
    DUMP_FLOAT(stencilPassBack) DUMP_FLOAT(stencilFailBack) DUMP_FLOAT(stencilZFailBack) DUMP_FLOAT(stencilCompBack)
    DUMP_FLOAT(stencilReadMask) DUMP_FLOAT(stencilWriteMask) DUMP_FLOAT(stencilRef) DUMP_FLOAT(fogStart)
    DUMP_FLOAT(fogEnd) DUMP_FLOAT(fogDensity) DUMP_VECTOR(fogColor) DUMP_INT(fogMode) DUMP_INT(gpuProgramId)
    DUMP_INT(colorMaterial) DUMP_INT(lod)
#undef DUMP_FLOAT
#undef DUMP_VECTOR
#undef DUMP_INT
    if (!state.channels.IsEmpty() || state.channels.sourceMask != 0)
        Line(out, indent, "channels" + Channels(state.channels));
    if (!state.tags.empty())
        Line(out, indent, "tags " + Tags(state.tags));
}
}

std::string DumpSubProgram(const ParserSubProgram& sub, int indent)
{
    std::string out;
    // Joins both 32-bit halves into one 64-bit number by cutting the "0x" off the low half: high 1
    // and low 2 give 0x0000000100000002.
    Line(out, indent, "subprogram keywords " + Hex(sub.keywords.GetHighWord()) + Hex(sub.keywords.GetLowWord()).substr(2));
    Line(out, indent + 1, "source \"" + sub.source + "\"");
    if (sub.channels.targetMask != 0 || sub.channels.sourceMask != 0)
        Line(out, indent + 1, "channels" + Channels(sub.channels));
    // The indent is a parameter because the same kinds of list occur directly in the sub-program
    // and, one level deeper, inside its constant buffers.
    auto vectors = [&](const std::vector<ParserSubProgram::VectorParameter>& list, int at) {
        for (const auto& p : list)
            Line(out, at, "vector " + p.name + " type " + std::to_string(p.type) + " index " +
                              std::to_string(p.index) + " dim " + std::to_string(p.dim));
    };
    auto matrices = [&](const std::vector<ParserSubProgram::MatrixParameter>& list, int at) {
        for (const auto& p : list)
            Line(out, at, "matrix " + p.name + " type " + std::to_string(p.type) + " index " +
                              std::to_string(p.index) + " rows " + std::to_string(p.rows));
    };
    vectors(sub.vectorParams, indent + 1);
    matrices(sub.matrixParams, indent + 1);
    for (const auto& p : sub.textureParams)
        Line(out, indent + 1, "texture " + p.name + " index " + std::to_string(p.index) + " sampler " +
                                  std::to_string(p.samplerIndex) + " dim " + std::to_string(p.dim));
    for (const auto& p : sub.bufferParams)
        Line(out, indent + 1, "buffer " + p.name + " index " + std::to_string(p.index));
    for (const auto& cb : sub.constantBuffers)
    {
        Line(out, indent + 1, "constbuffer " + cb.name + " size " + std::to_string(cb.size));
        vectors(cb.vectorParams, indent + 2);
        matrices(cb.matrixParams, indent + 2);
    }
    for (const auto& p : sub.constantBufferBindings)
        Line(out, indent + 1, "bindcb " + p.name + " index " + std::to_string(p.index));
    return out;
}

std::string DumpParseTree(const ParserShader& shader)
{
    // Indexed by p.type, so the order must follow the values of that enum, and a new property type
    // needs an entry here.
    static const char* const kPropertyTypes[] = {"Color", "Vector", "Float", "Range", "Texture"};
    std::string out;
    Line(out, 0, "shader \"" + shader.name + "\"");
    for (const ParserProperty& p : shader.properties)
    {
        std::string text = "property " + p.name + " \"" + p.description + "\" " + kPropertyTypes[p.type];
        // For a range the numbers are the default and then the two bounds, so Range(0.5, 8) = 3
        // begins "(3, 0.5, 8".
        text += " flags " + std::to_string(p.flags) + " default (" + Number(p.defaultValue[0]) + ", " +
                Number(p.defaultValue[1]) + ", " + Number(p.defaultValue[2]) + ", " + Number(p.defaultValue[3]) + ")";
        for (const auto& attribute : p.attributes)
            text += " [" + attribute + "]";
        if (p.type == ParserProperty::kTexture)
            text += " texture \"" + p.texture.defaultTexture + "\" dim " + std::to_string(p.texture.dimension) +
                    " texgen " + std::to_string(p.texture.texGen) + " matrix \"" + p.texture.matrixName + "\"";
        Line(out, 1, text);
    }
    for (const auto& sub : shader.subShaders)
    {
        Line(out, 1, "subshader lod " + std::to_string(sub->lod) + " tags " + Tags(sub->tags));
        for (const auto& base : sub->passes)
        {
            // The type field tells which derived class the entry is, and the static casts rely on
            // it. Whatever is neither a use-pass nor a grab-pass is read as a ParserPass below, so
            // a new kind of pass needs its own branch before that.
            if (base->type == ParserBasePass::kUsePass)
            {
                Line(out, 2, "usepass \"" + static_cast<const ParserUsePass&>(*base).passName + "\"");
                continue;
            }
            if (base->type == ParserBasePass::kGrabPass)
            {
                const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*base);
                Line(out, 2, "grabpass name \"" + grab.name + "\" texture \"" + grab.textureName + "\" tags " +
                                 Tags(grab.tags));
                continue;
            }
            const ParserPass& pass = static_cast<const ParserPass&>(*base);
            Line(out, 2, "pass");
            DumpState(out, 3, pass.state);
            for (const ParserSetTexture& stage : pass.textureStages)
            {
                std::string text = "settexture " + PropertyName(stage.textureName) + " color " +
                                   Hex(stage.colorCombiner) + " alpha " + Hex(stage.alphaCombiner);
                if (stage.matrixName != -1)
                    text += " matrix " + PropertyName(stage.matrixName);
                if (stage.hasConstantColor)
                    text += " constant " + Vector(stage.constantColor);
                Line(out, 3, text);
            }
            // Programs sit in one slot per type, null where the pass has none. The slot number is
            // printed as it is; the parser tests find "vp" in slot 1 and "fp" in slot 2.
            for (int type = 0; type < kParserShaderTypeCount; ++type)
            {
                if (pass.programs[type] == nullptr)
                    continue;
                Line(out, 3, "program " + std::to_string(type));
                for (const auto& subProgram : pass.programs[type]->subPrograms)
                    out += DumpSubProgram(*subProgram, 4);
            }
        }
    }
    // A fallback that is switched off may have no name, so the flag is tested as well; it prints
    // as fallback "" off.
    if (!shader.fallbackName.empty() || shader.fallbackOff)
        Line(out, 1, "fallback \"" + shader.fallbackName + "\"" + (shader.fallbackOff ? " off" : ""));
    for (const auto& dependency : shader.dependencies)
        Line(out, 1, "dependency \"" + dependency.first + "\" = \"" + dependency.second + "\"");
    if (!shader.customEditor.empty())
        Line(out, 1, "customeditor \"" + shader.customEditor + "\"");
    return out;
}
}
