/*
 * Keeps the points, widths and colours of a line in a renderer component and draws them as a strip
 * facing the current camera. The setters and loading change the stored state, and those that can
 * move the line mark the bounds dirty; UpdateTransformInfo later works out the local and world
 * boxes from the points. Render stores no geometry: at each call it brings the points to world
 * space and has the line builder make and submit a new strip.
 */
#include "Runtime/Filters/Misc/LineRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
const int kEditorMetaFlag = 0x800;

Camera* CurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
}
} // namespace

LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode) : Super(kRendererLine, label, mode), m_UseWorldSpace(false)
{
    // There are no positions yet; Reset, loading or SetVertexCount shows the renderer once there
    // are two.
    SetVisible(false);
}

LineRenderer::~LineRenderer()
{
}

void LineRenderer::InitializeClass()
{
    // Lets data stored under "m_WorldSpace" load into the field that Transfer names
    // "m_UseWorldSpace".
    RegisterAllowNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    m_Positions = {Vector3f(0, 0, 0), Vector3f(0, 0, 1)};
    m_Parameters.color1 = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.color2 = ColorRGBA32(255, 255, 255, 255);
    SetVisible(true);
}

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Stored data may hold fewer than two positions, and Render draws nothing for those.
    SetVisible(m_Positions.size() >= 2);
    if ((int(mode) & int(kDidLoadFromDisk)) == 0)
        BoundsChanged();
}

void LineRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    bool repaired = false;
    Vector3f previous(0.0f, 0.0f, 0.0f);
    for (Vector3f& position : m_Positions)
    {
        if (!IsFinite(position))
        {
            position = previous;
            repaired = true;
        }
        // Set after the repair, so a run of bad positions all take the last good one: (1, 0, 0),
        // NaN, NaN becomes (1, 0, 0) three times.
        previous = position;
    }
    // Only finiteness is checked here; zero and negative widths stay as stored.
    for (float* width : {&m_Parameters.startWidth, &m_Parameters.endWidth})
        if (!std::isfinite(*width))
        {
            *width = 1.0f;
            repaired = true;
        }
    if (repaired)
        DebugStringToFile("LineRenderer: stored positions or widths that are not finite are replaced", 0, __FILE__, __LINE__,
                          kLogModeWarning, GetInstanceID());
}

template<class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The strings are the keys of the stored data: renaming one needs a name conversion such as
    // the one in InitializeClass, or older data loses the value.
    transfer.Transfer(m_Positions, "m_Positions", kEditorMetaFlag);
    transfer.Transfer(m_Parameters, "m_Parameters", kEditorMetaFlag);
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}

void LineRenderer::SetVertexCount(int count)
{
    if (count < 0)
    {
        ErrorString("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!");
        count = 0;
    }
    UpdateManagerState(true);
    // Growing keeps the existing points and adds the new ones at the origin; shrinking drops
    // points from the end. Going from 3 to 1 therefore also hides the renderer on the next line.
    m_Positions.resize(size_t(count), Vector3f::zero);
    SetVisible(m_Positions.size() >= 2);
    BoundsChanged();
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    UpdateManagerState(true);
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (index < 0 || size_t(index) >= m_Positions.size())
        ErrorString("LineRenderer.SetPosition index out of bounds!");
    else
        m_Positions[size_t(index)] = position;
    BoundsChanged();
}

void LineRenderer::SetUseWorldSpace(bool useWorldSpace)
{
    m_UseWorldSpace = useWorldSpace;
    UpdateManagerState(true);
    BoundsChanged();
}

void LineRenderer::SetWidth(float startWidth, float endWidth)
{
    m_Parameters.startWidth = startWidth;
    m_Parameters.endWidth = endWidth;
    BoundsChanged();
}

// Colours don't move the line, so the bounds are not marked here, unlike in the other setters.
void LineRenderer::SetColors(const ColorRGBAf& start, const ColorRGBAf& end)
{
    m_Parameters.color1 = LineColorBytes(start);
    m_Parameters.color2 = LineColorBytes(end);
}

void LineRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    if (IsBoundsDirty())
        BoundsChanged();
}

void LineRenderer::UpdateTransformInfo()
{
    const Transform& transform = GetTransform();
    TransformInfo& info = m_TransformInfo;
    // This goes before the bounds because the local-space branch below uses the world matrix; when
    // the transform is not dirty, the matrix from an earlier call serves.
    if (IsTransformDirty())
    {
        info.invScale = 1.0f;
        info.transformType = transform.CalculateTransformMatrix(info.worldMatrix);
    }
    if (!IsBoundsDirty())
        return;
    MinMaxAABB box(Vector3f::zero, Vector3f::zero);
    if (!m_Positions.empty())
    {
        // Starts again from an empty box so that the origin is not drawn in: points at x = 5 and x
        // = 6 give 5 to 6, not 0 to 6. Only a line without positions keeps the zero box.
        box = MinMaxAABB();
        for (const Vector3f& p : m_Positions)
            box.Encapsulate(p);
    }
    const AABB bounds = MinMaxToAABB(box);
    // The box of the points is exact in the space they are stored in; the other box is derived
    // from it by a transform.
    if (m_UseWorldSpace)
    {
        info.worldAABB = bounds;
        TransformAABB(bounds, transform.GetWorldToLocalMatrix(), info.localAABB);
    }
    else
    {
        info.localAABB = bounds;
        TransformAABB(bounds, info.worldMatrix, info.worldAABB);
    }
}

void LineRenderer::Render(int, const ChannelAssigns& channels)
{
    const size_t n = m_Positions.size();
    Camera* camera = CurrentCamera();
    // Build3DLine needs two points, and the strip has no facing without a camera.
    if (n < 2 || camera == nullptr)
        return;
    LinePoints points(n);
    if (m_UseWorldSpace)
        std::copy(m_Positions.begin(), m_Positions.end(), points.data());
    else
    {
        // The builder's matrix goes from world to camera, so local positions must be brought to
        // world space first.
        const Transform& transform = GetTransform();
        for (size_t i = 0; i < n; ++i)
            points.data()[i] = transform.TransformPoint(m_Positions[i]);
    }
    MinMaxAABB bounds;
    // When the vertex buffer gives no chunk, the line is left out of this draw.
    if (BuildLineStrip(m_Parameters, points.data(), n, *camera, bounds))
        SubmitLineStrip(*camera, *this, channels);
}

IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)
IMPLEMENT_CLASS_FULL(LineRenderer, &LineRenderer::InitializeClass, nullptr, nullptr)
