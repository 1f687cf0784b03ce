#pragma once
// The kit's queries over a loaded tome. A camera query finds the cell the
// camera stands in and walks through open gates, narrowing the view to each
// portal's screen rectangle; what lies in reached cells inside their
// rectangles is possibly visible. The kit may drop only what walls hide: where
// a projection cannot be bounded (a box crossing the camera plane, space no
// cell covers) it answers "possibly visible".

#include "External/Umbra/UmbraMath.h"
#include "External/Umbra/UmbraTome.h"

#include <cstddef>
#include <cstdint>

namespace Umbra
{
class DebugRenderer;

enum ErrorCode
{
    ERROR_OK = 0,
    ERROR_GENERIC = 1,
    ERROR_OUT_OF_MEMORY = 2,
    ERROR_INVALID_INPUT = 3,
    ERROR_NO_TOME = 4,
    ERROR_OUTSIDE_SCENE = 5
};

// A list of ints over caller storage; never grows past its capacity.
class IndexList
{
public:
    IndexList(int* storage, int capacity, int size = 0);
    int* getPtr() const { return m_Storage; }
    int getCapacity() const { return m_Capacity; }
    int getSize() const { return m_Size; }
    // Clamped to 0..capacity.
    void setSize(int size);
    bool pushBack(int value);

private:
    int* m_Storage;
    int m_Capacity;
    int m_Size;
};

// One bit per gate over caller storage of the tome's gate state size.
class GateStateVector
{
public:
    GateStateVector(void* storage, int reserved, bool clear);
    void setState(int gate, bool open);
    bool getState(int gate) const;
    const uint8_t* getStorage() const { return m_Storage; }

private:
    uint8_t* m_Storage;
};

enum
{
    kMaxUserClipPlanes = 4
};

class CameraTransform
{
public:
    CameraTransform();
    // A plane keeps the points p with dot(normal, p) + distance >= 0.
    void setUserClipPlanes(const Vector4* planes, int count);
    void set(const Matrix4x4& worldToClip, const Vector3& position, int depthRange, int matrixFormat);

    const Matrix4x4& getWorldToClip() const { return m_WorldToClip; }
    const Vector3& getPosition() const { return m_Position; }
    int getUserClipPlaneCount() const { return m_UserPlaneCount; }
    const Vector4& getUserClipPlane(int i) const { return m_UserPlanes[i]; }

private:
    Matrix4x4 m_WorldToClip;
    Vector3 m_Position;
    Vector4 m_UserPlanes[kMaxUserClipPlanes];
    int m_UserPlaneCount;
};

// A screen rectangle in normalised device coordinates; empty when min > max.
struct ScreenRect
{
    float minX, minY, maxX, maxY;
};

// The result of one camera query, for box tests afterwards: the camera's
// planes and the reached cells with the rectangles through which they are seen.
class OcclusionBuffer
{
public:
    enum
    {
        kMaxReachedCells = 700
    };

    OcclusionBuffer();
    // Non-zero: possibly visible. Before any successful query every box is.
    int testAABBVisibility(const Vector3& min, const Vector3& max, int flags) const;

    // Used by the query. With tiled cells, a box inside their bounds is
    // inside some cell, so the box tests need not look for one.
    void begin(const Tome* tome, const CameraTransform& camera, bool cellsTile, const float* cellsMin, const float* cellsMax);
    // False when the box lies outside the view frustum or a user clip plane.
    bool boxInView(const float* min, const float* max) const;
    // The box's screen bounds, full screen when it crosses the camera plane.
    ScreenRect boxRect(const float* min, const float* max) const;
    bool pointInBox(const float* min, const float* max) const;
    void addReachedCell(int cell, const ScreenRect& rect);
    void setReady() { m_Ready = true; }
    // A query placed the camera and filled this buffer.
    bool isReady() const { return m_Ready; }

private:
    struct ReachedCell
    {
        int cell; // negative: seen full screen, cell is -1 - index
        // The rectangle's edges as clip planes: a box wholly outside one
        // projects outside the rectangle.
        Vector4 edges[4];
    };

    const Tome* m_Tome;
    Matrix4x4 m_WorldToClip;
    Vector3 m_Position;
    // Normalised: the six frustum planes, then the user clip planes.
    Vector4 m_Planes[6 + kMaxUserClipPlanes];
    int m_PlaneCount;
    bool m_Ready;
    // More reached cells than fit: every box in view is possibly visible.
    bool m_Overflow;
    bool m_CellsTile;
    float m_CellsMin[3], m_CellsMax[3];
    float m_ReachedMin[3], m_ReachedMax[3]; // bounds of the reached cells
    int m_ReachedCount;
    ReachedCell m_Reached[kMaxReachedCells];
};

class Visibility
{
public:
    Visibility(IndexList* outputObjects, OcclusionBuffer* buffer);
    void setOutputClusters(IndexList* clusters) { m_Clusters = clusters; }
    IndexList* getOutputObjects() const { return m_Objects; }
    OcclusionBuffer* getOutputBuffer() const { return m_Buffer; }
    IndexList* getOutputClusters() const { return m_Clusters; }

private:
    IndexList* m_Objects;
    OcclusionBuffer* m_Buffer;
    IndexList* m_Clusters;
};

// The inputs of a directional light's shadow caster queries.
class ShadowCullerExt
{
public:
    ShadowCullerExt(const Tome* tome, const Visibility* cameraVisibility, const Vector3& lightDirection, const Vector3* dynamicBounds,
                    int dynamicBoxCount, const IndexList* visibleDynamic, const void* extra);
    const Tome* getTome() const { return m_Tome; }
    int getDynamicBoxCount() const { return m_BoxCount; }

private:
    const Tome* m_Tome;
    const Visibility* m_CameraVisibility;
    Vector3 m_LightDirection;
    const Vector3* m_Bounds;
    int m_BoxCount;
    const IndexList* m_VisibleDynamic;
};

class Query
{
public:
    explicit Query(const Tome* tome);
    virtual ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Without gate states every gate is open.
    void setGateStates(const GateStateVector* states);
    void setDebugRenderer(DebugRenderer* renderer) { m_DebugRenderer = renderer; }
    const Tome* getTome() const { return m_Tome; }

protected:
    const Tome* m_Tome;
    const uint8_t* m_GateStates;
    DebugRenderer* m_DebugRenderer;
};

class QueryExt : public Query
{
public:
    explicit QueryExt(const Tome* tome);

    // ERROR_OUTSIDE_SCENE when the camera stands in no cell. Otherwise the
    // visible object indices (ascending) fill the output objects, the reached
    // cells (ascending) the output clusters, and the buffer is ready.
    int queryPortalVisibility(uint32_t flags, Visibility& visibility, const CameraTransform& camera, float minContribution = 0.0f,
                              float lodDistance = -1.0f, const void* objectDistances = nullptr, int objectDistanceCount = 0, int jobs = 1);
    // Keeps, in place and in order, the lights whose sphere touches a reached
    // cell or lies where no cell is; input and output may be the same list.
    int queryLocalLights(IndexList& output, uint32_t flags, const Vector4* spheres, int sphereCount, const IndexList& clusters,
                         const IndexList& input);
    // Every static object and every dynamic box: the caller's volume test
    // decides, so the caster set equals the one culled without the kit.
    int queryStaticShadowCasters(const ShadowCullerExt& culler, IndexList& output, int flags, int jobs);
    int queryDynamicShadowCasters(const ShadowCullerExt& culler, IndexList& output, const Vector3* bounds, int boxCount);

private:
    bool isGateOpen(int gate) const;
    bool isReached(int cell) const { return m_CellRects[cell].minX <= m_CellRects[cell].maxX; }
    void walkPortals(const OcclusionBuffer& buffer);

    ScreenRect m_CellRects[kMaxCells];
    int m_Stack[kMaxCells];
    // The cells fill their bounds without overlapping.
    bool m_CellsTile;
    float m_CellsMin[3], m_CellsMax[3];
    uint8_t m_Queued[kMaxCells];
};

// The blocks callers reserve for these objects.
enum
{
    kQueryBytes = 102400,
    kOcclusionBufferBytes = 67584,
    kShadowCullerBytes = 40960
};
static_assert(sizeof(QueryExt) <= kQueryBytes, "the query must fit its block");
static_assert(sizeof(OcclusionBuffer) <= kOcclusionBufferBytes, "the occlusion buffer must fit its block");
static_assert(sizeof(ShadowCullerExt) <= kShadowCullerBytes, "the shadow culler must fit its block");
} // namespace Umbra
