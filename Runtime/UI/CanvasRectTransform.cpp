// A root screen-space canvas drives its own rect transform so that its
// rectangle covers the screen (overlay) or its camera's view at the plane
// distance (camera), scaled by the scale factor; the elements below lay
// themselves out against it. Also the overlay projection.

#include "Runtime/UI/Canvas.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/AngleConversion.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIFloat.h"

#include <cmath>
#include <cstring>

namespace UI
{
namespace
{
bool IsApproximately(const Vector2f& v, float value)
{
    return CompareApproximately(v.x, value) && CompareApproximately(v.y, value);
}

// Without a screen manager the size is 0 by 0, not an error.
void ScreenSize(float& width, float& height)
{
    ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}

// Starts at the parent, so a transform does not count as its own ancestor.
bool IsAncestorOf(const Transform& ancestor, const Transform& transform)
{
    for (const Transform* t = transform.GetParent(); t != nullptr; t = t->GetParent())
        if (t == &ancestor)
            return true;
    return false;
}

// Exact on purpose, with no tolerance. Written as a negated equality so that a NaN component
// counts as a difference.
bool Differs(const Vector3f& a, const Vector3f& b)
{
    return !(a.x == b.x && a.y == b.y && a.z == b.z);
}

bool Differs(const Quaternionf& a, const Quaternionf& b)
{
    return !(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w);
}
} // namespace

// Null both without a game object and when the object has no component of exactly this type;
// callers must test.
RectTransform* Canvas::GetOwnRectTransform() const
{
    Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<RectTransform*>(go->QueryComponentExactTypeImplementation(ClassID(RectTransform)))
                         : nullptr;
}

// The type is checked before the cast, so an ID that belongs to another kind of object gives null
// as well.
Canvas* FindLoadedCanvas(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID(Canvas)) ? static_cast<Canvas*>(object) : nullptr;
}

void Canvas::UpdateCanvasRectTransform(bool alignWithCamera)
{
    // This canvas, then each nested canvas's subtree in list order, with an
    // explicit stack of canvas IDs: a changed rect tells scripts at once
    // ("OnRectTransformDimensionsChange"), which may destroy any canvas, and
    // nesting may be as deep as the hierarchy.
    std::vector<int> waiting{GetInstanceID()};
    bool align = alignWithCamera;
    while (!waiting.empty())
    {
        Canvas* canvas = FindLoadedCanvas(waiting.back());
        waiting.pop_back();
        // False means this canvas or its rect transform was lost on the way, so its nested list
        // must not be read.
        if (canvas == nullptr || !canvas->DriveOwnRectTransform(align))
            continue;
        // The caller's choice applies to the first canvas alone; those below it are visited with
        // alignment on.
        align = true;
        // Pushed last to first because the stack pops from the back: for nested A and B, A comes
        // off first and its whole subtree is done before B.
        for (size_t i = canvas->m_NestedCanvases.size(); i-- > 0;)
            waiting.push_back(canvas->m_NestedCanvases[i]->GetInstanceID());
    }
}

// Returns true when the caller may go on to the nested canvases, even if nothing was driven, as
// for a world-space or nested canvas. Returns false once a script call has destroyed the canvas or
// its rect transform.
bool Canvas::DriveOwnRectTransform(bool alignWithCamera)
{
    RectTransform* rt = GetOwnRectTransform();
    if (rt == nullptr || m_RenderMode == kWorldSpace || m_ParentCanvas != nullptr)
        return true;
    const int selfID = GetInstanceID();
    const int rtID = rt->GetInstanceID();
    // Run after every call that tells scripts.
    const auto gone = [this, rt, selfID, rtID] {
        // Compares addresses and copied IDs without reading through either pointer, so it may run
        // after both objects are destroyed.
        return Object::IDToPointer(selfID) != this || Object::IDToPointer(rtID) != rt;
    };
    int mask = 0;
    // With both anchors at the same corner the size delta is the rectangle's full size, which the
    // size step below depends on.
    if (!IsApproximately(rt->GetAnchorMin(), 0.0f))
    {
        rt->SetAnchorMinRaw(Vector2f(0.0f, 0.0f));
        rt->DirtyRect();
        if (gone())
            return false;
    }
    if (!IsApproximately(rt->GetAnchorMax(), 0.0f))
    {
        rt->SetAnchorMaxRaw(Vector2f(0.0f, 0.0f));
        rt->DirtyRect();
        if (gone())
            return false;
    }
    if (!IsApproximately(rt->GetPivot(), 0.5f))
    {
        rt->SetPivotRaw(Vector2f(0.5f, 0.5f));
        rt->DirtyRect();
        if (gone())
            return false;
    }

    // Read after the steps above, since scripts told there may have changed the mode.
    const int mode = GetRenderMode();
    float width = 0.0f, height = 0.0f, scale = m_ScaleFactor;
    if (mode == kScreenSpaceCamera)
    {
        Camera* camera = GetCamera();
        const Rectf pixels = camera->GetCameraRect(true);
        width = pixels.width;
        height = pixels.height;
        float unit = 1.0f;
        // A view of zero height keeps one unit per pixel and avoids the division.
        if (height != 0.0f)
        {
            // World units per pixel at the plane. Orthographic size 5 over 1080 pixels gives 10 /
            // 1080, about 0.0093. A perspective view of 60 degrees at distance 100 is about 115.5
            // units high, so about 0.107.
            if (camera->GetOrthographic())
                unit = 2.0f * camera->GetOrthographicSize() / height;
            else
                unit = 2.0f * m_PlaneDistance * std::tan(camera->GetFov() * 0.5f * kDegreesToRadians) / height;
        }
        scale = unit * m_ScaleFactor;
    }
    else
        ScreenSize(width, height);

    // The scale factor cancels out on screen: 1920 by 1080 at factor 2 gives a rectangle of 960 by
    // 540, which the scale of 2 brings back to full size.
    const Vector2f size(width / m_ScaleFactor, height / m_ScaleFactor);
    if (!CompareApproximately(rt->GetSizeDelta(), size))
    {
        rt->SetSizeDeltaRaw(size);
        rt->DirtyRect();
        if (gone())
            return false;
    }
    const Vector3f localScale = rt->GetLocalScale();
    if (localScale.x != scale || localScale.y != scale || localScale.z != scale)
    {
        // Below the transform's own threshold (1e-5) nothing is stored or sent.
        rt->SetLocalScaleOnCompareWithoutNotification(Vector3f(scale, scale, scale));
        // Compared with the stored value, not the requested one, so a change the transform
        // declined is not announced.
        if (std::memcmp(&localScale, &rt->GetLocalScale(), sizeof(Vector3f)) != 0)
        {
            rt->RecalculateTransformType();
            mask |= kScaleChanged;
        }
    }
    if (mode == kScreenSpaceOverlay)
    {
        // The pivot is the rectangle's middle and the anchors are at the corner, so 1920 by 1080
        // needs (960, 540). These are screen pixels, not divided by the scale factor.
        const Vector2f centre(width * 0.5f, height * 0.5f);
        if (!CompareApproximately(rt->GetAnchoredPosition(), centre))
        {
            rt->SetAnchoredPositionRaw(centre);
            rt->DirtyRect();
            if (gone())
                return false;
        }
        const Quaternionf rotation = rt->GetLocalRotation();
        if (Differs(rotation, Quaternionf::identity()))
        {
            rt->SetLocalRotationOnCompareWithoutNotification(Quaternionf::identity());
            if (Differs(rotation, rt->GetLocalRotation()))
                mask |= kRotationChanged;
        }
    }
    else if (alignWithCamera)
        AlignCanvasRectTransformWithCamera(mask);
    if (mask != 0)
    {
        // Scale, rotation and position were stored silently; one message now covers them all, and
        // scripts see the finished state.
        rt->SendTransformChanged(mask);
        if (gone())
            return false;
    }
    return true;
}

// Stores without telling anyone and adds the changes to the mask; the caller must send it.
void Canvas::AlignCanvasRectTransformWithCamera(int& changeMask)
{
    if (GetRenderMode() != kScreenSpaceCamera || m_ParentCanvas != nullptr)
        return;
    RectTransform* rt = GetOwnRectTransform();
    Camera* camera = GetCamera();
    Tovix::GameObject* cameraObject = camera != nullptr ? camera->GetGameObjectPtr() : nullptr;
    Transform* c = cameraObject != nullptr ? cameraObject->QueryComponentTransform() : nullptr;
    // A camera below the canvas would be carried along by the move, and each alignment would push
    // both further ahead.
    if (rt == nullptr || c == nullptr || IsAncestorOf(*rt, *c))
        return;
    const Quaternionf rotation = c->GetRotation();
    // The plane lies ahead along the camera's own z axis: an unrotated camera at (0, 1, -10) with
    // distance 100 puts the canvas at (0, 1, 90).
    const Vector3f target = c->GetPosition() + rotation * Vector3f(0.0f, 0.0f, m_PlaneDistance);
    if (Differs(rt->GetPosition(), target))
    {
        rt->SetPositionWithoutNotification(target);
        changeMask |= kPositionChanged;
    }
    if (Differs(rt->GetRotation(), rotation))
    {
        rt->SetRotationWithoutNotification(rotation);
        changeMask |= kRotationChanged;
    }
}

void Canvas::AlignCanvasRectTransformWithCamera()
{
    int mask = 0;
    AlignCanvasRectTransformWithCamera(mask);
    if (mask != 0)
        if (RectTransform* rt = GetOwnRectTransform())
            rt->SendTransformChanged(mask);
}

// The default matrix is rebuilt on each call because the screen size and the canvas's transform
// may have changed. It maps pixels with the origin at a corner, then takes in the canvas's own
// transform, so it accepts canvas-space positions.
const Matrix4x4f& Canvas::GetProjectionMatrix()
{
    if (!m_UseDefaultProjection)
        return m_ProjectionMatrix;
    float width = 0.0f, height = 0.0f;
    ScreenSize(width, height);
    m_ProjectionMatrix.SetOrtho(0.0f, width, 0.0f, height, -1000.0f, 1000.0f);
    Tovix::GameObject* go = GetGameObjectPtr();
    if (Transform* own = go != nullptr ? go->QueryComponentTransform() : nullptr)
        m_ProjectionMatrix *= own->GetLocalToWorldMatrix();
    return m_ProjectionMatrix;
}

// From here on GetProjectionMatrix returns this matrix untouched, whatever the screen size.
void Canvas::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_UseDefaultProjection = false;
}

void Canvas::SetupOverlayMatrices()
{
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(GetProjectionMatrix());
    // World and view stay identity because the default projection already holds the canvas's
    // transform; setting it here too would apply it twice.
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}
} // namespace UI
