/*
 * Records where the object has been and turns the record into a drawn strip. TransformChanged only
 * raises m_Moved; UpdateRenderer then expires old points, adds at most one new point and grows the
 * bounds, and Render builds the strip from what is left. Positions and time stamps are parallel
 * lists, newest at the front, and must be pushed, popped and cleared together. The world-space
 * m_TrailBounds is shared: updates can only enlarge it, while a successful Render replaces it with
 * the box of the strip just built.
 */
#include "Runtime/Filters/Misc/TrailRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/VBO.h"

#include <algorithm>
#include <cmath>

namespace
{
const ProfilerInformation gTrailProfile("TrailRenderer.Render", kProfilerRender);
const int kEditorMetaFlag = 0x800;
const float kAutodestructDelay = -100.0f;

TrailRenderer::DestroyObjectFunction* gDestroyObject = nullptr;

void OnTransformChanged(void* receiver, int, MessageData&)
{
    // The receiver arrives as an untyped pointer and is taken back to Object first, so that the
    // step down to TrailRenderer can adjust the address if the base does not sit at the start.
    static_cast<TrailRenderer*>(static_cast<Object*>(receiver))->TransformChanged();
}

Camera* CurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
}

float CurrentTime()
{
    // Without a time manager every stamp and the current time are 0, so with a positive trail time
    // no point expires.
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetCurTime()) : 0.0f;
}
} // namespace

TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererTrail, label, mode), m_Moved(false), m_WasLong(false), m_TrailBounds(Vector3f::zero, Vector3f::zero), m_Time(5.0f),
      m_MinVertexDistance(0.1f), m_Autodestruct(false)
{
}

TrailRenderer::~TrailRenderer()
{
}

void TrailRenderer::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(TrailRenderer), kTransformChanged, &OnTransformChanged, kIntParameter);
}

void TrailRenderer::SetDestroyObjectFunction(DestroyObjectFunction* function)
{
    gDestroyObject = function;
}

void TrailRenderer::Reset()
{
    Super::Reset();
    for (int i = 0; i < 4; ++i)
        m_Colors.color[i] = ColorRGBA32(255, 255, 255, 255);
    // Only the last colour is transparent, which makes a default trail fade out at its end.
    m_Colors.color[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    // Makes the next update record the current position even if the object has not moved since.
    m_Moved = true;
    m_TrailPositions.clear();
    m_TimeStamps.clear();
}

void TrailRenderer::RepairSettings()
{
    const LineParameters defaults;
    // NaN is swapped for the default before clamping, so it never ends up at a limit. Negative
    // times are kept: with -1, a point stamped 10 is already expired at time 10, because 10 > 9.
    m_Time = ClampOrLow(std::isnan(m_Time) ? 5.0f : m_Time, -kMaxTrailTime, kMaxTrailTime);
    m_LineParameters.startWidth =
        ClampOrLow(std::isnan(m_LineParameters.startWidth) ? defaults.startWidth : m_LineParameters.startWidth, -kMaxTrailWidth, kMaxTrailWidth);
    m_LineParameters.endWidth =
        ClampOrLow(std::isnan(m_LineParameters.endWidth) ? defaults.endWidth : m_LineParameters.endWidth, -kMaxTrailWidth, kMaxTrailWidth);
    // Squared against the distance moved: beyond this the square overflows.
    m_MinVertexDistance = ClampOrLow(std::isnan(m_MinVertexDistance) ? 0.1f : m_MinVertexDistance, -1e18f, 1e18f);
}

void TrailRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    RepairSettings();
}

template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time", kEditorMetaFlag);
    transfer.Transfer(m_LineParameters.startWidth, "m_StartWidth", kEditorMetaFlag);
    transfer.Transfer(m_LineParameters.endWidth, "m_EndWidth", kEditorMetaFlag);
    transfer.Transfer(m_Colors, "m_Colors", kEditorMetaFlag);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    // Forgetting the earlier length means that turning autodestruct on later needs the trail to be
    // long once more before it can fire.
    if (transfer.IsReading() && !m_Autodestruct)
        m_WasLong = false;
    // A copy is read without the load's consistency pass.
    if (transfer.IsReading())
        RepairSettings();
}

void TrailRenderer::TransformChanged()
{
    Renderer::TransformChanged();
    // The position is not read here, so many moves between two updates cost one point at most.
    m_Moved = true;
}

float TrailRenderer::GetHalfMaxLineWidth() const
{
    // A script may set any finite width; past the limit the bounds would not
    // form a centre and extent.
    const float width = std::max(m_LineParameters.startWidth, m_LineParameters.endWidth);
    return std::min(width, kMaxTrailWidth) * 0.5f;
}

void TrailRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    const float now = CurrentTime();
    // The oldest point is at the back, so the loop can stop at the first one still young enough.
    // With a trail time of 5, a point stamped 10 survives at exactly 15 and goes at any later
    // time.
    while (!m_TimeStamps.empty() && now > m_TimeStamps.back() + m_Time)
    {
        m_TimeStamps.pop_back();
        m_TrailPositions.pop_back();
    }
    if (m_Moved)
    {
        // Distance is measured from the last recorded point, not from the last update, so slow
        // movement adds up. With a minimum of 0.1, a step of 0.05 gives 0.0025 against 0.01 and
        // records nothing; a few more steps the same way pass it.
        const Vector3f position = GetTransform().GetPosition();
        // A square past the float range is +inf, far enough for a new point; the
        // distance is held to 1e18, so its own square is finite.
        if (m_TrailPositions.empty() || SqrMagnitude(m_TrailPositions.front() - position) > m_MinVertexDistance * m_MinVertexDistance)
        {
            m_TrailPositions.push_front(position);
            m_TimeStamps.push_front(now);
        }
        // Growing around the newest point is enough, because older points were enclosed when they
        // were added. Expired points stay inside the box until Render replaces it.
        const float half = GetHalfMaxLineWidth();
        const Vector3f grow(half, half, half);
        m_TrailBounds.Encapsulate(m_TrailPositions.front() - grow);
        m_TrailBounds.Encapsulate(m_TrailPositions.front() + grow);
        BoundsChanged();
    }
    // Two points are the fewest that form a strip. Autodestruct therefore needs a trail that once
    // had two and has now dropped to one or none; a trail that never grew does not trigger it.
    if (m_TrailPositions.size() > 1)
    {
        m_WasLong = true;
    }
    else if (m_Autodestruct && m_WasLong && IsWorldPlaying() && gDestroyObject != nullptr)
    {
        if (Tovix::GameObject* go = GetGameObjectPtr())
            gDestroyObject(go, kAutodestructDelay);
    }
    UpdateManagerState(true);
    // Cleared last, after the block above has used it, so an object at rest adds no points.
    m_Moved = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    const Transform& transform = GetTransform();
    TransformInfo& info = m_TransformInfo;
    info.invScale = 1.0f;
    info.transformType = transform.CalculateTransformMatrix(info.worldMatrix);
    // The trail is recorded in world space, so the world box is the source and the local box is
    // derived from it, using position and rotation without scale.
    info.worldAABB = MinMaxToAABB(m_TrailBounds);
    InverseTransformAABB(info.worldAABB, transform.GetPosition(), transform.GetRotation(), info.localAABB);
}

void TrailRenderer::Render(int, const ChannelAssigns& channels)
{
    profiler_begin(&gTrailProfile, this);
    const size_t n = m_TrailPositions.size();
    Camera* camera = CurrentCamera();
    if (n < 2 || camera == nullptr)
    {
        profiler_end();
        return;
    }
    // The strip builder takes a contiguous array, which the list is not. The copy also lets the
    // head be moved without altering the recorded point.
    LinePoints points(n);
    std::copy(m_TrailPositions.begin(), m_TrailPositions.end(), points.data());
    // The head sits on the object, wherever it moved since the last point.
    points.data()[0] = GetTransform().GetPosition();
    MinMaxAABB bounds;
    // The builder reads its colours through the line parameters, so they are set before every
    // build.
    m_LineParameters.gradient = m_Colors.color;
    if (BuildLineStrip(m_LineParameters, points.data(), n, *camera, bounds))
    {
        const float half = GetHalfMaxLineWidth();
        const Vector3f grow(half, half, half);
        const MinMaxAABB widened(bounds.GetMin() - grow, bounds.GetMax() + grow);
        // The new box may be smaller than the old one, which is how space left by expired points
        // is given back. Equal boxes skip BoundsChanged.
        if (widened.GetMin() != m_TrailBounds.GetMin() || widened.GetMax() != m_TrailBounds.GetMax())
        {
            m_TrailBounds = widened;
            BoundsChanged();
        }
        SubmitLineStrip(*camera, *this, channels);
    }
    profiler_end();
}

IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)
IMPLEMENT_CLASS_FULL(TrailRenderer, &TrailRenderer::InitializeClass, nullptr, nullptr)
