#pragma once
// Draws one terrain's detail objects (grass, small plants) for one camera:
// a cache of patch meshes per render mode around the camera, built on first
// use, drawn when within the detail distance and the view, each mode with one
// shared material and per-frame waving and billboard properties. Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/DetailDatabase.h"

#include <cstdint>
#include <map>

class Camera;
class Mesh;
class TerrainData;
namespace Tovix { class Material; }

struct DetailPatchRender
{
    Mesh* mesh = nullptr; // owned
    bool isCulledVisible = false;
    bool isMeshNull = false;
    bool inited = false;
    int lastUsed = 0;
    int patchX = 0, patchY = 0;
};

class DetailRenderer
{
public:
    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    void Render(Camera* camera, float detailDistance, int layer, float density, bool collectDetailPatches);
    DetailPatchRender& GrabCachedPatch(int x, int y, int lightmapIndex, DetailRenderMode mode, float density);
    void ReloadAllDetails();
    void ReloadDirtyDetails();
    void Cleanup();
    void SetLightmapIndex(int index) { m_LightmapIndex = uint8_t(index); }

    typedef std::map<uint32_t, DetailPatchRender> PatchCache;
    const PatchCache& GetPatchCache(DetailRenderMode mode) const { return m_PatchCache[mode]; }
    Tovix::Material* GetMaterial(DetailRenderMode mode) const { return m_Materials[mode]; }
    float GetWaveTime() const { return m_WaveTime; }

    // The patch window of Render step 7: columns and rows, inclusive.
    struct Window
    {
        int xMin, xMax, zMin, zMax, cx, cz;
    };
    static Window PatchWindow(const Vector3f& relativeCamera, const Vector3f& terrainSize, int patchCount,
                              float detailDistance);

private:
    void DestroyEntry(DetailPatchRender& entry);

    Tovix::Material* m_Materials[kDetailRenderModeCount] = {};
    PPtr<TerrainData> m_Database;
    Vector3f m_TerrainSize;
    uint8_t m_LightmapIndex;
    PatchCache m_PatchCache[kDetailRenderModeCount];
    Vector3f m_Position;
    int m_RenderCount = 0;
    float m_WaveTime = 0.0f;
    bool m_WarnedNonFiniteWave = false;
};
