// Building the runtime objects from the parse tree.
#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/ParserShader.h"
#include "External/tessaline/Library/PreParseShader.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ParseShader.h"
#include "External/tessaline/Runtime/ShaderAssetHooks.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/ShaderProgram.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <map>

namespace Tessaline
{
namespace
{
// What a recorded property adds to the pass's valueSize, by kind. A vector counts as four floats
// (4 * 4 = 16) and a matrix as sixteen (16 * 4 = 64).
enum
{
    kFloatRefSize = 4,
    kVectorRefSize = 16,
    kMatrixRefSize = 64,
    kTextureRefSize = 80
};

// Where a pass notes the ordinary properties it reads.
struct PropertyRecorder
{
    // One list for all normal passes of a sub-shader, in order of first use and without
    // duplicates, while passNames belongs to the single pass being built.
    std::vector<int>& subShaderIds;
    PropertyNamesSet& passNames;

    void Record(int id, int size)
    {
        // An id of -1 means the value has no property name, so callers may pass ids on unchecked.
        // Ids with a builtin kind bit set are not ordinary properties and are left out as well.
        if (id == -1 || (uint32_t(id) & kFastPropertyBuiltinKindMask) != 0)
            return;
        if (std::find(subShaderIds.begin(), subShaderIds.end(), id) == subShaderIds.end())
            subShaderIds.push_back(id);
        // The size is counted only when Add returns true. The sub-shader list is tested
        // separately, because a property already listed by an earlier pass still has to enter this
        // pass's set.
        if (passNames.Add(id))
            passNames.valueSize += size;
    }
};

// A literal is returned unchanged. A value that names a property is recorded and rebuilt from its
// id alone, to be looked up in a property sheet when it is evaluated.
FloatVal CopyFloat(const FloatVal& v, PropertyRecorder& recorder)
{
    if (v.nameId == -1)
        return v;
    recorder.Record(v.nameId, kFloatRefSize);
    return FloatVal::Property(v.nameId);
}

VectorVal CopyVector(const ParserVectorValue& v, PropertyRecorder& recorder)
{
    // A name for the whole vector takes precedence and counts once as 16. Otherwise each component
    // is offered on its own and literal ones are skipped by their -1 id, so a vector with only x
    // and w named, by two new properties, adds 4 + 4 = 8.
    if (v.vectorNameId != -1)
        recorder.Record(v.vectorNameId, kVectorRefSize);
    else
        for (const FloatVal* c : {&v.x, &v.y, &v.z, &v.w})
            recorder.Record(c->nameId, kFloatRefSize);
    return VectorValFromParsed(v);
}

void CopyChannels(const ParserBindChannels& parsed, ChannelAssigns& out)
{
    // The parsed table is indexed by vertex component and holds the source channel; a negative
    // entry means that the component is not bound.
    for (int c = 0; c < kVertexCompCount; ++c)
        if (parsed.channelOf[c] >= 0)
            out.Bind(ShaderChannel(parsed.channelOf[c]), VertexComponent(c));
    // Has to follow the last Bind, since the flag describes the finished set of bindings.
    out.RecalculateIsDirectlyWired();
}

// Copies the parsed state field by field. Values that can name a property go through the recorder,
// so a new field of that kind needs CopyFloat or CopyVector too, or its property will be missing
// from the pass and sub-shader lists.
void FillShaderState(const ParserShaderState& p, PropertyRecorder& rec, ShaderState& s)
{
    s.shininess = CopyFloat(p.shininess, rec);
    s.lighting = p.lighting;
    s.color = CopyVector(p.color, rec);
    s.diffuse = CopyVector(p.diffuse, rec);
    s.ambient = CopyVector(p.ambient, rec);
    s.specular = CopyVector(p.specular, rec);
    s.emission = CopyVector(p.emission, rec);
    s.separateSpecular = p.separateSpecular;
    s.fogStart = CopyFloat(p.fogStart, rec);
    s.fogEnd = CopyFloat(p.fogEnd, rec);
    s.fogDensity = CopyFloat(p.fogDensity, rec);
    s.fogColor = CopyVector(p.fogColor, rec);
    s.fogMode = p.fogMode;
    s.colorMaterial = p.colorMaterial;
    // The reference value stays outside the blend block that receives the comparison function:
    // GraphicsHelper::SetBlendState takes it as a separate argument and evaluates it per call. The
    // stencil reference below is kept apart from its block in the same way.
    s.alphaTestRef = CopyFloat(p.alphaTestRef, rec);
    s.blend.alphaTest = CopyFloat(p.alphaTestFunc, rec);
    s.raster.cullMode = CopyFloat(p.cull, rec);
    // The units are the constant part of the depth offset, and the factor is the part that scales
    // with the polygon's slope.
    s.raster.depthBias = CopyFloat(p.offsetUnits, rec);
    s.raster.slopeDepthBias = CopyFloat(p.offsetFactor, rec);
    s.blend.srcBlend = CopyFloat(p.srcBlend, rec);
    s.blend.dstBlend = CopyFloat(p.dstBlend, rec);
    s.blend.srcBlendAlpha = CopyFloat(p.srcBlendAlpha, rec);
    s.blend.dstBlendAlpha = CopyFloat(p.dstBlendAlpha, rec);
    s.blend.blendOp = CopyFloat(p.blendOp, rec);
    s.blend.blendOpAlpha = CopyFloat(p.blendOpAlpha, rec);
    s.blend.colorMask = CopyFloat(p.colorMask, rec);
    s.blend.alphaToMask = CopyFloat(p.alphaToMask, rec);
    s.depth.depthFunc = CopyFloat(p.zTest, rec);
    s.depth.depthWrite = CopyFloat(p.zWrite, rec);
    s.stencilRef = CopyFloat(p.stencilRef, rec);
    s.stencil.readMask = CopyFloat(p.stencilReadMask, rec);
    s.stencil.writeMask = CopyFloat(p.stencilWriteMask, rec);
    s.stencil.both = {CopyFloat(p.stencilComp, rec), CopyFloat(p.stencilPass, rec), CopyFloat(p.stencilFail, rec), CopyFloat(p.stencilZFail, rec)};
    s.stencil.front = {CopyFloat(p.stencilCompFront, rec), CopyFloat(p.stencilPassFront, rec), CopyFloat(p.stencilFailFront, rec),
                       CopyFloat(p.stencilZFailFront, rec)};
    s.stencil.back = {CopyFloat(p.stencilCompBack, rec), CopyFloat(p.stencilPassBack, rec), CopyFloat(p.stencilFailBack, rec),
                      CopyFloat(p.stencilZFailBack, rec)};
    // Comes last because the device state blocks are built from the values assigned above.
    s.BuildDeviceStates(0, g_GlobalProperties);
}

SubProgram* CreateSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors, PropertyNamesSet& names)
{
    SubProgram* sub = new SubProgram(parsed.source, errors);
    ChannelAssigns& channels = sub->GetChannels();
    // Channels the SubProgram already has after construction win over the parsed ones. If both are
    // empty, the vertex position alone is bound, so that the program never ends up without any
    // input.
    if (channels.IsEmpty())
        CopyChannels(parsed.channels, channels);
    if (channels.IsEmpty())
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // Only the parameter set for disabled fog is filled from the parse tree.
    // GraphicsHelper::SetShaders asks the device to create any set that it finds not ready.
    GpuProgramParameters& params = sub->GetParams(kFogDisabled);
    for (const ParserSubProgram::VectorParameter& v : parsed.vectorParams)
        params.AddVectorParam(v.index, ShaderParamType(v.type), v.dim, v.name.c_str(), -1, &names);
    for (const ParserSubProgram::MatrixParameter& m : parsed.matrixParams)
        params.AddMatrixParam(m.index, ShaderParamType(m.type), m.name.c_str(), m.rows, 4, -1, &names);
    params.MakeReady();
    for (const ParserSubProgram::TextureParameter& t : parsed.textureParams)
        params.AddTextureParam(t.index, t.samplerIndex, t.name.c_str(), TextureDimension(t.dim), &names);
    for (const ParserSubProgram::BufferBinding& b : parsed.bufferParams)
        params.AddBufferParam(b.index, b.name.c_str(), &names);
    // Has to run before CreateProgram asks IsSupported, which then sorts this variant among the
    // unsupported ones. With maxTexUnits at 8, for instance, eight texture parameters pass and
    // nine do not.
    if (sub->GetGpuProgram() != nullptr && int(params.GetTextureParams().size()) > gGraphicsCaps.maxTexUnits)
        sub->GetGpuProgram()->SetNotSupported();
    return sub;
}

// Builds the variants of one shader stage in two steps: the first loop groups them by keyword set
// and by support, the second picks one group per set. The returned Program carries a reference
// that the caller must release.
Program* CreateProgram(const ParserProgram& parsed, ShaderType type, int gpuProgramId, ShaderErrors& errors, PropertyNamesSet& names)
{
    const ShaderKeyword shadowsNative = keywords::Create("SHADOWS_NATIVE");
    const bool dropNative = GetGfxDevice().GetRenderer() != kGfxRendererNull && !gGraphicsCaps.hasNativeShadowMap;
    // Per distinct keyword set, in order of first appearance: the supported
    // variants and the others.
    std::vector<ShaderKeywordSet> sets;
    std::vector<std::vector<SubProgram*>> supported, other;
    for (const std::unique_ptr<ParserSubProgram>& p : parsed.subPrograms)
    {
        // When the set is new, find returns end, so index equals the old size, which is the slot
        // the three appends below create. The three vectors must grow together, because one index
        // serves them all.
        size_t index = std::find(sets.begin(), sets.end(), p->keywords) - sets.begin();
        if (index == sets.size())
        {
            sets.push_back(p->keywords);
            supported.emplace_back();
            other.emplace_back();
        }
        // Variants for native shadow maps are left out when the hardware has none, except on the
        // null renderer, which keeps them. The keyword set is already registered by then, but a
        // set whose lists both stay empty adds nothing to the program.
        if (dropNative && p->keywords.IsEnabled(shadowsNative))
            continue;
        if (!CheckGpuProgramUsable(p->source.c_str()))
            continue;
        SubProgram* sub = CreateSubProgram(*p, errors, names);
        const GpuProgram* gpu = sub->GetGpuProgram();
        (gpu != nullptr && gpu->IsSupported() ? supported : other)[index].push_back(sub);
    }
    std::vector<std::pair<SubProgram*, size_t>> chosen;
    GfxDevice& device = GetGfxDevice();
    for (size_t i = 0; i < sets.size(); ++i)
    {
        // Supported variants displace the unsupported ones of the same keyword set: with A
        // supported and B not, A is kept and B destroyed. If neither is supported, both are kept
        // and the destroy loop runs over an empty list, so the keyword set still has an entry.
        const bool takeSupported = !supported[i].empty();
        for (SubProgram* sub : takeSupported ? supported[i] : other[i])
            chosen.emplace_back(sub, i);
        for (SubProgram* sub : takeSupported ? other[i] : supported[i])
            device.DestroySubProgram(sub);
    }
    Program* program = new Program(int(chosen.size()), type);
    program->SetGpuProgramID(gpuProgramId);
    for (const auto& entry : chosen)
        program->AddSubProgram(entry.first, sets[entry.second]);
    return program;
}

Pass* CreateNormalPass(const ParserPass& parsed, std::vector<int>& subShaderIds, ShaderErrors& errors)
{
    Pass* pass = new Pass(Pass::kPassNormal);
    // The recorder holds references to the pass's own name set and to the sub-shader's list, so
    // recording below updates both in place.
    PropertyRecorder recorder{subShaderIds, pass->GetPropertyNames()};
    ShaderState& state = pass->GetState();
    FillShaderState(parsed.state, recorder, state);
    CopyChannels(parsed.state.channels, pass->GetChannels());
    for (const auto& tag : parsed.state.tags)
        pass->GetTags().emplace(tag.first, tag.second);
    pass->SetName(parsed.state.name);
    for (int type = kShaderVertex; type < kShaderTypeCount; ++type)
    {
        if (!parsed.programs[type])
            continue;
        // The programs receive only the pass's name set, not the recorder, so a property read
        // solely by a GPU program is not added to subShaderIds here.
        Program* program = CreateProgram(*parsed.programs[type], ShaderType(type), parsed.state.gpuProgramId, errors, pass->GetPropertyNames());
        // The vertex components reported for each stage are accumulated, so the pass ends up with
        // the union over its programs.
        pass->AddUsedVertexComponents(state.SetProgram(ShaderType(type), program));
        // Gives up the reference obtained from CreateProgram; from here on the program is held
        // through the pass state.
        program->Release();
    }
    for (const ParserSetTexture& stage : parsed.textureStages)
    {
        TextureBinding binding;
        binding.textureName = stage.textureName;
        // A stage without a texture or matrix name has -1 there, which Record ignores. A stage
        // whose texture, matrix and constant colour name three properties new to the pass adds 80
        // + 64 + 16 = 160 to valueSize.
        recorder.Record(stage.textureName, kTextureRefSize);
        binding.matrixName = stage.matrixName;
        recorder.Record(stage.matrixName, kMatrixRefSize);
        binding.colorCombiner = stage.colorCombiner;
        binding.alphaCombiner = stage.alphaCombiner;
        if (stage.hasConstantColor)
        {
            binding.constantColor = CopyVector(stage.constantColor, recorder);
            binding.hasConstantColor = true;
        }
        pass->GetTextureBindings().push_back(binding);
    }
    return pass;
}

Pass* CreateGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = new Pass(Pass::kPassGrab);
    pass->SetName(parsed.name);
    pass->GetTags() = parsed.tags;
    // Without a texture name the pass keeps the grab texture name it was constructed with.
    if (!parsed.textureName.empty())
    {
        FastPropertyName name;
        name.Init(parsed.textureName.c_str());
        pass->SetGrabTextureName(name.index);
    }
    return pass;
}

// False when nothing was appended: the sub-shader is then dropped.
bool AppendUsedPasses(const std::string& text, SubShader& sub, ShaderDependencyList* dependencies, bool isBaked, ShaderErrors& errors)
{
    // Splits at the last slash because shader names may contain slashes themselves:
    // "Custom/Glass/BASE" gives the shader "Custom/Glass" and the pass "BASE". A slash at position
    // 0 would leave an empty shader name and is rejected.
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos || slash == 0)
    {
        errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + text + "'", -1, false, false);
        return false;
    }
    // A shader mid-parse or in a cycle has no runtime shader yet: not found.
    const IntShader* used = FindTessalineShader(text.substr(0, slash), dependencies, isBaked);
    // Unlike a malformed name, a shader that is not found adds no error here; the caller just
    // drops the sub-shader.
    if (used == nullptr || used->GetSubShaderCount() == 0)
        return false;
    std::vector<Pass*> passes;
    // Only the first sub-shader of the other shader is searched, and more than one pass may match
    // the name.
    used->GetSubShader(0).FindNamedPasses(text.substr(slash + 1), passes);
    for (Pass* pass : passes)
        sub.AddPass(pass);
    return !passes.empty();
}

// Adds the passes in the order of the text. Returns null if a single UsePass yields nothing, even
// when other passes were already built, so the caller must test the result.
SubShader* CreateSubShader(const ParserSubShader& parsed, ShaderDependencyList* dependencies, bool isBaked, ShaderErrors& errors)
{
    SubShader* sub = new SubShader();
    for (const std::unique_ptr<ParserBasePass>& base : parsed.passes)
    {
        switch (base->type)
        {
            case ParserBasePass::kGrabPass: sub->AddPass(CreateGrabPass(static_cast<const ParserGrabPass&>(*base))); break;
            case ParserBasePass::kPass:
                sub->AddPass(CreateNormalPass(static_cast<const ParserPass&>(*base), sub->GetReferencedPropertyIds(), errors));
                break;
            case ParserBasePass::kUsePass:
                if (!AppendUsedPasses(static_cast<const ParserUsePass&>(*base).passName, *sub, dependencies, isBaked, errors))
                {
                    delete sub;
                    return nullptr;
                }
                break;
            default: break;
        }
    }
    for (const auto& tag : parsed.tags)
        sub->GetTags().emplace(tag.first, tag.second);
    sub->SetLOD(parsed.lod);
    return sub;
}

// Turns the declared properties into a sheet of default values. The caller receives the sheet's
// first reference.
PropertySheet* CreateDefaultProperties(const ParserShader& parsed)
{
    PropertySheet* sheet = new PropertySheet();
    for (const ParserProperty& prop : parsed.properties)
    {
        FastPropertyName name;
        name.Init(prop.name.c_str());
        switch (prop.type)
        {
            case ParserProperty::kColor:
                sheet->SetColorTag(name);
                sheet->SetVector(name, prop.defaultValue);
                break;
            case ParserProperty::kVector: sheet->SetVector(name, prop.defaultValue); break;
            case ParserProperty::kFloat:
            // Floats and ranges use only the first component of the parsed default.
            case ParserProperty::kRange: sheet->SetFloat(name, prop.defaultValue[0]); break;
            case ParserProperty::kTexture:
                sheet->AddTextureProperty(name, new TexEnv(prop.texture.defaultTexture.c_str(), TextureDimension(prop.texture.dimension),
                                                           TexGenMode(prop.texture.texGen), prop.texture.matrixName.c_str()));
                break;
            default: break;
        }
    }
    return sheet;
}
}

IntShader* IntShader::CreateFromParsedShader(const ParserShader& parsed, ShaderDependencyList* dependencies, bool isBaked,
                                             ShaderErrors& errors, Shader*)
{
    IntShader* shader = new IntShader();
    // A shader naming itself as fallback is reported and its fallback name stays empty, so
    // ResolveFallback does not go looking for the shader being built. Building continues.
    if (!parsed.fallbackName.empty() && parsed.fallbackName == parsed.name)
        errors.AddShaderError("can't fallback to the same shader name '" + parsed.name + "'", 0, true, false);
    else
        shader->SetFallbackName(parsed.fallbackName);
    shader->SetCustomEditorName(parsed.customEditor);
    shader->GetDependencies() = parsed.dependencies;
    // The sheet's reference passes to the shader, so it is not released here.
    shader->SetDefaultProperties(CreateDefaultProperties(parsed));
    for (const std::unique_ptr<ParserSubShader>& parsedSub : parsed.subShaders)
        if (SubShader* sub = CreateSubShader(*parsedSub, dependencies, isBaked, errors))
            shader->AddSubShader(sub);
    // Needs the fallback name and the shader's own sub-shaders to be in place. Linking follows,
    // once the list of sub-shaders is settled.
    shader->ResolveFallback(dependencies, isBaked);
    shader->LinkShader(dependencies, isBaked);
    return shader;
}

IntShader* ParseShader(const char* text, size_t length, ShaderDependencyList* dependencies, bool isBaked, ParserShader** outParseTree,
                       ShaderErrors& errors, GfxDeviceRenderer renderer, Shader* owner)
{
    // Errors left from an earlier parse would otherwise make the HasErrors test below reject a
    // good text.
    errors.ClearNonProgramErrors();
    ParserShader* tree = PreParseShader(text, length, renderer, errors);
    // Assigned before the null test so that the caller's pointer is also set when parsing fails.
    // From here on the tree is deleted in this function only if the caller did not ask for it.
    if (outParseTree != nullptr)
        *outParseTree = tree;
    if (tree == nullptr)
        return nullptr;
    if (errors.HasErrors())
    {
        if (outParseTree == nullptr)
            delete tree;
        return nullptr;
    }
    IntShader* shader = IntShader::CreateFromParsedShader(*tree, dependencies, isBaked, errors, owner);
    // Read now because the tree may be deleted on the next lines, while the flag is needed after
    // that.
    const bool fallbackOff = tree->fallbackOff;
    if (outParseTree == nullptr)
        delete tree;
    // Only the number of sub-shaders decides. Errors added during building, such as a fallback to
    // the shader itself, are reported but do not discard the shader.
    if (shader->GetSubShaderCount() > 0)
        return shader;
    if (!fallbackOff)
        errors.AddShaderError("No subshaders can run on this graphics card", -1, true, false);
    shader->MainThreadCleanup();
    delete shader;
    return nullptr;
}
}
