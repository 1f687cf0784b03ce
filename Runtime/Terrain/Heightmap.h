#pragma once
// The elevation grid of one terrain asset: m_Width x m_Height 16-bit samples
// (0 .. 32766, sample (x, z) at x * m_Height + z), the quadtree of
// level-of-detail patches with their geometric error and height range, patch
// meshes for drawing, and the physics height field. World height of a sample
// is sample * m_Scale.y / 32766. Main thread, except that loading fills the
// stored members and navigation jobs read heights while the main thread waits.

#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/PhysicMaterialReference.h"

#include <cstdint>
#include <vector>

class TerrainData;
class TerrainNeighborLinks;
class TerrainCollider;
class NxHeightField;
class Mesh;
class VBO;
struct NxHeightFieldDesc;
struct SubMesh;

class Heightmap
{
public:
    // At most 4097 x 4097 samples (8 levels): 32 MB of heights, and every
    // sample index of the grid fits an int.
    enum { kPatchSize = 16, kPatchVertices = 17, kMaxHeight = 32766, kMaxLevels = 8, kMaxResolution = 16 * (1 << kMaxLevels) + 1 };

    explicit Heightmap(TerrainData* owner);
    virtual ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    float GetHeight(int x, int z) const;
    int16_t GetRawHeight(int x, int z) const;
    float GetInterpolatedHeight(float u, float v) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    // GetInterpolatedNormal over sample normals from normalAt(x, z), for
    // callers that keep the normals of a region.
    template<class NormalAt>
    Vector3f InterpolateNormal(float u, float v, NormalAt&& normalAt) const;
    float GetSteepness(float u, float v) const;
    Vector3f CalculateNormalSobel(int x, int z) const;
    Vector3f CalculateNormalSobelRespectingNeighbors(int x, int z, const TerrainNeighborLinks* renderer) const;
    float GetHeightRespectingNeighbors(int x, int z, const TerrainNeighborLinks* renderer) const;
    static float Bilerp(const float corners[4], float u, float v);
    // A sample coordinate as the interpolations convert it to an index: NaN
    // and magnitudes past 2^24 samples (where no neighbour is) become the
    // nearest in-range value, so the conversion to int stays defined.
    static float ClampedSampleCoordinate(float f)
    {
        const float limit = 16777216.0f;
        return f > -limit ? (f < limit ? f : limit) : -limit;
    }
    static float InterpolatePatchHeight(const float* grid, float u, float v);
    void GetPatchData(int x, int z, int level, float* heights) const;

    int GetPatchIndex(int x, int z, int level) const;
    int GetPatchCount() const;
    float ComputeMaximumHeightError(int x, int z, int level) const;
    float GetMaximumHeightError(int x, int z, int level) const;
    void PrecomputeError(int xBase, int zBase, int width, int height, bool delay);
    void RecalculateMinMaxHeight(int x, int z, int level);
    void RecomputeInvalidPatches(std::vector<int>& recomputed);

    void GetHeights(int xBase, int zBase, int width, int height, float* heights) const;
    // The rectangle is clipped to the grid (the input keeps its full layout).
    void SetHeights(int xBase, int zBase, int width, int height, const float* heights, bool delay);

    Vector3f GetSize() const;
    void SetSize(const Vector3f& size);
    // False (logged, nothing changed) for a resolution that needs more than
    // kMaxResolution samples per side.
    bool SetResolution(int resolution);
    static bool IsResolutionAllowed(int resolution);
    static int GetAdjustedSize(int resolution);
    int GetResolution() const { return m_Width; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    const Vector3f& GetScale() const { return m_Scale; }
    // A NaN or infinite stored scale component back to 1; true when one was.
    bool RepairNonFiniteScale();
    AABB GetBounds(int x, int z, int level) const;
    AABB GetBounds() const;

    // The 17 x 17 vertices of a patch, written through strided destinations.
    void FillPatchVertices(int x, int z, int level, const TerrainNeighborLinks* renderer, Vector3f* positions,
                           size_t positionStride, Vector3f* normals, size_t normalStride, float* uvs,
                           size_t uvStride) const;

    // A mesh holding one patch: 289 vertices (position, normal, first
    // texture coordinate added to its channels) and the patch's bounds; and
    // the strip of an edge mask as sub-mesh 0. False (logged) for a mesh
    // whose channels are not plain floats.
    bool UpdatePatchMesh(Mesh& mesh, int x, int z, int level, int edgeMask, const TerrainNeighborLinks* renderer) const;
    void UpdatePatchIndices(Mesh& mesh, int x, int z, int level, int edgeMask) const;
    // The same into a device buffer: 289 interleaved vertices (position,
    // normal, texture coordinate, the second coordinate on the first's bytes)
    // and the strip; the sub-mesh gets the draw range and the patch's bounds.
    void UpdatePatchMesh(VBO& vbo, SubMesh& subMesh, int x, int z, int level, int edgeMask,
                         const TerrainNeighborLinks* renderer) const;
    void UpdatePatchIndices(VBO& vbo, SubMesh& subMesh, int x, int z, int level, int edgeMask) const;

    // Physics height field.
    void BuildDesc(NxHeightFieldDesc& desc) const;
    static void FreeDescSamples(NxHeightFieldDesc& desc);
    void CreateNx();
    void UpdateNx();
    void CleanupNx();
    NxHeightField* GetNxHeightField();
    NxHeightField* GetExistingNxHeightField() const { return m_HeightField; }
    void RecreateShapes();
    void AwakeFromLoad();
    void SetPhysicMaterial(const PhysicMaterialReference& material);
    const PhysicMaterialReference& GetPhysicMaterial() const { return m_DefaultPhysicMaterial; }
    int GetMaterialIndex() const;
    List<TerrainCollider>& GetColliders() { return m_Colliders; }

    const std::vector<int16_t>& GetHeightsRaw() const { return m_Heights; }
    const std::vector<float>& GetPrecomputedErrors() const { return m_PrecomputedError; }
    const std::vector<float>& GetMinMaxPatchHeights() const { return m_MinMaxPatchHeights; }

    // After loading: false (with an error, and the flat 33 x 33 grid of
    // SetResolution(0) in place) when the stored members disagree.
    bool ValidateLoadedData();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Heightmap"; }
    static constexpr bool kMightContainPPtr = true;

private:
    float SampleWorldHeight(int x, int z) const { return GetHeight(x, z); }
    int ClampedIndex(int x, int z) const;
    // The flat grid of a resolution, without physics or notices.
    void ResizeFlat(int resolution);
    void RebuildHeightFieldIfPresent();
    void NotifyUsers(int flags);
    uint8_t MaterialByte() const;

    TerrainData* m_Owner;
    std::vector<int16_t> m_Heights;
    std::vector<float> m_PrecomputedError;
    std::vector<float> m_MinMaxPatchHeights;
    List<TerrainCollider> m_Colliders;
    int m_Width;
    int m_Height;
    int m_Levels;
    Vector3f m_Scale;
    PhysicMaterialReference m_DefaultPhysicMaterial;
    NxHeightField* m_HeightField;
};

template<class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Heights, "m_Heights");
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale");
}

// The colliders' shape re-creation (TerrainCollider::Create without a rigid
// body), installed by the physics module; without it nothing is re-created.
typedef void RecreateTerrainColliderFunction(TerrainCollider& collider);
void SetRecreateTerrainColliderHook(RecreateTerrainColliderFunction* hook);

template<class NormalAt>
Vector3f Heightmap::InterpolateNormal(float u, float v, NormalAt&& normalAt) const
{
    const float fx = ClampedSampleCoordinate(float(m_Width - 1) * u);
    const float fz = ClampedSampleCoordinate(float(m_Height - 1) * v);
    const int x0 = int(fx);
    const int z0 = int(fz);
    const float tx = fx - float(x0);
    const float tz = fz - float(z0);
    const Vector3f n00 = normalAt(x0, z0);
    const Vector3f n10 = normalAt(x0 + 1, z0);
    const Vector3f n01 = normalAt(x0, z0 + 1);
    const Vector3f n11 = normalAt(x0 + 1, z0 + 1);
    const Vector3f a = n00 * (1.0f - tx) + n10 * tx;
    const Vector3f b = n01 * (1.0f - tx) + n11 * tx;
    return Normalize(a * (1.0f - tz) + b * tz);
}

// Read for every vertex of patches and details: kept inline.
inline int Heightmap::ClampedIndex(int x, int z) const
{
    x = x < 0 ? 0 : (x > m_Width - 1 ? m_Width - 1 : x);
    z = z < 0 ? 0 : (z > m_Height - 1 ? m_Height - 1 : z);
    return x * m_Height + z;
}

inline int16_t Heightmap::GetRawHeight(int x, int z) const
{
    if (m_Heights.empty())
        return 0;
    const size_t index = size_t(ClampedIndex(x, z));
    return index < m_Heights.size() ? m_Heights[index] : m_Heights.back();
}

inline float Heightmap::GetHeight(int x, int z) const
{
    return float(GetRawHeight(x, z)) * m_Scale.y * (1.0f / 32766.0f);
}
