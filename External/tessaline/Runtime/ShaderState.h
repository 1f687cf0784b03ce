#pragma once
// The fixed render state of a pass and its GPU programs: values that may come
// from properties, the interned device state objects built per state key,
// and applying all of it to the device.

#include "External/tessaline/Library/ShaderStateValues.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

#include <cstdint>
#include <vector>

class ChannelAssigns;
class Shader;

namespace Tessaline
{
class Program;
class PropertySheet;
class SubProgram;

struct ShaderBlendStateDesc
{
    FloatVal srcBlend = FloatVal::Constant(1), dstBlend = FloatVal::Constant(0);
    FloatVal srcBlendAlpha = FloatVal::Constant(1), dstBlendAlpha = FloatVal::Constant(0);
    FloatVal blendOp = FloatVal::Constant(0), blendOpAlpha = FloatVal::Constant(0);
    FloatVal colorMask = FloatVal::Constant(15);
    FloatVal alphaTest = FloatVal::Constant(0);
    FloatVal alphaToMask = FloatVal::Constant(0);

    void ToGfxBlendState(const PropertySheet* props, GfxBlendState& out) const;
};

struct ShaderDepthStateDesc
{
    FloatVal depthWrite = FloatVal::Constant(1);
    FloatVal depthFunc = FloatVal::Constant(2);

    void ToGfxDepthState(const PropertySheet* props, GfxDepthState& out) const;
};

struct ShaderRasterStateDesc
{
    FloatVal cullMode = FloatVal::Constant(2);
    FloatVal depthBias = FloatVal::Constant(0);
    FloatVal slopeDepthBias = FloatVal::Constant(0);

    void ToGfxRasterState(const PropertySheet* props, GfxRasterState& out) const;
};

struct ShaderStencilFace
{
    FloatVal func = FloatVal::Constant(8);
    FloatVal pass = FloatVal::Constant(0), fail = FloatVal::Constant(0), zFail = FloatVal::Constant(0);

    bool IsDefault() const;
};

struct ShaderStencilStateDesc
{
    FloatVal readMask = FloatVal::Constant(255);
    FloatVal writeMask = FloatVal::Constant(255);
    ShaderStencilFace both, front, back;

    void ToGfxStencilState(const PropertySheet* props, const GfxRasterState& raster, GfxStencilState& out) const;
};

class ShaderState
{
public:
    // Keyed records added while applying, for values of undeclared
    // properties; the oldest is replaced when they are full. Records built
    // for materials' keys are never replaced.
    enum
    {
        kMaxHashedStateRecords = 64
    };

    ShaderState();
    ~ShaderState();

    void BuildDeviceStates(uint32_t key, const PropertySheet* props);
    void FindPropsAffectingStateBlocks(const PropertySheet* defaults, std::vector<int>& shaderIds);
    // Keeps a supported program (one more reference) and returns the mesh
    // components it uses; an unsupported one marks the state.
    int SetProgram(ShaderType type, Program* program);
    bool IsShaderStateSupported() const;
    // False when no runnable set was found (a GLSL fragment half without its
    // vertex half); the default shader's programs are then chosen.
    void FindSubProgramsToUse(Shader* shader, SubProgram* out[kShaderTypeCount]) const;
    // The vertex sub-program's channels, or null.
    const ChannelAssigns* ApplyShaderState(uint32_t key, const PropertySheet* props, Shader* shader);
    bool GetSupportsFullForwardShadows() const;
    void MainThreadCleanup();

    Program* GetProgram(ShaderType type) const { return m_Programs[type]; }
    bool HasVertexProgram() const { return m_Programs[kShaderVertex] != nullptr; }
    bool HasFragmentProgram() const { return m_Programs[kShaderFragment] != nullptr; }
    bool ReadsUndeclaredProperties() const { return m_ReadsUndeclaredProperties; }
    size_t GetDeviceStateCount() const { return m_DeviceStates.size() + m_HashedDeviceStates.size(); }

    // Filled by the builder.
    FloatVal alphaTestRef, shininess;
    VectorVal color, diffuse, ambient, specular, emission;
    FloatVal stencilRef;
    bool lighting = false;
    bool separateSpecular = false;
    FloatVal fogStart = FloatVal::Constant(0), fogEnd = FloatVal::Constant(1), fogDensity = FloatVal::Constant(1);
    VectorVal fogColor = VectorVal(0, 0, 0, 0);
    int fogMode = 0; // FogMode, -1 the global mode
    int colorMaterial = 0; // ColorMaterialMode
    ShaderBlendStateDesc blend;
    ShaderDepthStateDesc depth;
    ShaderRasterStateDesc raster;
    ShaderStencilStateDesc stencil;

private:
    struct DeviceStates
    {
        uint32_t key;
        DeviceBlendState* blend;
        DeviceDepthState* depth;
        DeviceRasterState* raster;
        DeviceStencilState* stencil;
    };
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;
    DeviceStates CreateDeviceStates(uint32_t key, const PropertySheet* props) const;
    bool HasDeviceStates(uint32_t key) const;
    void BuildHashedDeviceStates(uint32_t key, const PropertySheet* props);
    const DeviceStates& FindDeviceStates(uint32_t key) const;

    std::vector<DeviceStates> m_DeviceStates;       // record 0 first, then materials' keys
    std::vector<DeviceStates> m_HashedDeviceStates; // at most kMaxHashedStateRecords
    size_t m_NextReplaced; // among the hashed records: the oldest
    Program* m_Programs[kShaderTypeCount];
    bool m_HasUnsupportedProgram;
    std::vector<int> m_PropsAffectingStates;
    bool m_ReadsUndeclaredProperties;
};

uint32_t ComputeStateBlockValuesHash(const std::vector<int>& ids, const PropertySheet* props);
}
