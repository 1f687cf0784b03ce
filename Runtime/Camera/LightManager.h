#pragma once
// The list of enabled lights, and the choice of how the camera's active lights
// light each visible object: the main directional light of the forward base
// pass, per-pixel add lights, up to four per-vertex lights, and the rest folded
// with the ambient light and light probes into nine spherical-harmonics
// coefficients. Also the device parameters for the base pass, each add pass
// and the vertex-lit path. Main thread only.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class BuiltinShaderParamValues;
class Light;
struct VisibleNode;

typedef std::vector<uint8_t, stl_allocator<uint8_t, kMemTempAllocId>> LightBlockBuffer;

struct CulledLight
{
    uint32_t lightIndex;
    float importance;
};
typedef std::vector<CulledLight, stl_allocator<CulledLight, kMemTempAllocId>> CulledLightArray;

// One object's forward lights. The tail follows the fixed part directly:
// addLightCount add-light pointers, then vertexLightCount vertex-light pointers.
struct ForwardLightsBlock
{
    float sh[9][3];
    const ActiveLight* mainLight;
    int addLightCount;
    int vertexLightCount;
    float lastAddLightBlend;
    float lastVertexLightBlend;

    const ActiveLight* const* GetLights() const
    {
        return reinterpret_cast<const ActiveLight* const*>(reinterpret_cast<const uint8_t*>(this) + sizeof(ForwardLightsBlock));
    }
    size_t GetTotalSize() const
    {
        return sizeof(ForwardLightsBlock) + sizeof(const ActiveLight*) * size_t(addLightCount + vertexLightCount);
    }
};

// A vertex-lit object's lights: a count, padded to pointer alignment, then
// count pointers, most important first.
struct VertexLightsBlock
{
    int lightCount;
    const ActiveLight* const* GetLights() const
    {
        return reinterpret_cast<const ActiveLight* const*>(reinterpret_cast<const uint8_t*>(this) + sizeof(VertexLightsBlock));
    }
    size_t GetTotalSize() const { return sizeof(VertexLightsBlock) + sizeof(const ActiveLight*) * size_t(lightCount); }

private:
    int m_Padding = 0;
};

class LightManager
{
public:
    // Unlinks the light if listed, then appends it.
    void AddLight(Light* light);
    void RemoveLight(Light* light);
    // Unlinks every light.
    void Clear();

    Light* GetFirstLight() const { return m_Head; }
    Light* GetNextLight(const Light* light) const;
    int GetLightCount() const;
    // The listed lights of the type whose culling mask holds the layer (mod 32).
    std::vector<Light*> GetLights(int type, int layer) const;

    // The node's renderer takes its light from the light probes: not an
    // intermediate renderer, it uses probes, and the level has some.
    static bool IsProbeLit(const VisibleNode& node);

    static void FindForwardLightsForObject(LightBlockBuffer& dest, const uint32_t* lightIndices, uint32_t lightCount,
                                           const ActiveLights& activeLights, const VisibleNode& node, bool lightmapped,
                                           bool dualLightmaps, bool vertexLitOnly, int pixelLightCount,
                                           bool disableAddLights, const ColorRGBAf& ambient);
    static void FindVertexLightsForObject(LightBlockBuffer& dest, const uint32_t* lightIndices, uint32_t lightCount,
                                          const ActiveLights& activeLights, const VisibleNode& node);

    static void SetupForwardBaseLights(const ForwardLightsBlock& block);
    static void SetupForwardAddLight(Light* light, float fade);
    static void SetupVertexLights(int count, const ActiveLight* const* lights);

private:
    Light* m_Head = nullptr; // circular: m_Head->m_ListPrev is the tail
};

LightManager& GetLightManager();
// Always present: the manager is a process-wide list.
LightManager* GetLightManagerPtr();

extern const float kRenderModeSortBias[3];

void SortLights(CulledLightArray& out, const uint32_t* lightIndices, uint32_t lightCount,
                const ActiveLights& activeLights, const Vector3f& objectCenter);
void AddLightToSH(const VisibleNode& node, const Light& light, ForwardLightsBlock& block, float weight);
void SetSHConstants(const float sh[9][3], BuiltinShaderParamValues& params);
// The importance-based fade between neighbours; the light's neighbours must exist.
float CalculateLightBlend(const CulledLight* sorted, int position);
