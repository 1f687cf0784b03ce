// The camera's matrices, frustum planes, culling parameters and the
// conversions between world, screen and viewport points.

#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Vector4.h"

#include <cmath>

namespace
{
// Camera space looks down its negative z; transforms look down positive z.
Matrix4x4f FlipZ()
{
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    return flip;
}

// A matrix that cannot be inverted yields identity, so callers get usable numbers but no sign that
// the inversion failed.
Matrix4x4f Inverse(const Matrix4x4f& m)
{
    Matrix4x4f out;
    if (!InvertMatrix4x4_Full(m.GetPtr(), out.GetPtr()))
        out.SetIdentity();
    return out;
}

float PlaneLength(float a, float b, float c)
{
    return std::sqrt(a * a + b * b + c * c);
}
} // namespace

// ---- Matrices ------------------------------------------------------------------

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    // Rebuilt on demand, and only while the matrix follows the transform; one set through
    // SetWorldToCameraMatrix is returned as it stands, even if the dirty flag is still raised.
    if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix)
    {
        const Tovix::GameObject* go = GetGameObjectPtr();
        const Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
        Matrix4x4f worldToLocal;
        if (transform != nullptr)
            transform->GetWorldToLocalMatrixNoScale(worldToLocal);
        else
            worldToLocal.SetIdentity();
        const Matrix4x4f flip = FlipZ();
        // World goes to local first and z is negated after that, so a point 5 units in front of
        // the transform ends at z = -5. The matrix without scale keeps the object's own scale out
        // of the view.
        MultiplyMatrices4x4(&flip, &worldToLocal, &m_WorldToCameraMatrix);
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_ImplicitWorldToCameraMatrix = false;
    m_WorldToCameraMatrix = matrix;
    // The clip matrix is a product that includes this one and would otherwise stay at its old
    // value.
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    return Inverse(GetWorldToCameraMatrix());
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
    {
        GetImplicitProjectionMatrix(m_NearClip, m_FarClip, m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    // An oblique near plane would cut the sky: the skybox keeps the last
    // projection without one.
    if (matrix.Get(2, 0) == 0.0f && matrix.Get(2, 1) == 0.0f)
    {
        m_SkyboxProjectionSource = matrix;
        m_ImplicitSkyboxProjectionMatrix = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    m_ImplicitSkyboxProjectionMatrix = true;
    MarkProjectionDirty();
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    if (m_DirtyWorldToClipMatrix)
    {
        // Both getters refresh their own matrix first, but they are reached only when this flag is
        // raised. Any change to the view or the projection must therefore raise it, or the cached
        // product goes stale.
        MultiplyMatrices4x4(&GetProjectionMatrix(), &GetWorldToCameraMatrix(), &m_WorldToClipMatrix);
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

void Camera::GetClipToWorldMatrix(Matrix4x4f& out) const
{
    out = Inverse(GetWorldToClipMatrix());
}

void Camera::GetImplicitProjectionMatrix(float nearClip, Matrix4x4f& out) const
{
    GetImplicitProjectionMatrix(nearClip, m_FarClip, out);
}

void Camera::GetImplicitProjectionMatrix(float nearClip, float farClip, Matrix4x4f& out) const
{
    // The orthographic size is half the view's height: size 5 with aspect 2 spans -10 to 10 across
    // and -5 to 5 upwards.
    if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize, m_OrthographicSize, nearClip,
                     farClip);
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, nearClip, farClip);
    // A field of view, size or clip range the camera cannot render with (it
    // then draws nothing) must not hand scripts and culling an infinite matrix.
    if (!AllFinite(out.GetPtr(), 16))
        out.SetIdentity();
}

void Camera::GetSkyboxProjectionMatrix(float nearClip, Matrix4x4f& out) const
{
    if (m_ImplicitSkyboxProjectionMatrix)
    {
        GetImplicitProjectionMatrix(nearClip, m_FarClip, out);
        return;
    }
    // The source's frustum, scaled from the camera's near plane to the asked one.
    const Matrix4x4f& s = m_SkyboxProjectionSource;
    // In an off-centre perspective matrix, element (0,0) is 2 * near / width and (0,2) is (right +
    // left) / width, so the frustum's edges can be read back from them. With a near plane of 1,
    // (0,0) = 1 and (0,2) = 0, w is 2, left is 2 * (0.5 - 1) = -1 and right is 1. Asking for a
    // near plane of 0.5 makes k = 0.5 and halves both edges, which keeps the viewing angles.
    const float c = m_NearClip;
    const float w = 2.0f * c / s.Get(0, 0);
    const float h = 2.0f * c / s.Get(1, 1);
    const float k = nearClip / c;
    const float left = w * ((s.Get(0, 2) + 1.0f) / 2.0f - 1.0f) * k;
    const float right = w * (s.Get(0, 2) + 1.0f) / 2.0f * k;
    const float top = h * (s.Get(1, 2) + 1.0f) / 2.0f * k;
    const float bottom = h * ((s.Get(1, 2) + 1.0f) / 2.0f - 1.0f) * k;
    out.SetPerspective(left, right, top, bottom, nearClip, m_FarClip);
    // The divisions above can produce infinities or NaN, for example from a zero scale term in the
    // source; such a result is replaced by identity.
    if (!AllFinite(out.GetPtr(), 16))
        out.SetIdentity();
}

namespace
{
// Only a matrix without skew or off-centre terms has its clip distances in
// its third and fourth rows.
bool HasPlainClipRows(const Matrix4x4f& p)
{
    return p.Get(0, 1) == 0.0f && p.Get(0, 2) == 0.0f && p.Get(1, 0) == 0.0f && p.Get(1, 2) == 0.0f && p.Get(2, 0) == 0.0f &&
           p.Get(2, 1) == 0.0f;
}
} // namespace

float Camera::GetProjectionNear() const
{
    if (m_ImplicitProjectionMatrix)
        return m_NearClip;
    const Matrix4x4f& p = m_ProjectionMatrix;
    // A skewed or off-centre matrix reports the camera's own near setting instead;
    // GetProjectionFar does likewise with the far setting.
    if (!HasPlainClipRows(p))
        return m_NearClip;
    // The near plane is the sum of the third and fourth rows, and dividing by the length of its
    // normal gives a distance in world units. A perspective matrix with near 1 and far 3 has (2,2)
    // = -2, (2,3) = -3, (3,2) = -1 and (3,3) = 0, so this is 3 / 3 = 1.
    return -(p.Get(2, 3) + p.Get(3, 3)) /
           PlaneLength(p.Get(2, 0) + p.Get(3, 0), p.Get(2, 1) + p.Get(3, 1), p.Get(2, 2) + p.Get(3, 2));
}

float Camera::GetProjectionFar() const
{
    if (m_ImplicitProjectionMatrix)
        return m_FarClip;
    const Matrix4x4f& p = m_ProjectionMatrix;
    if (!HasPlainClipRows(p))
        return m_FarClip;
    // The far plane is the fourth row minus the third. The same example matrix gives (0 + 3) / |-1
    // + 2| = 3.
    return (p.Get(3, 3) - p.Get(2, 3)) /
           PlaneLength(p.Get(3, 0) - p.Get(2, 0), p.Get(3, 1) - p.Get(2, 1), p.Get(3, 2) - p.Get(2, 2));
}

// ---- Culling ---------------------------------------------------------------------

void Camera::CalculateFrustumPlanes(Plane planes[6], const Matrix4x4f& worldToClip, float farDistance, float& baseFarDistance,
                                    bool forceOrthogonalNearFar) const
{
    // The four side planes are kept as extracted; only near (index 4) and far (index 5) may be
    // replaced further down.
    ExtractProjectionPlanes(worldToClip, planes);
    Plane& nearPlane = planes[4];
    Plane& farPlane = planes[5];
    if (!m_ImplicitWorldToCameraMatrix && !forceOrthogonalNearFar)
    {
        // The extracted far plane stays, and the base is chosen so that base plus farDistance
        // gives its distance back. CalculateFarCullDistances relies on that relation when it adds
        // a layer's own distance to the base.
        baseFarDistance = farPlane.distance - farDistance;
        return;
    }
    // Near and far square to the view direction, whatever the projection.
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    // A script's camera matrix may be scaled near the float range.
    Vector3f z = cameraToWorld.GetAxisZ();
    const double length = MagnitudeNoOverflow(z);
    // An axis too short to give a direction becomes a zero normal instead of being divided by its
    // length.
    z = length > 0.00001 ? DivideNoOverflow(z, length) : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f position = cameraToWorld.GetPosition();
    // The camera's z axis points backwards, so -z is the view direction: the near normal faces
    // into the frustum and the far normal faces back to the camera. For a camera at the origin
    // looking along world +z with near 0.3 and far 100, the near distance is -0.3 and the far
    // distance 100, so points at depths 0.3 and 100 evaluate to exactly 0 on their planes.
    nearPlane.normal = -z;
    nearPlane.distance = -Dot(-z, position) - m_NearClip;
    baseFarDistance = -Dot(z, position);
    farPlane.normal = z;
    farPlane.distance = baseFarDistance + farDistance;
}

// A layer distance of 0 stands for the camera's far clip. With a base of 20 and a far clip of
// 1000, a layer set to 50 gets 70 and one left at 0 gets 1020.
void Camera::CalculateFarCullDistances(float distances[kCameraLayerCount], float baseFarDistance) const
{
    for (int i = 0; i < kCameraLayerCount; ++i)
        distances[i] = (m_LayerCullDistances[i] == 0.0f ? m_FarClip : m_LayerCullDistances[i]) + baseFarDistance;
}

void Camera::CalculateCustomCullingParameters(CullingParameters& parameters, const Plane* planes, int planeCount) const
{
    const Vector3f position = GetPosition();
    parameters.viewPosition = position;
    parameters.cameraPosition = position;
    parameters.fieldOfView = m_FieldOfView;
    parameters.orthographicSize = m_OrthographicSize;
    const float pixelHeight = GetCameraRect(false).height;
    parameters.pixelHeight = pixelHeight > 0.0f ? int(pixelHeight) : 0;
    // Keeps the copy inside the parameters' fixed plane array; a negative count becomes an empty
    // set, and planes beyond the capacity are dropped.
    planeCount = std::max(0, std::min(planeCount, int(kMaxCullingPlanes)));
    for (int i = 0; i < planeCount; ++i)
        parameters.planes[i] = planes[i];
    parameters.planeCount = planeCount;
    // Caller-supplied planes come without layer distances, so layer culling is off here.
    // CalculateCullingParameters has to set its own mode after this call, or it would be
    // overwritten.
    parameters.layerCullMode = kLayerCullNone;
    parameters.orthographic = m_Orthographic;
    parameters.cullingMask = m_CullingMask;
    parameters.worldToClip = GetWorldToClipMatrix();
}

void Camera::CalculateCullingParameters(CullingParameters& parameters) const
{
    parameters.worldToClip = GetWorldToClipMatrix();
    parameters.cameraPosition = GetPosition();
    Plane planes[6];
    float baseFar = 0.0f;
    CalculateFrustumPlanes(planes, parameters.worldToClip, m_FarClip, baseFar, false);
    CalculateCustomCullingParameters(parameters, planes, 6);
    if (m_LayerCullSpherical)
    {
        // 0 keeps meaning "no limit" for radial distances.
        for (int i = 0; i < kCameraLayerCount; ++i)
            parameters.layerCullDistances[i] = m_LayerCullDistances[i];
        parameters.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        CalculateFarCullDistances(parameters.layerCullDistances, baseFar);
        parameters.layerCullMode = kLayerCullPlanar;
    }
}

// ---- Conversions -----------------------------------------------------------------

namespace
{
void CameraViewport(const Camera& camera, int viewport[4])
{
    RectfToViewport(camera.GetCameraRect(true), viewport);
}
} // namespace

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* ok) const
{
    int viewport[4];
    CameraViewport(*this, viewport);
    Vector3f out(0.0f, 0.0f, 0.0f);
    const bool projected = CameraProject(point, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), viewport, out);
    // The point is returned whether or not the projection worked, so a caller that needs to know
    // must pass the flag.
    if (ok != nullptr)
        *ok = projected;
    return out;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point) const
{
    int viewport[4];
    CameraViewport(*this, viewport);
    Matrix4x4f clipToWorld;
    GetClipToWorldMatrix(clipToWorld);
    Vector3f out(0.0f, 0.0f, 0.0f);
    CameraUnProject(point, GetCameraToWorldMatrix(), clipToWorld, viewport, out);
    return out;
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf r = GetCameraRect(true);
    // The exact reverse of ViewportToScreenPoint: with a rectangle starting at x = 100 and 200
    // wide, screen x 150 becomes 0.25. Depth passes through unchanged, and the rectangle must not
    // be empty.
    return Vector3f((point.x - r.x) / r.width, (point.y - r.y) / r.height, point.z);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    return ScreenToViewportPoint(WorldToScreenPoint(point));
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& point) const
{
    const Rectf r = GetCameraRect(true);
    return Vector3f(r.x + point.x * r.width, r.y + point.y * r.height, point.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(point));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const
{
    const Matrix4x4f inverse = Inverse(GetProjectionMatrix());
    const Vector4f v = inverse.MultiplyVector4(
        Vector4f(2.0f * point.x - 1.0f, 2.0f * point.y - 1.0f, 2.0f * (point.z - m_NearClip) / m_FarClip - 1.0f, 1.0f));
    // With w near zero the perspective division has no usable result, so the point falls on the
    // view axis at the requested depth.
    if (std::fabs(v.w) > 0.0000001f)
        return Vector3f(v.x / v.w, v.y / v.w, point.z);
    return Vector3f(0.0f, 0.0f, point.z);
}

Ray Camera::ScreenPointToRay(const Vector2f& point) const
{
    int viewport[4];
    CameraViewport(*this, viewport);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Matrix4x4f clipToWorld;
    GetClipToWorldMatrix(clipToWorld);
    // Returned when a screen point cannot be unprojected: it starts at the camera and runs along
    // world +z, whatever the camera's orientation.
    const Ray fallback(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));

    Vector3f onNear;
    if (!CameraUnProject(Vector3f(point.x, point.y, m_NearClip), cameraToWorld, clipToWorld, viewport, onNear))
        return fallback;
    // Orthographic rays are parallel, so the near-plane point and the view direction are enough.
    // The axis is negated because the camera looks down its negative z.
    if (m_Orthographic)
        return Ray(onNear, -NormalizeNoOverflow(cameraToWorld.GetAxisZ()));
    const float kFarther = 1000.0f;
    Vector3f beyond;
    // A perspective ray needs a second point under the same pixel, here 1000 units deeper; the
    // difference between the two gives the direction.
    if (!CameraUnProject(Vector3f(point.x, point.y, m_NearClip + kFarther), cameraToWorld, clipToWorld, viewport, beyond))
        return fallback;
    return Ray(onNear, NormalizeNoOverflow(beyond - onNear));
}

Ray Camera::ViewportPointToRay(const Vector2f& point) const
{
    const Vector3f screen = ViewportToScreenPoint(Vector3f(point.x, point.y, 0.0f));
    return ScreenPointToRay(Vector2f(screen.x, screen.y));
}

float Camera::CalculatePlaneWorldSpaceLength(float distance) const
{
    const Rectf r = GetCameraRect(true);
    // The length is measured between the bottom corners of the camera's rectangle, both
    // unprojected at the same depth, so it is the width of the view there.
    const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, distance));
    const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, distance));
    return DoubleToFloatSaturated(MagnitudeNoOverflow(b - a)); // a far plane near the float range
}

float Camera::CalculateFarPlaneWorldSpaceLength() const
{
    return CalculatePlaneWorldSpaceLength(m_FarClip);
}

float Camera::CalculateNearPlaneWorldSpaceLength() const
{
    return CalculatePlaneWorldSpaceLength(m_NearClip);
}
