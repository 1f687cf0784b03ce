/*
 * Works out which cells, objects and lights a camera can see in a world of box-shaped cells joined
 * by gates. queryPortalVisibility gives the cells that hold the camera the full screen,
 * walkPortals narrows that rectangle through each open gate, and the cells reached are handed to
 * the OcclusionBuffer, which answers box tests later. The cluster list filled on the way is the
 * input for queryLocalLights. Where a test cannot decide, it keeps the item, so results may hold
 * too much. The walk uses scratch arrays inside QueryExt, so one object must not run two queries
 * at the same time.
 */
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
// Measured on screen, where the whole view spans 2. It keeps rounding from separating rectangles
// that just meet.
const float kRectSlack = 1e-4f;

// Screen coordinates after the division by w, with the view running from -1 to 1 on both axes.
const ScreenRect kFullScreen = {-1.0f, -1.0f, 1.0f, 1.0f};
// Minimum above maximum marks a cell that has not been reached.
const ScreenRect kEmptyRect = {1.0f, 1.0f, -1.0f, -1.0f};

// A rectangle of zero width is not empty, so a gate seen exactly edge-on still lets the walk
// through.
bool IsEmpty(const ScreenRect& r)
{
    return r.minX > r.maxX || r.minY > r.maxY;
}

bool IsFull(const ScreenRect& r)
{
    return r.minX <= -1.0f && r.minY <= -1.0f && r.maxX >= 1.0f && r.maxY >= 1.0f;
}

// Rectangles that end at 0.2 and start at 0.20005 still count as meeting.
bool Overlap(const ScreenRect& a, const ScreenRect& b)
{
    return a.minX <= b.maxX + kRectSlack && b.minX <= a.maxX + kRectSlack && a.minY <= b.maxY + kRectSlack && b.minY <= a.maxY + kRectSlack;
}

// Disjoint inputs give a minimum above the maximum, which IsEmpty recognises: 0 to 0.2 with 0.5 to
// 1 gives 0.5 to 0.2.
ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b)
{
    return {std::max(a.minX, b.minX), std::max(a.minY, b.minY), std::min(a.maxX, b.maxX), std::min(a.maxY, b.maxY)};
}

// Grows a to hold b; true when it grew.
bool Unite(ScreenRect& a, const ScreenRect& b)
{
    // An empty result of Intersect still has numbers in its edges, and the minimum and maximum
    // below would take them in.
    if (IsEmpty(b))
        return false;
    if (IsEmpty(a))
    {
        a = b;
        return true;
    }
    // The result is one rectangle around both, so it also covers the gap between two doors: -0.5
    // to -0.3 and 0.3 to 0.5 become -0.5 to 0.5. That can only keep more.
    const ScreenRect u = {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
    // Strict comparisons: an equal or smaller rectangle is no growth, which is what lets
    // walkPortals come to an end.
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

// Sums the squared distance from the centre to the nearest point of the box, axis by axis, and
// compares it with the squared radius, so no root is needed. A sphere at x 6 with radius 2 is 1
// away from a room that ends at x 5, and 1 <= 4 means it touches.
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

// Outside when the whole box lies below the (normalised) plane by more than the slack.
bool BoxOutsidePlane(const Vector4& p, const float* centre, const float* extent)
{
    // side is the signed distance of the centre from the plane, reach is how far the box extends
    // towards its inner side. For a plane that keeps z >= -12 and a box from z -16 to -15, side is
    // -3.5 and reach 0.5; the sum of -3 puts the whole box outside.
    const float side = p.v[0] * centre[0] + p.v[1] * centre[1] + p.v[2] * centre[2] + p.v[3];
    const float reach = std::fabs(p.v[0]) * extent[0] + std::fabs(p.v[1]) * extent[1] + std::fabs(p.v[2]) * extent[2];
    return side + reach < -kPlaneSlack;
}

Vector4 Normalised(const Vector4& p)
{
    const float length = std::sqrt(p.v[0] * p.v[0] + p.v[1] * p.v[1] + p.v[2] * p.v[2]);
    // Written as a negation so that a NaN length is caught too. The plane returned puts every box
    // at distance 1 inside.
    if (!(length > 0.0f))
        return Vector4{{0.0f, 0.0f, 0.0f, 1.0f}}; // keeps everything
    // The distance is scaled along with the normal, so that the slack is a length in world units.
    return Vector4{{p.v[0] / length, p.v[1] / length, p.v[2] / length, p.v[3] / length}};
}
} // namespace

// The storage belongs to the caller and must outlive the list. Without storage the capacity is 0,
// so pushBack refuses and nothing is written. The size is set last because it is clamped to the
// capacity.
IndexList::IndexList(int* storage, int capacity, int size)
    : m_Storage(storage)
    , m_Capacity(storage != nullptr && capacity > 0 ? capacity : 0)
    , m_Size(0)
{
    setSize(size);
}

// Changes only the count; growing the list exposes whatever the storage already holds.
void IndexList::setSize(int size)
{
    m_Size = std::clamp(size, 0, m_Capacity);
}

// False means the list is full and the value was dropped; the object and shadow caster loops stop
// on it.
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
    // Eight gates share a byte: gate 10 is bit 2 of byte 1. The storage must reach as far as byte
    // gate >> 3, since its size is not kept here.
    const uint8_t bit = uint8_t(1u << (gate & 7));
    if (open)
        m_Storage[gate >> 3] |= bit;
    else
        m_Storage[gate >> 3] &= uint8_t(~bit);
}

bool GateStateVector::getState(int gate) const
{
    // Missing storage reads as closed here, while QueryExt::isGateOpen takes missing states as
    // open.
    return gate >= 0 && m_Storage != nullptr && (m_Storage[gate >> 3] & (1u << (gate & 7))) != 0;
}

CameraTransform::CameraTransform()
    : m_WorldToClip()
    , m_Position()
    , m_UserPlanes()
    , m_UserPlaneCount(0)
{
    // Elements 0, 5, 10 and 15 form the diagonal, so a new camera starts with the identity matrix.
    for (int i = 0; i < 4; ++i)
        m_WorldToClip.m[i * 5] = 1.0f;
}

void CameraTransform::setUserClipPlanes(const Vector4* planes, int count)
{
    // The planes are copied, so the caller's array may go. Planes beyond the maximum are dropped,
    // and null clears the set.
    m_UserPlaneCount = planes == nullptr ? 0 : std::clamp(count, 0, int(kMaxUserClipPlanes));
    for (int i = 0; i < m_UserPlaneCount; ++i)
        m_UserPlanes[i] = planes[i];
}

// Leaves the user clip planes as they are, so they carry over when the camera moves.
void CameraTransform::set(const Matrix4x4& worldToClip, const Vector3& position, int, int)
{
    m_WorldToClip = worldToClip;
    m_Position = position;
}

OcclusionBuffer::OcclusionBuffer()
    : m_Tome(nullptr)
    , m_WorldToClip()
    , m_Position()
    , m_Planes()
    , m_PlaneCount(0)
    , m_Ready(false)
    , m_Overflow(false)
    , m_CellsTile(false)
    , m_CellsMin()
    , m_CellsMax()
    , m_ReachedMin()
    , m_ReachedMax()
    , m_ReachedCount(0)
{
}

// Starts a new query and must come before pointInBox, boxInView, boxRect and addReachedCell, which
// read the camera data set here.
void OcclusionBuffer::begin(const Tome* tome, const CameraTransform& camera, bool cellsTile, const float* cellsMin, const float* cellsMax)
{
    m_Tome = tome;
    m_CellsTile = cellsTile;
    for (int a = 0; a < 3; ++a)
    {
        m_CellsMin[a] = cellsMin[a];
        m_CellsMax[a] = cellsMax[a];
        // Bounds turned inside out, so that the first reached cell replaces them.
        m_ReachedMin[a] = HUGE_VALF;
        m_ReachedMax[a] = -HUGE_VALF;
    }
    m_WorldToClip = camera.getWorldToClip();
    m_Position = camera.getPosition();
    // Until setReady is called the buffer rules nothing out, so a query that returns early leaves
    // no answers from the one before.
    m_Ready = false;
    m_Overflow = false;
    m_ReachedCount = 0;
    // Rows of the column-major matrix: left r3+r0, right r3-r0, bottom r3+r1,
    // top r3-r1, near r3+r2, far r3-r2.
    const float* m = m_WorldToClip.m;
    // Even entries add the row and odd ones subtract it, so planes 0 to 3 are the sides, 4 is near
    // and 5 far. Near as r3+r2 goes with a clip depth from -w to w.
    const int rows[6] = {0, 0, 1, 1, 2, 2};
    for (int p = 0; p < 6; ++p)
    {
        const float sign = (p & 1) ? -1.0f : 1.0f;
        Vector4 plane;
        for (int c = 0; c < 4; ++c)
            plane.v[c] = m[c * 4 + 3] + sign * m[c * 4 + rows[p]];
        m_Planes[p] = Normalised(plane);
    }
    m_PlaneCount = 6;
    // User planes follow from index 6; testAABBVisibility counts on the side planes being the
    // first four.
    for (int i = 0; i < camera.getUserClipPlaneCount(); ++i)
        m_Planes[m_PlaneCount++] = Normalised(camera.getUserClipPlane(i));
}

void OcclusionBuffer::addReachedCell(int cell, const ScreenRect& rect)
{
    // Past the limit only the flag is set. The list is then incomplete, so testAABBVisibility
    // stops using it.
    if (m_ReachedCount >= kMaxReachedCells)
    {
        m_Overflow = true;
        return;
    }
    ReachedCell& reached = m_Reached[m_ReachedCount++];
    // A full-screen cell is stored as -1 - cell: cell 0 becomes -1 and cell 3 becomes -4. Plain
    // negation could not mark cell 0. The same formula turns it back.
    reached.cell = IsFull(rect) ? -1 - cell : cell;
    // x/w >= x0 is (row0 - x0 row3) . p >= 0 wherever w > 0; behind the
    // camera nothing is seen, so the planes hold for the whole box.
    const float* m = m_WorldToClip.m;
    const float x0 = rect.minX - kRectSlack, x1 = rect.maxX + kRectSlack, y0 = rect.minY - kRectSlack, y1 = rect.maxY + kRectSlack;
    for (int c = 0; c < 4; ++c)
    {
        const float r0 = m[c * 4], r1 = m[c * 4 + 1], r3 = m[c * 4 + 3];
        // Each edge becomes a plane through the eye and one side of the rectangle. Box tests can
        // then run in world space without projecting the box.
        reached.edges[0].v[c] = r0 - x0 * r3;
        reached.edges[1].v[c] = x1 * r3 - r0;
        reached.edges[2].v[c] = r1 - y0 * r3;
        reached.edges[3].v[c] = y1 * r3 - r1;
    }
    for (Vector4& edge : reached.edges)
        edge = Normalised(edge);
    const TomeCell& box = m_Tome->cell(cell);
    for (int a = 0; a < 3; ++a)
    {
        // Bounds around all reached cells let testAABBVisibility skip the loop over them for a box
        // that lies elsewhere.
        m_ReachedMin[a] = std::min(m_ReachedMin[a], box.min[a]);
        m_ReachedMax[a] = std::max(m_ReachedMax[a], box.max[a]);
    }
}

// Rejects a box only when a single plane has all of it outside. A large box near a corner of the
// view can pass although none of it is visible.
bool OcclusionBuffer::boxInView(const float* min, const float* max) const
{
    const float centre[3] = {(min[0] + max[0]) * 0.5f, (min[1] + max[1]) * 0.5f, (min[2] + max[2]) * 0.5f};
    const float extent[3] = {(max[0] - min[0]) * 0.5f, (max[1] - min[1]) * 0.5f, (max[2] - min[2]) * 0.5f};
    for (int i = 0; i < m_PlaneCount; ++i)
        if (BoxOutsidePlane(m_Planes[i], centre, extent))
            return false;
    return true;
}

ScreenRect OcclusionBuffer::boxRect(const float* min, const float* max) const
{
    const float* m = m_WorldToClip.m;
    // Starts inside out, so that the first corner sets all four edges.
    ScreenRect rect = {HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three bits of the corner number choose maximum or minimum on x, y and z: corner 5
        // takes the maximum x, minimum y and maximum z.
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
    // A box wholly off the screen comes out empty here, which IsEmpty detects.
    return Intersect(rect, kFullScreen);
}

// The slack makes a camera on a face shared by two cells count as inside both, so rounding cannot
// leave it in neither.
bool OcclusionBuffer::pointInBox(const float* min, const float* max) const
{
    const float* p = m_Position.v;
    for (int a = 0; a < 3; ++a)
        if (p[a] < min[a] - kPlaneSlack || p[a] > max[a] + kPlaneSlack)
            return false;
    return true;
}

int OcclusionBuffer::testAABBVisibility(const Vector3& min, const Vector3& max, int) const
{
    // Without a finished query there is no ground to hide anything.
    if (!m_Ready || m_Tome == nullptr)
        return 1;
    // Cheap box tests first: most boxes lie in cells nobody sees.
    if (!m_Overflow && BoxesOverlap(min.v, max.v, m_ReachedMin, m_ReachedMax))
    {
        const float centre[3] = {(min.v[0] + max.v[0]) * 0.5f, (min.v[1] + max.v[1]) * 0.5f, (min.v[2] + max.v[2]) * 0.5f};
        const float extent[3] = {(max.v[0] - min.v[0]) * 0.5f, (max.v[1] - min.v[1]) * 0.5f, (max.v[2] - min.v[2]) * 0.5f};
        // One cell that shows the box is enough. The planes are tested against the whole box, not
        // just its part in that cell, which errs towards visible.
        for (int i = 0; i < m_ReachedCount; ++i)
        {
            const ReachedCell& reached = m_Reached[i];
            const int c = reached.cell < 0 ? -1 - reached.cell : reached.cell;
            const TomeCell& cell = m_Tome->cell(c);
            if (!BoxesOverlap(min.v, max.v, cell.min, cell.max))
                continue;
            // A rectangle's edges stand for the side planes of the frustum;
            // near, far and the user planes still apply.
            const int firstPlane = reached.cell < 0 ? 0 : 4;
            bool outside = false;
            for (int p = firstPlane; p < m_PlaneCount && !outside; ++p)
                outside = BoxOutsidePlane(m_Planes[p], centre, extent);
            if (reached.cell >= 0)
                for (int e = 0; e < 4 && !outside; ++e)
                    outside = BoxOutsidePlane(reached.edges[e], centre, extent);
            if (!outside)
                return 1;
        }
    }
    // Some reached cells are missing from the list, so only the view planes may hide the box.
    if (m_Overflow)
        return boxInView(min.v, max.v) ? 1 : 0;
    // Seen through no reached cell: hidden if some cell holds it, for space
    // that no cell covers holds no known wall.
    bool inCell = false;
    // When the cells fill their bounds without gaps, a box inside those bounds must lie in some
    // cell, and the search below can be left out.
    if (m_CellsTile && min.v[0] >= m_CellsMin[0] && min.v[1] >= m_CellsMin[1] && min.v[2] >= m_CellsMin[2] && max.v[0] <= m_CellsMax[0] &&
        max.v[1] <= m_CellsMax[1] && max.v[2] <= m_CellsMax[2])
        inCell = true;
    for (int c = 0; c < m_Tome->getCellCount() && !inCell; ++c)
    {
        const TomeCell& cell = m_Tome->cell(c);
        // Touching one cell is enough, even if the rest of the box lies where no cell is.
        inCell = BoxesOverlap(min.v, max.v, cell.min, cell.max);
    }
    // Visible only if no cell holds the box and it is in view, such as a box beyond the last room
    // in front of the camera.
    return inCell || !boxInView(min.v, max.v) ? 0 : 1;
}

Visibility::Visibility(IndexList* outputObjects, OcclusionBuffer* buffer)
    : m_Objects(outputObjects)
    , m_Buffer(buffer)
    , m_Clusters(nullptr)
{
}

// Missing bounds or a negative count give a box count of 0, so the dynamic query returns an empty
// list.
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

// A tome with a nonzero status is treated as no tome, so later queries return ERROR_NO_TOME and
// never read its content. The tome is not owned and must outlive the query.
Query::Query(const Tome* tome)
    : m_Tome(tome != nullptr && tome->getStatus() == 0 ? tome : nullptr)
    , m_GateStates(nullptr)
    , m_DebugRenderer(nullptr)
{
}

Query::~Query() = default;

// Keeps the address of the bits, not of the vector object. The storage must stay alive, and
// changes to it take effect in the next query without another call. Null opens each gate.
void Query::setGateStates(const GateStateVector* states)
{
    m_GateStates = states != nullptr ? states->getStorage() : nullptr;
}

QueryExt::QueryExt(const Tome* tome)
    : Query(tome)
    , m_CellsTile(false)
    , m_CellsMin()
    , m_CellsMax()
{
    // Without cells m_CellsTile stays false.
    const int cells = m_Tome != nullptr ? m_Tome->getCellCount() : 0;
    if (cells == 0)
        return;
    // Tiled when no two cells share volume and together they fill their bounds.
    double volume = 0.0;
    for (int a = 0; a < 3; ++a)
    {
        m_CellsMin[a] = HUGE_VALF;
        m_CellsMax[a] = -HUGE_VALF;
    }
    bool disjoint = true;
    for (int i = 0; i < cells && disjoint; ++i)
    {
        const TomeCell& a = m_Tome->cell(i);
        // Sums the volumes to compare them with the volume of the common bounds. Four rooms of 400
        // each make 1600; laid out as a row of three with one beside it, their bounds hold 2400,
        // so they do not tile.
        volume += double(a.max[0] - a.min[0]) * double(a.max[1] - a.min[1]) * double(a.max[2] - a.min[2]);
        for (int k = 0; k < 3; ++k)
        {
            m_CellsMin[k] = std::min(m_CellsMin[k], a.min[k]);
            m_CellsMax[k] = std::max(m_CellsMax[k], a.max[k]);
        }
        for (int j = i + 1; j < cells && disjoint; ++j)
        {
            const TomeCell& b = m_Tome->cell(j);
            bool share = true;
            // Strict comparisons: cells that only share a face do not share volume.
            for (int k = 0; k < 3; ++k)
                share = share && a.min[k] < b.max[k] && b.min[k] < a.max[k];
            disjoint = !share;
        }
    }
    // If the loop stopped early these bounds are incomplete, but then disjoint is false and
    // decides the result.
    const double bounds = double(m_CellsMax[0] - m_CellsMin[0]) * double(m_CellsMax[1] - m_CellsMin[1]) * double(m_CellsMax[2] - m_CellsMin[2]);
    // Exact for cells whose faces meet; anything short of that walks the cells.
    m_CellsTile = disjoint && volume >= bounds * (1.0 - 1e-9);
}

bool QueryExt::isGateOpen(int gate) const
{
    return m_GateStates == nullptr || (m_GateStates[gate >> 3] & (1u << (gate & 7))) != 0;
}

// Spreads the rectangles from the camera's cells through open gates until no cell gains anything.
// On entry the cells that hold the camera must have the full screen and the others the empty
// rectangle.
void QueryExt::walkPortals(const OcclusionBuffer& buffer)
{
    const int cells = m_Tome->getCellCount();
    const int gates = m_Tome->getGateCount();
    int top = 0;
    // Marks the cells now on the stack. Each is there at most once, so the stack never needs more
    // entries than there are cells.
    std::memset(m_Queued, 0, size_t(cells));
    for (int c = 0; c < cells; ++c)
    {
        if (isReached(c))
        {
            m_Stack[top++] = c;
            m_Queued[c] = 1;
        }
    }
    // Rectangles only grow and take their edges from a finite set, so the
    // walk ends; the cap only guards against pathological data.
    long steps = 0;
    // For 4 cells and 3 gates this allows 4 * 4 * 4 + 64 = 128 steps.
    const long maxSteps = long(cells) * long(gates + 1) * 4 + 64;
    while (top > 0)
    {
        if (++steps > maxSteps)
        {
            // Giving up means the full screen for each cell, which shows too much rather than
            // hiding something visible.
            for (int c = 0; c < cells; ++c)
                m_CellRects[c] = kFullScreen;
            return;
        }
        const int c = m_Stack[--top];
        // Cleared before the gates are followed, so that the cell can be queued again if its
        // rectangle grows later.
        m_Queued[c] = 0;
        const ScreenRect from = m_CellRects[c];
        for (int g = 0; g < gates; ++g)
        {
            const TomeGate& gate = m_Tome->gate(g);
            // A gate works in both directions; one that joins a cell to itself leads nowhere.
            if ((gate.cellA != c && gate.cellB != c) || gate.cellA == gate.cellB || !isGateOpen(g))
                continue;
            // Includes near, far and the user planes, so a gate cut off by a user plane also ends
            // the walk there.
            if (!buffer.boxInView(gate.min, gate.max))
                continue;
            const int other = gate.cellA == c ? gate.cellB : gate.cellA;
            // From inside the opening the gate does not limit the view.
            const ScreenRect portal = buffer.pointInBox(gate.min, gate.max) ? kFullScreen : buffer.boxRect(gate.min, gate.max);
            // Two doors in line leave only what both show: if the first spans about -0.19 to 0.19
            // in x and the second -0.09 to 0.09, the room behind gets the narrower one.
            const ScreenRect through = Intersect(from, portal);
            if (IsEmpty(through))
                continue;
            // A cell is visited again only when it gained something. The way back into a camera
            // cell adds nothing, since that cell already has the full screen.
            if (Unite(m_CellRects[other], through) && !m_Queued[other])
            {
                m_Stack[top++] = other;
                m_Queued[other] = 1;
            }
        }
    }
}

// Fills the object and cluster lists with ascending indices and makes the buffer ready for box
// tests. Both lists are optional, the buffer is not.
int QueryExt::queryPortalVisibility(uint32_t, Visibility& visibility, const CameraTransform& camera, float, float, const void*, int, int)
{
    OcclusionBuffer* buffer = visibility.getOutputBuffer();
    IndexList* objects = visibility.getOutputObjects();
    IndexList* clusters = visibility.getOutputClusters();
    // Emptied before the checks, so that an early return leaves no results of an earlier query.
    if (objects != nullptr)
        objects->setSize(0);
    if (clusters != nullptr)
        clusters->setSize(0);
    if (m_Tome == nullptr)
        return ERROR_NO_TOME;
    if (buffer == nullptr)
        return ERROR_INVALID_INPUT;
    // Must come before the loop below, since pointInBox reads the camera position stored here.
    buffer->begin(m_Tome, camera, m_CellsTile, m_CellsMin, m_CellsMax);

    bool inside = false;
    for (int c = 0; c < m_Tome->getCellCount(); ++c)
    {
        const TomeCell& cell = m_Tome->cell(c);
        const bool here = buffer->pointInBox(cell.min, cell.max);
        // More than one cell can hold the camera; each then starts with the full screen.
        m_CellRects[c] = here ? kFullScreen : kEmptyRect;
        inside = inside || here;
    }
    // Returns before setReady, so the buffer hides nothing.
    if (!inside)
        return ERROR_OUTSIDE_SCENE;
    walkPortals(*buffer);

    for (int c = 0; c < m_Tome->getCellCount(); ++c)
    {
        if (!isReached(c))
            continue;
        // Done after the walk, because a rectangle may grow until the walk ends.
        buffer->addReachedCell(c, m_CellRects[c]);
        if (clusters != nullptr)
            clusters->pushBack(c);
    }
    buffer->setReady();

    if (objects != nullptr)
    {
        for (int i = 0; i < m_Tome->getObjectCount(); ++i)
        {
            const TomeObject& object = m_Tome->object(i);
            if (!buffer->boxInView(object.min, object.max))
                continue;
            // An object that touches no cell cannot be judged by the walk, so being in view is
            // enough.
            bool visible = object.cellCount == 0;
            bool haveRect = false;
            ScreenRect rect = kEmptyRect;
            for (int k = 0; k < object.cellCount && !visible; ++k)
            {
                const int cell = m_Tome->objectCell(object.firstCell + k);
                if (!isReached(cell))
                    continue;
                // The projection is done once, and only for objects that touch a reached cell.
                if (!haveRect)
                {
                    rect = buffer->boxRect(object.min, object.max);
                    haveRect = true;
                }
                // Hides an object whose room is reached but which lies off to the side of the
                // door: on screen it might start at 0.40 while the room's rectangle ends at 0.19.
                visible = Overlap(rect, m_CellRects[cell]);
            }
            // A full list ends the search, and the query still returns ERROR_OK.
            if (visible && !objects->pushBack(i))
                break;
        }
    }
    return ERROR_OK;
}

// Keeps the lights whose sphere touches a cell from clusters, which is normally the list that
// queryPortalVisibility filled. Without a tome the output is left untouched.
int QueryExt::queryLocalLights(IndexList& output, uint32_t, const Vector4* spheres, int sphereCount, const IndexList& clusters, const IndexList& input)
{
    if (m_Tome == nullptr)
        return ERROR_NO_TOME;
    const int cells = m_Tome->getCellCount();
    // Reuses the walk's marks, here as the set of reached cells; indices outside the tome are
    // skipped.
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
        // A light without a sphere cannot be judged and is kept.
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
            // Dropped only if the sphere touches cells and none of them was reached. A light
            // outside all cells is kept.
            keep = touchesReached || !touchesCell;
        }
        if (keep)
            output.getPtr()[kept++] = light;
    }
    // Set only at the end, so that a list shared with the input keeps its old size while it is
    // read.
    output.setSize(kept);
    return ERROR_OK;
}

// Returns each object of the culler's tome as a caster, in index order up to the capacity; the
// light direction plays no part.
int QueryExt::queryStaticShadowCasters(const ShadowCullerExt& culler, IndexList& output, int, int)
{
    output.setSize(0);
    const Tome* tome = culler.getTome();
    // The culler stores its tome unchecked, so the status is tested here and not only null.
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
    // Takes the smaller of the two counts. Only their number matters, as the boxes themselves are
    // not read; a negative count gives an empty list.
    const int count = bounds != nullptr ? std::min(boxCount, culler.getDynamicBoxCount()) : 0;
    for (int i = 0; i < count; ++i)
        if (!output.pushBack(i))
            break;
    return ERROR_OK;
}
} // namespace Umbra
