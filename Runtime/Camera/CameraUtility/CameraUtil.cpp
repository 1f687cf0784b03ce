/*
 * Converts rectangles and points between window, viewport and world space, and loads the matching
 * viewports and matrices into the graphics device. A float rectangle is rounded to integers,
 * flipped if the device and its active target call for it, and then set. The flip and the
 * half-texel shift both depend on colour target 0, so the target has to be bound before they are
 * worked out. Clip planes are derived from the projection and view held by the device, so those
 * must be set first. The guard types copy the device's matrices when built and put them back when
 * destroyed.
 */
#include "Runtime/Camera/CameraUtility/CameraUtil.h"

#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Vector4.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// Below this |w| a point lies on the camera plane.
const float kOnCameraPlane = 1e-7f;

bool IsRenderTextureActive(const GfxDevice& device)
{
    return device.GetActiveRenderTexture(0) != nullptr;
}

Vector4f Row(const Matrix4x4f& m, int row)
{
    return Vector4f(m.Get(row, 0), m.Get(row, 1), m.Get(row, 2), m.Get(row, 3));
}

// Builds the plane a + sign * b and divides normal and distance by the same length, so the
// distance is in world units.
Plane NormalizedPlane(const Vector4f& a, const Vector4f& b, float sign)
{
    const Vector3f normal(a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z);
    // A script's projection matrix may hold rows near the float range.
    const double length = MagnitudeNoOverflow(normal);
    // Written as a negated test so that a NaN length also ends here instead of being divided by.
    if (!(length > 0.0))
        return Plane(normal * 0.0f, 0.0f);
    // A length that float holds exactly is divided out in float. One beyond its range, such as
    // 5e38 from three components of 3e38, takes the double path, as its float reciprocal would
    // collapse to 0 and erase the plane.
    if (double(float(length)) == length)
    {
        const float scale = 1.0f / float(length);
        return Plane(normal * scale, (a.w + sign * b.w) * scale);
    }
    return Plane(DivideWide(normal, length), float((double(a.w) + double(sign) * b.w) / length));
}

// Looked up once. The index starts at -1, which makes SetClippingPlaneShaderProps write nothing if
// the name is unknown.
int ClipPlaneVectorIndex()
{
    static const int index = [] {
        int found = -1;
        IsVectorBuiltinParam("tovix_CameraWorldClipPlanes0", &found);
        return found;
    }();
    return index;
}
} // namespace

void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& out)
{
    out.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void GetHalfTexelOffsets(const GfxDevice& device, float& x, float& y)
{
    x = 0.0f;
    y = 0.0f;
    if (!device.UsesHalfTexelOffset())
        return;
    x = 0.5f;
    // The vertical shift changes sign between a render texture and the screen.
    y = IsRenderTextureActive(device) ? 0.5f : -0.5f;
}

void ApplyTexelOffsetsToPixelMatrix(const GfxDevice& device, bool flipped, Matrix4x4f& matrix)
{
    float x, y;
    GetHalfTexelOffsets(device, x, y);
    if (flipped)
        y = -y;
    // The matrix scale turns pixels into clip units: for a rectangle 800 wide it is 2 / 800, so
    // half a pixel moves the image by 0.00125.
    matrix.Get(0, 3) -= x * matrix.Get(0, 0);
    matrix.Get(1, 3) -= y * matrix.Get(1, 1);
}

// With resetView false the device keeps its view. The clip-plane vectors are not recomputed here.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool resetView, bool flipped)
{
    Matrix4x4f matrix;
    CalcPixelMatrix(rect, matrix);
    ApplyTexelOffsetsToPixelMatrix(device, flipped, matrix);
    device.SetProjectionMatrix(matrix);
    if (resetView)
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

void LoadFullScreenOrthoMatrix(float zNear, float zFar, bool skipHalfTexelOffset, GfxDevice& device)
{
    float shiftX = 0.0f, shiftY = 0.0f;
    if (device.UsesHalfTexelOffset() && !skipHalfTexelOffset)
    {
        int viewport[4];
        device.GetViewport(viewport);
        // Half a texel as a fraction of the unit square, 0.001 for a viewport 500 wide. It is read
        // from the device, so the viewport must be set beforehand; an empty side gets no shift
        // instead of a division by zero.
        shiftX = viewport[2] != 0 ? 0.5f / float(viewport[2]) : 0.0f;
        shiftY = viewport[3] != 0 ? 0.5f / float(viewport[3]) : 0.0f;
        if (!IsRenderTextureActive(device))
            shiftY = -shiftY;
    }
    Matrix4x4f matrix;
    matrix.SetOrtho(shiftX, 1.0f + shiftX, shiftY, 1.0f + shiftY, zNear, zFar);
    device.SetProjectionMatrix(matrix);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

namespace
{
// far - near as an int, saturated: both edges may sit at the ends of the range.
int SaturatedSpan(int nearEdge, int farEdge)
{
    // Computed in 64 bits: from INT_MIN to INT_MAX the span is 4294967295, which saturates to
    // INT_MAX.
    const long long span = (long long)farEdge - nearEdge;
    return span > INT_MAX ? INT_MAX : (span < INT_MIN ? INT_MIN : int(span));
}
} // namespace

// Edges beyond the int range saturate and NaN ones give 0, rather than the
// undefined conversion.
void RectfToViewport(const Rectf& rect, int viewport[4])
{
    const int x = FloatToIntSaturated(std::floor(rect.x + 0.5f));
    const int y = FloatToIntSaturated(std::floor(rect.y + 0.5f));
    viewport[0] = x;
    viewport[1] = y;
    // The size is the difference of two rounded edges, not the rounded width. With x = 0.4 and
    // width 10.2 the edges are 0 and 11, and a neighbour starting at 10.6 also rounds to 11,
    // leaving no gap.
    viewport[2] = SaturatedSpan(x, FloatToIntSaturated(rect.x + rect.width + 0.5f));
    viewport[3] = SaturatedSpan(y, FloatToIntSaturated(rect.y + rect.height + 0.5f));
}

// Depends on the device's state at the time of the call, so a result should not be kept across a
// change of target.
bool NeedsScreenRectFlip(const GfxDevice& device)
{
    if (IsRenderTextureActive(device))
        return false;
    return !(device.UsesOpenGLTextureCoords() && !device.GetInvertProjectionMatrix());
}

void FlipScreenRectIfNeeded(const GfxDevice& device, int viewport[4], int screenHeight)
{
    if (!NeedsScreenRectFlip(device))
        return;
    // In 64 bits: a saturated viewport reaches both ends of the int range.
    const long long top = (long long)screenHeight - viewport[1];
    const long long bottom = top - viewport[3];
    // With a height of 600, y = 100 and height 200 give edges 500 and 300, hence y = 300 and
    // height 200. An edge below 0 is cut off: y = 500 and height 200 give 100 and -100, hence y =
    // 0 and height 100. Taking min and max also copes with a negative height.
    const long long y = std::max(0LL, std::min(top, bottom));
    viewport[3] = int(std::clamp<long long>(std::max(top, bottom) - y, INT_MIN, INT_MAX));
    viewport[1] = int(std::min<long long>(y, INT_MAX));
}

void FlipScreenRectIfNeeded(const GfxDevice& device, int viewport[4])
{
    FlipScreenRectIfNeeded(device, viewport, GetScreenManager().GetHeight());
}

// Unlike RectfToViewport, it rounds position and size separately, so touching rectangles may not
// meet exactly.
void SetGLViewport(GfxDevice& device, const Rectf& rect, int screenHeight)
{
    // A script's rectangle: beyond the int range it saturates, NaN gives 0.
    int viewport[4];
    viewport[0] = FloatToIntSaturated(std::floor(rect.x + 0.5f));
    viewport[1] = FloatToIntSaturated(std::floor(rect.y + 0.5f));
    viewport[2] = FloatToIntSaturated(rect.width + 0.5f);
    viewport[3] = FloatToIntSaturated(rect.height + 0.5f);
    FlipScreenRectIfNeeded(device, viewport, screenHeight);
    device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void SetupPixelCorrectCoordinates(GfxDevice& device, const Rectf& windowRect, int screenHeight)
{
    int viewport[4];
    RectfToViewport(windowRect, viewport);
    FlipScreenRectIfNeeded(device, viewport, screenHeight);
    device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // The projection uses the unflipped float rectangle; only the viewport follows the device's
    // vertical origin.
    LoadPixelMatrix(windowRect, device, true, false);
}

bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const int viewport[4],
                   Vector3f& out)
{
    const Vector4f clip = worldToClip.MultiplyVector4(Vector4f(point.x, point.y, point.z, 1.0f));
    // Dividing by such a small w would give huge or infinite coordinates.
    if (std::fabs(clip.w) <= kOnCameraPlane)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    // Maps -1..1 onto the viewport: with x = 0 and width 800, a clip position of 0.5 lands on 600.
    out.x = float(viewport[0]) + float(viewport[2]) * (clip.x / clip.w + 1.0f) * 0.5f;
    out.y = float(viewport[1]) + float(viewport[3]) * (clip.y / clip.w + 1.0f) * 0.5f;
    // The camera looks down its negative Z axis, hence the minus. A point behind the camera still
    // returns true but with a negative z, which callers must check themselves.
    out.z = -Dot(cameraToWorld.GetAxisZ(), point - cameraToWorld.GetPosition());
    return true;
}

bool CameraUnProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const int viewport[4],
                     Vector3f& out)
{
    // An empty viewport maps no screen point back into the world.
    if (viewport[2] == 0 || viewport[3] == 0)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const float x = (point.x - float(viewport[0])) * 2.0f / float(viewport[2]) - 1.0f;
    const float y = (point.y - float(viewport[1])) * 2.0f / float(viewport[3]) - 1.0f;
    // Any depth on the ray through the screen point would serve; this one only gives a second
    // point, which is then moved to the requested distance.
    const Vector4f far = clipToWorld.MultiplyVector4(Vector4f(x, y, 0.95f, 1.0f));
    out = Vector3f(0.0f, 0.0f, 0.0f);
    if (std::fabs(far.w) <= kOnCameraPlane)
        return false;
    const Vector3f p(far.x / far.w, far.y / far.w, far.z / far.w);
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    const Vector3f cameraZ = cameraToWorld.GetAxisZ();
    const float distance = -Dot(cameraZ, p - cameraPosition);
    // The perspective case divides by this distance.
    if (std::fabs(distance) < 1e-6f)
        return false;
    // A last row of exactly 0, 0, 0, 1 means the matrix has no perspective divide, so view rays
    // are parallel.
    const bool orthographic =
        clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f && clipToWorld.Get(3, 2) == 0.0f && clipToWorld.Get(3, 3) == 1.0f;
    // Parallel rays slide the point along the camera's Z axis until its distance equals point.z.
    // Perspective rays all leave the camera position, so the offset is scaled: a point at distance
    // 50 with point.z = 10 is scaled by 0.2.
    if (orthographic)
        out = p + cameraZ * (distance - point.z);
    else
        out = cameraPosition + (p - cameraPosition) * (point.z / distance);
    return true;
}

// A point is inside when each clip coordinate lies between -w and w. For the left side, w + x >= 0
// is row 3 plus row 0, and for the right, w - x >= 0 is row 3 minus row 0. The planes are in
// whichever space the matrix takes its points from.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6])
{
    const Vector4f r0 = Row(matrix, 0), r1 = Row(matrix, 1), r2 = Row(matrix, 2), r3 = Row(matrix, 3);
    planes[0] = NormalizedPlane(r3, r0, 1.0f);
    planes[1] = NormalizedPlane(r3, r0, -1.0f);
    planes[2] = NormalizedPlane(r3, r1, 1.0f);
    planes[3] = NormalizedPlane(r3, r1, -1.0f);
    planes[4] = NormalizedPlane(r3, r2, 1.0f);
    planes[5] = NormalizedPlane(r3, r2, -1.0f);
}

// Gives the same plane as entry 4 of ExtractProjectionPlanes without computing the other five.
void ExtractProjectionNearPlane(const Matrix4x4f& matrix, Plane& near)
{
    near = NormalizedPlane(Row(matrix, 3), Row(matrix, 2), 1.0f);
}

void SetClippingPlaneShaderProps(GfxDevice& device)
{
    const int first = ClipPlaneVectorIndex();
    if (first < 0)
        return;
    Matrix4x4f viewProjection;
    // Projection times view takes world points to clip space, which is what makes the planes
    // world-space.
    MultiplyMatrices4x4(&device.GetProjectionMatrix(), &device.GetViewMatrix(), &viewProjection);
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // Relies on the six vectors having consecutive indices after the first.
    for (int i = 0; i < 6; ++i)
        values.SetVectorParam(first + i, Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance));
}

// The matrices are copied, so later changes on the device do not affect them. The device itself is
// held by reference and must outlive the guard.
DeviceMVPMatricesState::DeviceMVPMatricesState(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

DeviceMVPMatricesState::~DeviceMVPMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View.GetPtr());
    m_Device.SetWorldMatrix(m_World.GetPtr());
    // Comes after the restores because it reads the projection and view back from the device.
    SetClippingPlaneShaderProps(m_Device);
}

// Leaves the world matrix out, so a change made to it inside the scope stays in force afterwards.
DeviceViewProjMatricesState::DeviceViewProjMatricesState(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

DeviceViewProjMatricesState::~DeviceViewProjMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View.GetPtr());
    SetClippingPlaneShaderProps(m_Device);
}
