#include "External/Umbra/UmbraQuery.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Umbra
{
namespace
{
// Projections nearer the camera plane than this are not divided.
const float kMinW = 1e-5f;
// Tolerances that only ever widen what is kept.
const float kPlaneSlack = 1e-4f;
const float kRectSlack = 1e-4f;

const ScreenRect kFullScreen = {-1.0f, -1.0f, 1.0f, 1.0f};
const ScreenRect kEmptyRect = {1.0f, 1.0f, -1.0f, -1.0f};

bool IsEmpty(const ScreenRect& r)
{
    return r.minX > r.maxX || r.minY > r.maxY;
}

bool IsFull(const ScreenRect& r)
{
    return r.minX <= -1.0f && r.minY <= -1.0f && r.maxX >= 1.0f && r.maxY >= 1.0f;
}

bool Overlap(const ScreenRect& a, const ScreenRect& b)
{
    return a.minX <= b.maxX + kRectSlack && b.minX <= a.maxX + kRectSlack && a.minY <= b.maxY + kRectSlack && b.minY <= a.maxY + kRectSlack;
}

ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b)
{
    return {std::max(a.minX, b.minX), std::max(a.minY, b.minY), std::min(a.maxX, b.maxX), std::min(a.maxY, b.maxY)};
}

// Grows a to hold b; true when it grew.
bool Unite(ScreenRect& a, const ScreenRect& b)
{
    if (IsEmpty(b))
        return false;
    if (IsEmpty(a))
    {
        a = b;
        return true;
    }
    const ScreenRect u = {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
    const bool grew = u.minX < a.minX || u.minY < a.minY || u.maxX > a.maxX || u.maxY > a.maxY;
    a = u;
    return grew;
}

bool BoxesOverlap(const float* minA, const float* maxA, const float* minB, const float* maxB)
{
    for (int a = 0; a < 3; ++a)
        if (minA[a] > maxB[a] || minB[a] > maxA[a])
            return false;
    return true;
}

bool SphereTouchesBox(const Vector4& sphere, const float* min, const float* max)
{
    float distance = 0.0f;
    for (int a = 0; a < 3; ++a)
    {
        const float c = sphere.v[a];
        const float d = c < min[a] ? min[a] - c : (c > max[a] ? c - max[a] : 0.0f);
        distance += d * d;
    }
    return distance <= sphere.v[3] * sphere.v[3];
}

// Outside when the whole box lies below the plane by more than the slack.
bool BoxOutsidePlane(const Vector4& p, const float* min, const float* max)
{
    float centreSide = p.v[3];
    float reach = 0.0f;
    for (int a = 0; a < 3; ++a)
    {
        const float centre = (min[a] + max[a]) * 0.5f;
        const float extent = (max[a] - min[a]) * 0.5f;
        centreSide += p.v[a] * centre;
        reach += std::fabs(p.v[a]) * extent;
    }
    const float length = std::sqrt(p.v[0] * p.v[0] + p.v[1] * p.v[1] + p.v[2] * p.v[2]);
    return centreSide + reach < -kPlaneSlack * std::max(1.0f, length);
}
} // namespace

IndexList::IndexList(int* storage, int capacity, int size)
    : m_Storage(storage)
    , m_Capacity(storage != nullptr && capacity > 0 ? capacity : 0)
    , m_Size(0)
{
    setSize(size);
}

void IndexList::setSize(int size)
{
    m_Size = std::clamp(size, 0, m_Capacity);
}

bool IndexList::pushBack(int value)
{
    if (m_Size >= m_Capacity)
        return false;
    m_Storage[m_Size++] = value;
    return true;
}

GateStateVector::GateStateVector(void* storage, int, bool clear)
    : m_Storage(static_cast<uint8_t*>(storage))
{
    (void)clear; // the caller zeroes and sizes the storage
}

void GateStateVector::setState(int gate, bool open)
{
    if (gate < 0 || m_Storage == nullptr)
        return;
    const uint8_t bit = uint8_t(1u << (gate & 7));
    if (open)
        m_Storage[gate >> 3] |= bit;
    else
        m_Storage[gate >> 3] &= uint8_t(~bit);
}

bool GateStateVector::getState(int gate) const
{
    return gate >= 0 && m_Storage != nullptr && (m_Storage[gate >> 3] & (1u << (gate & 7))) != 0;
}

CameraTransform::CameraTransform()
    : m_WorldToClip()
    , m_Position()
    , m_UserPlanes()
    , m_UserPlaneCount(0)
{
    for (int i = 0; i < 4; ++i)
        m_WorldToClip.m[i * 5] = 1.0f;
}

void CameraTransform::setUserClipPlanes(const Vector4* planes, int count)
{
    m_UserPlaneCount = planes == nullptr ? 0 : std::clamp(count, 0, int(kMaxUserClipPlanes));
    for (int i = 0; i < m_UserPlaneCount; ++i)
        m_UserPlanes[i] = planes[i];
}

void CameraTransform::set(const Matrix4x4& worldToClip, const Vector3& position, int, int)
{
    m_WorldToClip = worldToClip;
    m_Position = position;
}

OcclusionBuffer::OcclusionBuffer()
    : m_Tome(nullptr)
    , m_Camera()
    , m_FrustumPlanes()
    , m_Ready(false)
{
}

void OcclusionBuffer::begin(const Tome* tome, const CameraTransform& camera)
{
    m_Tome = tome;
    m_Camera = camera;
    m_Ready = false;
    // Rows of the column-major matrix: left r3+r0, right r3-r0, bottom r3+r1,
    // top r3-r1, near r3+r2, far r3-r2.
    const float* m = camera.getWorldToClip().m;
    auto row = [m](int r, int c) { return m[c * 4 + r]; };
    const int rows[6] = {0, 0, 1, 1, 2, 2};
    for (int p = 0; p < 6; ++p)
    {
        const float sign = (p & 1) ? -1.0f : 1.0f;
        for (int c = 0; c < 4; ++c)
            m_FrustumPlanes[p].v[c] = row(3, c) + sign * row(rows[p], c);
    }
    const int cells = tome != nullptr ? tome->getCellCount() : 0;
    for (int i = 0; i < cells; ++i)
        m_CellRects[i] = kEmptyRect;
}

bool OcclusionBuffer::boxInView(const float* min, const float* max) const
{
    for (const Vector4& plane : m_FrustumPlanes)
        if (BoxOutsidePlane(plane, min, max))
            return false;
    for (int i = 0; i < m_Camera.getUserClipPlaneCount(); ++i)
        if (BoxOutsidePlane(m_Camera.getUserClipPlane(i), min, max))
            return false;
    return true;
}

ScreenRect OcclusionBuffer::boxRect(const float* min, const float* max) const
{
    const float* m = m_Camera.getWorldToClip().m;
    ScreenRect rect = {HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (int corner = 0; corner < 8; ++corner)
    {
        const float p[3] = {(corner & 1) ? max[0] : min[0], (corner & 2) ? max[1] : min[1], (corner & 4) ? max[2] : min[2]};
        const float x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        const float y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        // A corner at or behind the camera plane projects without bound.
        if (!(w > kMinW))
            return kFullScreen;
        rect.minX = std::min(rect.minX, x / w);
        rect.minY = std::min(rect.minY, y / w);
        rect.maxX = std::max(rect.maxX, x / w);
        rect.maxY = std::max(rect.maxY, y / w);
    }
    return Intersect(rect, kFullScreen);
}

bool OcclusionBuffer::pointInBox(const float* min, const float* max) const
{
    const float* p = m_Camera.getPosition().v;
    for (int a = 0; a < 3; ++a)
        if (p[a] < min[a] - kPlaneSlack || p[a] > max[a] + kPlaneSlack)
            return false;
    return true;
}

int OcclusionBuffer::testAABBVisibility(const Vector3& min, const Vector3& max, int) const
{
    if (!m_Ready || m_Tome == nullptr)
        return 1;
    if (!boxInView(min.v, max.v))
        return 0;
    bool inAnyCell = false;
    bool haveRect = false;
    ScreenRect rect = kEmptyRect;
    for (int c = 0; c < m_Tome->getCellCount(); ++c)
    {
        const TomeCell& cell = m_Tome->cell(c);
        if (!BoxesOverlap(min.v, max.v, cell.min, cell.max))
            continue;
        inAnyCell = true;
        if (!isCellReached(c))
            continue;
        if (IsFull(m_CellRects[c]))
            return 1;
        if (!haveRect)
        {
            rect = boxRect(min.v, max.v);
            haveRect = true;
        }
        if (Overlap(rect, m_CellRects[c]))
            return 1;
    }
    // Space that no cell covers holds no known wall.
    return inAnyCell ? 0 : 1;
}

Visibility::Visibility(IndexList* outputObjects, OcclusionBuffer* buffer)
    : m_Objects(outputObjects)
    , m_Buffer(buffer)
    , m_Clusters(nullptr)
{
}

ShadowCullerExt::ShadowCullerExt(const Tome* tome, const Visibility* cameraVisibility, const Vector3& lightDirection, const Vector3* dynamicBounds,
                                 int dynamicBoxCount, const IndexList* visibleDynamic, const void*)
    : m_Tome(tome)
    , m_CameraVisibility(cameraVisibility)
    , m_LightDirection(lightDirection)
    , m_Bounds(dynamicBounds)
    , m_BoxCount(dynamicBounds != nullptr ? std::max(dynamicBoxCount, 0) : 0)
    , m_VisibleDynamic(visibleDynamic)
{
}

Query::Query(const Tome* tome)
    : m_Tome(tome != nullptr && tome->getStatus() == 0 ? tome : nullptr)
    , m_GateStates(nullptr)
    , m_DebugRenderer(nullptr)
{
}

Query::~Query() = default;

void Query::setGateStates(const GateStateVector* states)
{
    m_GateStates = states != nullptr ? states->getStorage() : nullptr;
}

QueryExt::QueryExt(const Tome* tome)
    : Query(tome)
{
}

bool QueryExt::isGateOpen(int gate) const
{
    return m_GateStates == nullptr || (m_GateStates[gate >> 3] & (1u << (gate & 7))) != 0;
}

void QueryExt::walkPortals(OcclusionBuffer& buffer)
{
    const int cells = m_Tome->getCellCount();
    const int gates = m_Tome->getGateCount();
    int top = 0;
    std::memset(m_Queued, 0, size_t(cells));
    for (int c = 0; c < cells; ++c)
    {
        if (buffer.isCellReached(c))
        {
            m_Stack[top++] = c;
            m_Queued[c] = 1;
        }
    }
    // Rectangles only grow and take their edges from a finite set, so the
    // walk ends; the cap only guards against pathological data.
    long steps = 0;
    const long maxSteps = long(cells) * long(gates + 1) * 4 + 64;
    while (top > 0)
    {
        if (++steps > maxSteps)
        {
            for (int c = 0; c < cells; ++c)
                buffer.cellRect(c) = kFullScreen;
            return;
        }
        const int c = m_Stack[--top];
        m_Queued[c] = 0;
        const ScreenRect from = buffer.cellRect(c);
        for (int g = 0; g < gates; ++g)
        {
            const TomeGate& gate = m_Tome->gate(g);
            if ((gate.cellA != c && gate.cellB != c) || gate.cellA == gate.cellB || !isGateOpen(g))
                continue;
            if (!buffer.boxInView(gate.min, gate.max))
                continue;
            const int other = gate.cellA == c ? gate.cellB : gate.cellA;
            const ScreenRect portal = buffer.pointInBox(gate.min, gate.max) ? kFullScreen : buffer.boxRect(gate.min, gate.max);
            const ScreenRect through = Intersect(from, portal);
            if (IsEmpty(through))
                continue;
            if (Unite(buffer.cellRect(other), through) && !m_Queued[other])
            {
                m_Stack[top++] = other;
                m_Queued[other] = 1;
            }
        }
    }
}

int QueryExt::queryPortalVisibility(uint32_t, Visibility& visibility, const CameraTransform& camera, float, float, const void*, int, int)
{
    OcclusionBuffer* buffer = visibility.getOutputBuffer();
    IndexList* objects = visibility.getOutputObjects();
    IndexList* clusters = visibility.getOutputClusters();
    if (objects != nullptr)
        objects->setSize(0);
    if (clusters != nullptr)
        clusters->setSize(0);
    if (m_Tome == nullptr)
        return ERROR_NO_TOME;
    if (buffer == nullptr)
        return ERROR_INVALID_INPUT;
    buffer->begin(m_Tome, camera);

    bool inside = false;
    for (int c = 0; c < m_Tome->getCellCount(); ++c)
    {
        const TomeCell& cell = m_Tome->cell(c);
        if (buffer->pointInBox(cell.min, cell.max))
        {
            buffer->cellRect(c) = kFullScreen;
            inside = true;
        }
    }
    if (!inside)
        return ERROR_OUTSIDE_SCENE;
    walkPortals(*buffer);
    buffer->setReady();

    if (clusters != nullptr)
        for (int c = 0; c < m_Tome->getCellCount(); ++c)
            if (buffer->isCellReached(c))
                clusters->pushBack(c);

    if (objects != nullptr)
    {
        for (int i = 0; i < m_Tome->getObjectCount(); ++i)
        {
            const TomeObject& object = m_Tome->object(i);
            if (!buffer->boxInView(object.min, object.max))
                continue;
            bool visible = object.cellCount == 0;
            bool haveRect = false;
            ScreenRect rect = kEmptyRect;
            for (int k = 0; k < object.cellCount && !visible; ++k)
            {
                const int cell = m_Tome->objectCell(object.firstCell + k);
                if (!buffer->isCellReached(cell))
                    continue;
                if (!haveRect)
                {
                    rect = buffer->boxRect(object.min, object.max);
                    haveRect = true;
                }
                visible = Overlap(rect, buffer->cellRect(cell));
            }
            if (visible && !objects->pushBack(i))
                break;
        }
    }
    return ERROR_OK;
}

int QueryExt::queryLocalLights(IndexList& output, uint32_t, const Vector4* spheres, int sphereCount, const IndexList& clusters, const IndexList& input)
{
    if (m_Tome == nullptr)
        return ERROR_NO_TOME;
    const int cells = m_Tome->getCellCount();
    std::memset(m_Queued, 0, size_t(cells));
    for (int i = 0; i < clusters.getSize(); ++i)
    {
        const int c = clusters.getPtr()[i];
        if (c >= 0 && c < cells)
            m_Queued[c] = 1;
    }
    // Read before written: with one list for both, the write never passes the read.
    const int count = input.getSize();
    const int* in = input.getPtr();
    int kept = 0;
    for (int i = 0; i < count && kept < output.getCapacity(); ++i)
    {
        const int light = in[i];
        bool keep = true;
        if (spheres != nullptr && light >= 0 && light < sphereCount)
        {
            bool touchesCell = false;
            bool touchesReached = false;
            for (int c = 0; c < cells && !touchesReached; ++c)
            {
                const TomeCell& cell = m_Tome->cell(c);
                if (SphereTouchesBox(spheres[light], cell.min, cell.max))
                {
                    touchesCell = true;
                    touchesReached = m_Queued[c] != 0;
                }
            }
            keep = touchesReached || !touchesCell;
        }
        if (keep)
            output.getPtr()[kept++] = light;
    }
    output.setSize(kept);
    return ERROR_OK;
}

int QueryExt::queryStaticShadowCasters(const ShadowCullerExt& culler, IndexList& output, int, int)
{
    output.setSize(0);
    const Tome* tome = culler.getTome();
    if (tome == nullptr || tome->getStatus() != 0)
        return ERROR_NO_TOME;
    for (int i = 0; i < tome->getObjectCount(); ++i)
        if (!output.pushBack(i))
            break;
    return ERROR_OK;
}

int QueryExt::queryDynamicShadowCasters(const ShadowCullerExt& culler, IndexList& output, const Vector3* bounds, int boxCount)
{
    output.setSize(0);
    const int count = bounds != nullptr ? std::min(boxCount, culler.getDynamicBoxCount()) : 0;
    for (int i = 0; i < count; ++i)
        if (!output.pushBack(i))
            break;
    return ERROR_OK;
}
} // namespace Umbra
