/*
 * Lays out a rectangle inside its parent's from anchors, pivot, anchored position and size delta,
 * and caches it relative to the pivot. A setter stores its value and calls DirtyRect, which
 * recomputes the rect and, when it changed, walks down the children and then sends the dimension
 * messages, deepest first. The other way round, a transform moved directly reaches
 * OnTransformChanged, which works the anchored position back out of the local position; the layout
 * marks its own moves so that they are not taken for such a move. Messages may run scripts that
 * destroy objects, so code that continues after one looks its transform up again by instance ID.
 */
#include "Runtime/UI/RectTransform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Transform/RectTransformHooks.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/UI/UIFloat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace UI
{
namespace
{
void TransformChangedMessage(void* receiver, int, MessageData& data)
{
    // The cast relies on the handler being registered for ClassID(RectTransform), and the int
    // payload on its kIntParameter registration.
    static_cast<RectTransform*>(receiver)->OnTransformChanged(data.GetData<int>());
}

// Null for a missing transform as well as for a plain one, so callers treat a root and a child of
// a plain transform alike.
RectTransform* AsRectTransform(Transform* transform)
{
    return transform != nullptr && transform->IsDerivedFrom<RectTransform>() ? static_cast<RectTransform*>(transform)
                                                                              : nullptr;
}

// The handlers may destroy the transform, so a caller must not use its reference afterwards
// without finding it again by ID.
void SendDimensionsChange(Transform& transform)
{
    if (Tovix::GameObject* go = transform.GetGameObjectPtr())
    {
        MessageData data;
        go->SendMessageAny(kOnRectTransformDimensionsChange, data);
    }
}

// A laid-out value within the transform's range: nested stretched layouts
// multiply sizes by their anchor spans and would overflow.
float Saturated(double value)
{
    // The clamp comes before the narrowing to float, so a double beyond float's range never
    // becomes infinite.
    return float(std::clamp(value, -double(kMaxTransformComponent), double(kMaxTransformComponent)));
}

// Takes the fallback when not finite and the nearest end beyond limit; true when either.
bool RepairValue(float& value, float fallback, float limit)
{
    // Finiteness is tested first because a NaN has no nearest end. An infinity also takes the
    // fallback, not the limit.
    const float repaired = std::isfinite(value) ? std::clamp(value, -limit, limit) : fallback;
    // Compared while value still holds the old number. A NaN equals nothing, so replacing one
    // counts as a change.
    const bool changed = !(repaired == value);
    value = repaired;
    return changed;
}

bool RepairValue(Vector2f& value, const Vector2f& fallback, float limit)
{
    const bool x = RepairValue(value.x, fallback.x, limit);
    // The call stands left of the || so that y is repaired even when x already was.
    return RepairValue(value.y, fallback.y, limit) || x;
}

bool Differs(const Vector3f& a, const Vector3f& b)
{
    // Exact, with NaN always different.
    return !(a.x == b.x && a.y == b.y && a.z == b.z);
}

bool Differs(const Rectf& a, const Rectf& b)
{
    return !(a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height);
}

// What the transform hierarchy asks of a rect transform it re-parents or merges.
void GetWorldSpaceHook(Transform& transform, Vector3f& position, Rectf& rect)
{
    // Unchecked cast: the hierarchy may call this hook and the next only with a rect transform,
    // while DirtyRectHook below accepts any transform.
    static_cast<RectTransform&>(transform).GetWorldSpace(position, rect);
}
void SetWorldSpaceHook(Transform& transform, Vector3f& position, Rectf& rect)
{
    static_cast<RectTransform&>(transform).SetWorldSpace(position, rect);
}
void DirtyRectHook(Transform& transform)
{
    if (RectTransform* rect = AsRectTransform(&transform))
        rect->DirtyRect();
}
} // namespace

// An all-zero m_Rect means "not computed yet" to GetRect. Under no rect parent these defaults give
// a rect of (-50, -50, 100, 100) with the pivot at the origin.
RectTransform::RectTransform(MemLabelId label, ObjectCreationMode mode)
    : Transform(label, mode), m_Rect(0.0f, 0.0f, 0.0f, 0.0f), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f),
      m_AnchoredPosition(0.0f, 0.0f), m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f)
{
    // Every move must reach OnTransformChanged, whoever else listens.
    Transform::SupportedMessagesDidChange(kSupportsTransformChanged);
}

RectTransform::~RectTransform() {}

void RectTransform::InitializeClass()
{
    // Lets data stored under the name m_Position load into m_AnchoredPosition.
    RegisterAllowNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
    Tovix::GameObject::RegisterMessageHandler(ClassID(RectTransform), kTransformChanged, &TransformChangedMessage,
                                              kIntParameter);
    RectTransformHooks& hooks = GetRectTransformHooks();
    hooks.getWorldSpace = &GetWorldSpaceHook;
    hooks.setWorldSpace = &SetWorldSpaceHook;
    hooks.dirtyRect = &DirtyRectHook;
}

// The argument is ignored on purpose: whatever messages the other components support, transform
// changes stay switched on, as in the constructor.
void RectTransform::SupportedMessagesDidChange(int)
{
    Transform::SupportedMessagesDidChange(kSupportsTransformChanged);
}

void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The dimensions message may destroy this rect transform at once.
    const int selfID = GetInstanceID();
    DirtyRect();
    // Only the pointer value is compared, so this is valid even if the object is gone.
    if (FindLoadedTransform(selfID) == this)
        SendReapplyDrivenProperties();
}

void RectTransform::Deactivate(DeactivateOperation operation)
{
    // Taken before the broadcast, whose receivers may destroy this object; afterwards the member
    // could no longer be read.
    const int selfID = GetInstanceID();
    if (operation == kDestroyingComponentDeactivate)
    {
        MessageData data;
        BroadcastMessageAny(kOnRectTransformRemoved, data);
    }
    if (FindLoadedTransform(selfID) == this)
        SendReapplyDrivenProperties();
}

// The values repeat the constructor's defaults and must change together with them. They are only
// stored here; the next UpdateCachedRect applies them.
void RectTransform::Reset()
{
    Super::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
}

void RectTransform::CheckConsistency()
{
    Super::CheckConsistency();
    // The |= does not short-circuit, so each field is repaired even after an earlier one was, and
    // one warning covers them all.
    bool repaired = RepairValue(m_AnchorMin, Vector2f(0.5f, 0.5f), kMaxRectTransformFraction);
    repaired |= RepairValue(m_AnchorMax, Vector2f(0.5f, 0.5f), kMaxRectTransformFraction);
    repaired |= RepairValue(m_Pivot, Vector2f(0.5f, 0.5f), kMaxRectTransformFraction);
    repaired |= RepairValue(m_AnchoredPosition, Vector2f(0.0f, 0.0f), kMaxTransformComponent);
    repaired |= RepairValue(m_SizeDelta, Vector2f(100.0f, 100.0f), kMaxTransformComponent);
    if (!repaired)
        return;
    const Tovix::GameObject* go = GetGameObjectPtr();
    DebugStringToFile(Format("RectTransform of game object '%s' has an anchor, pivot, position or size that is not finite or out "
                             "of range; it is brought within its range",
                             go != nullptr ? go->GetName() : "")
                          .c_str(),
                      0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
}

void RectTransform::SmartReset()
{
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    // The lookup is by exact type, which makes the static cast valid; a renderer of a derived
    // class is not found.
    SpriteRenderer* renderer = static_cast<SpriteRenderer*>(go->QueryComponentExactTypeImplementation(ClassID(SpriteRenderer)));
    if (renderer == nullptr)
        return;
    Sprite* sprite = renderer->GetSprite();
    if (sprite == nullptr)
    {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    // Pixels become units: a 200 by 100 sprite at 100 pixels per unit gets a size delta of (2, 1).
    const Rectf& pixels = sprite->GetRect();
    const float pixelsToUnits = sprite->GetPixelsToUnits();
    const Vector2f size(pixels.width / pixelsToUnits, pixels.height / pixelsToUnits);
    SetSizeDelta(size);
    // A sprite without width or height keeps the old pivot, since the pivot is found by dividing
    // by the size.
    if (size.x != 0.0f && size.y != 0.0f)
    {
        const AABB bounds = sprite->GetBounds(Vector2f(0.0f, 0.0f));
        const Vector3f& c = bounds.GetCenter();
        const Vector3f& e = bounds.GetExtent();
        // The lower corner lies at c - e, so the origin is e - c away from it, here as a fraction
        // of the size. With centre 0.5, extent 1 and size 2 the pivot is 0.25.
        SetPivot(Vector2f((e.x - c.x) / size.x, (e.y - c.y) / size.y));
    }
}

// Not a pure read: the first call may compute the rect, move the transform and announce that move,
// though it sends no dimensions message. A rect that really is all zero is simply computed again
// on each call.
const Rectf& RectTransform::GetRect()
{
    if (m_Rect.x == 0.0f && m_Rect.y == 0.0f && m_Rect.width == 0.0f && m_Rect.height == 0.0f)
        UpdateCachedRect();
    return m_Rect;
}

Rectf RectTransform::CalculateRectInParentSpace() const
{
    Rectf parent(0.0f, 0.0f, 0.0f, 0.0f);
    if (RectTransform* rectParent = AsRectTransform(GetParent()))
        parent = rectParent->GetRect();
    // In double, then within the transform's range: the sums of huge but
    // finite sizes must neither overflow nor make inf - inf later.
    const double minX = double(m_AnchorMin.x) * parent.width + parent.x;
    const double minY = double(m_AnchorMin.y) * parent.height + parent.y;
    const double maxX = double(m_AnchorMax.x) * parent.width + parent.x;
    const double maxY = double(m_AnchorMax.y) * parent.height + parent.y;
    Rectf r;
    r.x = Saturated((m_AnchoredPosition.x + minX) - double(m_Pivot.x) * m_SizeDelta.x);
    r.y = Saturated((m_AnchoredPosition.y + minY) - double(m_Pivot.y) * m_SizeDelta.y);
    r.width = Saturated((maxX - minX) + m_SizeDelta.x);
    r.height = Saturated((maxY - minY) + m_SizeDelta.y);
    return r;
}

// The local position is the pivot's point in parent space: 220 * 0.5 - 100 = 10 in the example
// above. Layout never sets z, so the stored one is kept.
Vector3f RectTransform::CalculateLocalPosition() const
{
    const Rectf r = CalculateRectInParentSpace();
    return Vector3f(Saturated(double(r.width) * m_Pivot.x + r.x), Saturated(double(r.height) * m_Pivot.y + r.y), GetLocalPosition().z);
}

// Refreshes this transform alone and returns what changed as bits. Telling the children and
// sending the dimensions message is left to the caller.
int RectTransform::UpdateCachedRect()
{
    int result = 0;
    const Rectf r = CalculateRectInParentSpace();
    const Vector3f p = CalculateLocalPosition();
    if (Differs(p, GetLocalPosition()))
    {
        // The transform leaves moves below its own threshold (1e-5) unstored:
        // only a stored move is announced.
        const Vector3f before = GetLocalPosition();
        SetLocalPositionOnCompareWithoutNotification(p);
        if (std::memcmp(&before, &GetLocalPosition(), sizeof(Vector3f)) != 0)
        {
            // kLayoutPositionChange makes OnTransformChanged ignore this move; without it the
            // anchored position would be derived again from its own result.
            SendTransformChanged(kPositionChanged | kLayoutPositionChange);
            result |= kLocalPositionChanged;
        }
    }
    // Made relative to the pivot: x -100 with the pivot at 10 is cached as -110.
    const Rectf local(r.x - p.x, r.y - p.y, r.width, r.height);
    if (Differs(local, m_Rect))
    {
        m_Rect = local;
        result |= kRectChanged;
    }
    return result;
}

void RectTransform::DirtyRect()
{
    // The children's scripts are told first and may destroy this one.
    const int selfID = GetInstanceID();
    // A mere move ends here: children are laid out in the parent's pivot-relative rect, which a
    // move does not alter.
    if (UpdateCachedRect() & kRectChanged)
    {
        DirtyRectRecurse(*this);
        if (FindLoadedTransform(selfID) == this)
            SendDimensionsChange(*this);
    }
}

void RectTransform::DirtyRectRecurse(Transform& transform)
{
    // Each child whose rect changed is walked before it is told, deepest
    // first. An explicit stack (a deep hierarchy must not overflow the
    // native one) of transforms held by ID: a told script may destroy any
    // of them, which is then passed, or change a child list, which is read
    // again by index.
    struct Open
    {
        int instanceID;
        int nextChild;
    };
    std::vector<Open> open{{transform.GetInstanceID(), 0}};
    while (!open.empty())
    {
        // Looked up afresh on each round, as messages sent since the last one may have destroyed
        // it.
        Transform* t = FindLoadedTransform(open.back().instanceID);
        if (t == nullptr)
        {
            open.pop_back();
            continue;
        }
        // Advanced before the child is handled, because push_back may move the stack's elements.
        const int i = open.back().nextChild++;
        if (i < t->GetChildrenCount())
        {
            if (RectTransform* child = AsRectTransform(t->GetChildrenInternal()[size_t(i)]))
            {
                const int childID = child->GetInstanceID();
                // A child whose rect stayed the same closes its branch, since nothing below it can
                // have changed through it. Plain transforms are not entered either.
                if (child->UpdateCachedRect() & kRectChanged)
                    open.push_back({childID, 0});
            }
            continue;
        }
        // Read before the pop. The root's own message is left to DirtyRect, which first checks
        // that the root still exists.
        const bool isRoot = open.size() == 1;
        open.pop_back();
        if (!isRoot)
            SendDimensionsChange(*t);
    }
}

// A value approximately equal to the stored one is dropped: it is neither stored nor announced.
// The two setters below do the same.
void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    if (CompareApproximately(value, m_AnchoredPosition))
        return;
    m_AnchoredPosition = value;
    DirtyRect();
}

// The rect grows around its pivot: with pivot 0.25 and equal anchors, going from 100 to 140 moves
// the left edge from -25 to -35 and the right one from 75 to 105.
void RectTransform::SetSizeDelta(const Vector2f& value)
{
    if (CompareApproximately(value, m_SizeDelta))
        return;
    m_SizeDelta = value;
    DirtyRect();
}

// With equal anchors the local position stays and the rect slides: at width 100, pivot 0.5 to 0
// takes x from -50 to 0.
void RectTransform::SetPivot(const Vector2f& value)
{
    if (CompareApproximately(value, m_Pivot))
        return;
    m_Pivot = value;
    DirtyRect();
}

// The order is fixed: minimum corner, then maximum y, then both maxima, then maximum x, which is
// clockwise with y up.
void RectTransform::GetLocalCorners(Vector3f (&corners)[4])
{
    const Rectf& r = GetRect();
    corners[0] = Vector3f(r.x, r.y, 0.0f);
    corners[1] = Vector3f(r.x, r.y + r.height, 0.0f);
    corners[2] = Vector3f(r.x + r.width, r.y + r.height, 0.0f);
    corners[3] = Vector3f(r.x + r.width, r.y, 0.0f);
}

void RectTransform::GetWorldCorners(Vector3f (&corners)[4])
{
    // Must come before TransformPoint, because computing the rect may still move the transform.
    GetLocalCorners(corners);
    for (Vector3f& corner : corners)
        corner = TransformPoint(corner);
}

void RectTransform::GetWorldSpace(Vector3f& position, Rectf& rect)
{
    // The rect is read first, since computing it may change the position read next.
    rect = GetRect();
    position = GetPosition();
}

// Gives the rect the wanted size and moves the pivot towards the wanted world position by changing
// only size delta and anchored position. Of rect, only width and height count.
void RectTransform::SetWorldSpace(Vector3f& position, Rectf& rect)
{
    // The size difference is taken against m_Rect, which must first match the present parent. If
    // it is now 300 wide, 200 is wanted and the size delta is 20, the new delta is -80.
    UpdateCachedRect();
    // Kept within the stored range, whatever the old and new rectangles were.
    m_SizeDelta.x = Saturated(double(rect.width) - m_Rect.width + m_SizeDelta.x);
    m_SizeDelta.y = Saturated(double(rect.height) - m_Rect.height + m_SizeDelta.y);
    UpdateCachedRect();
    const Vector3f now = GetPosition();
    const double d[3] = {double(position.x) - now.x, double(position.y) - now.y, double(position.z) - now.z};
    const Transform* parent = GetParent();
    // The anchored position is in the parent's units. Only the first three columns are used,
    // because d is a displacement that the matrix's translation must not shift. Under a parent
    // scaled by 2, a world move of 10 adds 5.
    const Matrix4x4f m = parent != nullptr ? parent->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    const double moveX = m.Get(0, 0) * d[0] + m.Get(0, 1) * d[1] + m.Get(0, 2) * d[2];
    const double moveY = m.Get(1, 0) * d[0] + m.Get(1, 1) * d[1] + m.Get(1, 2) * d[2];
    // A world pose that is no longer finite moves nothing.
    if (std::isfinite(moveX) && std::isfinite(moveY))
    {
        m_AnchoredPosition.x = Saturated(m_AnchoredPosition.x + moveX);
        m_AnchoredPosition.y = Saturated(m_AnchoredPosition.y + moveY);
    }
    DirtyRect();
}

// Runs script code, so both callers make it their last step.
void RectTransform::SendReapplyDrivenProperties()
{
    // Without the script manager there is nobody to tell, and the method lookup below is not
    // attempted.
    if (!IsManagerContextAvailable(ManagerContext::kMonoManager))
        return;
    static CachedStaticMethod send("TovixEngine", "RectTransform", "SendReapplyDrivenProperties");
    const ScriptingMethodMono method = send.Get();
    if (method.IsNull())
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(this));
    invocation.Invoke();
}

void RectTransform::OnTransformChanged(int mask)
{
    // The anchors now refer to another parent, so the stored values are kept and laid out again
    // there.
    if (mask & kParentingChanged)
    {
        // Taken from its father on its way out, it is a root no longer laid
        // out: its scripts are not told of a rect it never has.
        const Tovix::GameObject* go = GetGameObjectPtr();
        if (go == nullptr || !go->IsDestroying())
            DirtyRect();
        return;
    }
    // Goes on only for a position change with neither the layout nor the sibling-order bit; other
    // bits in the mask do not matter.
    if ((mask & (kLayoutPositionChange | kSiblingOrderChanged | kPositionChanged)) != kPositionChanged)
        return;
    // Moved directly: the anchored position follows the new local position.
    const Rectf r = CalculateRectInParentSpace();
    const Vector3f& local = GetLocalPosition();
    // Adds to the anchored position the distance between the new local position and the laid-out
    // pivot. With anchored position 4 and the pivot laid out at 104, a move to 110 gives 110 + 4 -
    // 104 = 10. Layout then arrives at 110 again, so the move stands.
    SetAnchoredPosition(Vector2f(local.x + m_AnchoredPosition.x - (r.width * m_Pivot.x + r.x),
                                 local.y + m_AnchoredPosition.y - (r.height * m_Pivot.y + r.y)));
}

IMPLEMENT_OBJECT_SERIALIZE(RectTransform)
} // namespace UI

using UI::RectTransform;
IMPLEMENT_CLASS_HAS_INIT(RectTransform)
