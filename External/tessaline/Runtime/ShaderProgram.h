#pragma once
// The compiled variants of one shader stage of a pass. Each SubProgram was
// compiled for one keyword set; at draw time the current keywords pick the
// exact set when there is one, else the best by a fixed score, and the answer
// is cached per keyword set.

#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

class GpuProgram;
class GpuProgramParameters;
class ShaderErrors;
class Shader;

namespace Tessaline
{
class PropertySheet;

class SubProgram
{
public:
    // Asks the device for the GPU program of text; compile problems replace
    // the contents of errors.
    SubProgram(const std::string& text, ShaderErrors& errors);
    // Destroys the GPU program through the device.
    ~SubProgram();

    // New parameter objects: one for fog mode 0, and with perFogMode three
    // more, else modes 1 to 3 share the first.
    void SetPerFogModeParamsEnabled(bool perFogMode);
    GpuProgramParameters& GetParams(FogMode fog) const { return *m_Params[fog < 0 || fog >= kFogModeCount ? 0 : fog]; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    void CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* props) const;

private:
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;
    void DeleteParams();

    GpuProgramParameters* m_Params[kFogModeCount];
    ChannelAssigns m_Channels;
    GpuProgram* m_GpuProgram;
};

class Program
{
public:
    Program(int expectedCount, ShaderType type);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the program with the last reference.
    void Release();

    // Null does nothing; a sub-program the device cannot run (unless the
    // renderer takes every program) marks the program unsupported and is
    // handed to the device to destroy.
    void AddSubProgram(SubProgram* subProgram, const ShaderKeywordSet& keywords);
    bool IsSupported() const;
    SubProgram* GetMatchingSubProgram(const ShaderKeywordSet& wanted);
    SubProgram* FindBestMatchingSubProgram(const ShaderKeywordSet& wanted) const;
    void ComputeSupportsShadows();
    int ComputeMeshComponentsAndShadows();
    void CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* props) const;

    void SetGpuProgramID(int id) { m_GpuProgramID = id; }
    int GetGpuProgramID() const { return m_GpuProgramID; }
    ShaderType GetType() const { return m_Type; }
    bool GetSupportsFullForwardShadows() const { return m_FullForwardShadows; }
    int GetSubProgramCount() const { return int(m_SubPrograms.size()); }
    SubProgram* GetSubProgram(int i) const { return m_SubPrograms[i]; }
    const ShaderKeywordSet& GetKeywords(int i) const { return m_Keywords[i]; }

private:
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    std::atomic<int> m_RefCount;
    std::vector<SubProgram*> m_SubPrograms;
    std::vector<ShaderKeywordSet> m_Keywords;
    // Any 64-bit set is a legal key, so the map reserves none.
    std::unordered_map<ShaderKeywordSet, SubProgram*> m_MatchCache;
    int m_GpuProgramID;
    ShaderType m_Type;
    bool m_HadSubPrograms;
    bool m_HasUnsupportedSubProgram;
    bool m_FullForwardShadows;
};
}
