#pragma once
// The detail layers of a terrain asset (grass, small plants, rocks): a square
// grid of patches, each holding, per prototype used in it, a grid of cell
// counts; the prototypes with their run-time instance geometry; the
// waving-grass settings; the texture atlas every prototype's texture is
// packed into; and, stored alongside, the tree database's instances and
// prototypes. Patch meshes are built here for the detail renderer. The atlas
// may be packed on the loading thread; everything else runs on the main
// thread.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Terrain/TreeInstance.h"

#include <cstdint>
#include <vector>

class Mesh;
class TerrainData;
class TreeDatabase;

enum DetailRenderMode
{
    kDetailModeBillboard = 0,
    kDetailModeVertexLit = 1,
    kDetailModeGrassMesh = 2,
    kDetailRenderModeCount = 3
};

struct DetailPatch
{
    AABB bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    bool dirty = false; // not stored
    std::vector<uint8_t> layerIndices;
    std::vector<uint8_t> numberOfObjects;

    DECLARE_SERIALIZE_NO_PPTR(DetailPatch)
};

template<class TransferFunction>
void DetailPatch::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(bounds, "bounds");
    transfer.Transfer(layerIndices, "layerIndices");
    transfer.Align();
    transfer.Transfer(numberOfObjects, "numberOfObjects");
    transfer.Align();
}

struct DetailPrototype
{
    PPtr<Tovix::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor{67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f};
    ColorRGBAf dryColor{205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f};
    float lightmapFactor = 1.0f;
    int renderMode = kDetailModeGrassMesh;
    int usePrototypeMesh = 0;

    // Run time, not stored: one instance's geometry (texture coordinates in
    // atlas space once refreshed).
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;

    DECLARE_SERIALIZE(DetailPrototype)
};

template<class TransferFunction>
void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor");
    transfer.Transfer(dryColor, "dryColor");
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    // Version 1 had no mesh flag: a prototype that names an object is a mesh.
    if constexpr (TransferFunction::IsReading())
        if (transfer.IsOldVersion(1))
            usePrototypeMesh = prototype.Get() != nullptr ? 1 : 0;
}

class DetailDatabase
{
public:
    enum { kMaxPatchCount = 10000, kMinPatchSamples = 8, kMaxPatchSamples = 1000, kMaxDetailPatchVertices = 50000 };

    DetailDatabase(TerrainData* owner, TreeDatabase* trees) : m_Owner(owner), m_TreeDatabase(trees), m_Random(0) {}
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    // Patch grid. False (logged, nothing changed) for a per-patch resolution
    // below 1 or a grid whose store would pass kMaxDetailStoreBytes.
    bool SetDetailResolution(int resolution, int resolutionPerPatch);
    // The grid's empty patches and one full layer of counts in every patch.
    static std::int64_t GetDetailStoreBytes(int resolution, int resolutionPerPatch);
    static constexpr std::int64_t kMaxDetailStoreBytes = std::int64_t(256) << 20;
    bool IsPatchEmpty(int x, int y) const;
    bool IsPatchDirty(int x, int y) const;
    void ResetDirtyDetails();
    int AddLayerIndex(int prototypeIndex, DetailPatch& patch);
    void RemoveLocalLayerIndex(int localLayer, DetailPatch& patch);
    int GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight, int* out) const;
    void GetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int prototypeIndex, int* out) const;
    void SetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int prototypeIndex, const int* values);
    // Stored data may hold any counts: the product is of the grid as used.
    int GetResolution() const
    {
        return (m_PatchCount < 0 ? 0 : (m_PatchCount > kMaxPatchCount ? kMaxPatchCount : m_PatchCount)) * Samples();
    }

    // Prototypes and the atlas.
    void SetDetailPrototypesDirty() { m_IsPrototypesDirty = true; }
    void UpdateDetailPrototypesIfDirty();
    void SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes);
    void RemoveDetailPrototype(int index);
    void RefreshPrototypes();
    void RefreshPrototypesStep1(Texture2D** textures);
    static void CleanupPrototype(DetailPrototype& prototype, const char* reason);
    void GenerateTextureAtlasThreaded();
    Texture2D* GetAtlasTexture() const { return m_AtlasTexture; }

    // Patch meshes of one render mode.
    void ComputeVertexAndTriangleCount(const DetailPatch& patch, DetailRenderMode mode, float density, int* vertexCount,
                                       int* indexCount) const;
    // A new mesh the caller owns, null when the patch has no instance of the mode.
    Mesh* BuildMesh(int x, int y, const Vector3f& terrainSize, int lightmapIndex, DetailRenderMode mode, float density);
    void GenerateMesh(Mesh& mesh, int x, int y, const Vector3f& terrainSize, int lightmapIndex, DetailRenderMode mode,
                      float density, int vertexCount, int indexCount);

    std::vector<DetailPatch>& GetPatches() { return m_Patches; }
    std::vector<DetailPrototype>& GetDetailPrototypes() { return m_DetailPrototypes; }
    const std::vector<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    int GetPatchCount() const { return m_PatchCount; }
    int GetPatchSamples() const { return m_PatchSamples; }
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    void SetWavingGrassTint(const ColorRGBAf& tint) { m_WavingGrassTint = tint; }
    // The strength's bound, for the script setter and the load repair: each
    // frame adds delta time x strength to the renderers' wave time, which a
    // strength of 3e38 made infinite for good. Amount and speed reach the
    // shader each frame as they are and integrate nothing.
    static constexpr float kMaxWavingGrassStrength = 1e6f;
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    void SetWavingGrassStrength(float value) { m_WavingGrassStrength = value; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    void SetWavingGrassAmount(float value) { m_WavingGrassAmount = value; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    void SetWavingGrassSpeed(float value) { m_WavingGrassSpeed = value; }
    bool IsPrototypesDirty() const { return m_IsPrototypesDirty; }
    const std::vector<Rectf>& GetAtlasUVRects() const { return m_AtlasUVRects; }

    static const char* GetTypeString() { return "DetailDatabase"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Patches, and local column and row ranges, touched by a cell rectangle.
    template<class Visit>
    void ForEachPatchInWindow(int xBase, int yBase, int totalWidth, int totalHeight, Visit visit) const;
    void UpdateUsers(int flags);
    // Cells per patch side as used: stored data may hold any number.
    int Samples() const
    {
        return m_PatchSamples < kMinPatchSamples ? kMinPatchSamples
                                                 : (m_PatchSamples > kMaxPatchSamples ? kMaxPatchSamples : m_PatchSamples);
    }
    // Stored data may disagree with its sizes: such patches and layers read as empty.
    const DetailPatch* PatchAt(int x, int y) const;
    bool HasCounts(const DetailPatch& patch, size_t localLayer) const;
    // Drops layers that name prototypes past the list (shortened lists).
    bool IsUsableLayer(int prototypeIndex) const { return prototypeIndex < int(m_DetailPrototypes.size()); }

    bool m_IsPrototypesDirty = true;
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    TerrainData* m_Owner;
    TreeDatabase* m_TreeDatabase;
    int m_PatchCount = 0;
    int m_PatchSamples = 8;
    std::vector<Vector3f> m_RandomRotations;
    Texture2D* m_AtlasTexture = nullptr;
    int m_AtlasInstanceID = 0;
    bool m_AtlasPackedOnLoadingThread = false; // until the main thread adopts it
    ColorRGBAf m_WavingGrassTint{0.7f, 0.6f, 0.5f, 0.0f};
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    Rand m_Random;
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    std::vector<Rectf> m_AtlasUVRects;
};
