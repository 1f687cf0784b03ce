#include "Runtime/Graphics/Transform/Transform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectHooks.h"
#include "Runtime/Graphics/Transform/RectTransformHooks.h"
#include "Runtime/Math/AngleConversion.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>

// Game objects walk the hierarchy through these (the object model sits below).
static GameObjectHierarchyCalls MakeGameObjectHierarchyCalls()
{
    GameObjectHierarchyCalls calls;
    calls.asTransform = [](Tovix::Component& component) { return static_cast<Transform*>(&component); };
    calls.parentGameObject = [](const Transform& transform) {
        const Transform* father = transform.GetParent();
        return father != nullptr ? father->GetGameObjectPtr() : nullptr;
    };
    calls.childCount = [](const Transform& transform) { return transform.GetChildrenCount(); };
    calls.childGameObject = [](const Transform& transform, int index) { return transform.GetChild(index).GetGameObjectPtr(); };
    return calls;
}

static const bool sGameObjectHierarchyCallsInstalled = (SetGameObjectHierarchyCalls(MakeGameObjectHierarchyCalls()), true);

namespace
{
// A walk's stack, one per nesting level (a receiver told by the walk may
// start the same walk again), reused so that a walk allocates nothing once
// warmed up: the first use takes room for a usual hierarchy's depth, so that
// a deeper walk in a later frame does not grow it. The deque keeps outer
// levels in place while it grows.
template<class Entry>
class NestedWalkStack
{
public:
    NestedWalkStack()
    {
        Levels& levels = State();
        if (levels.stacks.size() <= levels.nesting)
            levels.stacks.resize(levels.nesting + 1);
        m_Stack = &levels.stacks[levels.nesting++];
        m_Stack->clear();
        if (m_Stack->capacity() < kUsualDepth)
            m_Stack->reserve(kUsualDepth);
    }
    ~NestedWalkStack() { --State().nesting; }
    NestedWalkStack(const NestedWalkStack&) = delete;
    NestedWalkStack& operator=(const NestedWalkStack&) = delete;
    std::vector<Entry>& Get() { return *m_Stack; }

private:
    static constexpr size_t kUsualDepth = 64;
    struct Levels
    {
        std::deque<std::vector<Entry>> stacks;
        size_t nesting = 0;
    };
    static Levels& State()
    {
        static Levels levels;
        return levels;
    }
    std::vector<Entry>* m_Stack;
};

const float kScaleTolerance = 1e-4f;
// Counts the notifications that reached a game object (and so may have run a
// script); walks compare it to know whether what they hold may be stale.
uint64_t gNotificationsSent = 0;
const float kSmall = 0.00001f;

// The setters keep the old value when handed, or left with, a non-finite one:
// a NaN here would spread to every child, collider and renderer below.
bool Refuse(const Transform& transform, const char* what)
{
    char text[96];
    std::snprintf(text, sizeof(text), "Transform: refused a non-finite or zero-length %s; kept the old one", what);
    ErrorStringObject(text, transform.GetInstanceID());
    return false;
}

bool Usable(const Transform& transform, const Vector3f& v, const char* what)
{
    return IsFinite(v) || Refuse(transform, what);
}

bool Usable(const Transform& transform, const Quaternionf& q, const char* what)
{
    return IsUsableRotation(q) || Refuse(transform, what);
}

Quaternionf LocalRotationFor(const Transform* father, const Quaternionf& q)
{
    return father != nullptr ? Conjugate(father->GetRotation()) * q : q;
}

// Scaled by the largest component first: the length of a huge finite
// quaternion overflows a float, and dividing by that infinity gives zero.
Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float largest = std::fmax(std::fmax(std::fabs(q.x), std::fabs(q.y)), std::fmax(std::fabs(q.z), std::fabs(q.w)));
    if (!(largest > 0.0f))
        return Quaternionf::identity();
    const Quaternionf scaled = q / largest;
    const float scaledLength = Magnitude(scaled); // 1..2: scaled first, so no overflow
    if (largest < kSmall / scaledLength)
        return Quaternionf::identity();
    return scaled / scaledLength;
}

Vector3f InverseScaleSafe(const Vector3f& v, const Vector3f& s)
{
    return Vector3f(std::fabs(s.x) > kSmall ? v.x / s.x : 0.0f,
                    std::fabs(s.y) > kSmall ? v.y / s.y : 0.0f,
                    std::fabs(s.z) > kSmall ? v.z / s.z : 0.0f);
}

int CombineChainKind(int kind, int parentKind)
{
    return ((kind | parentKind) & 3) | ((kind ^ parentKind) & kOddNegativeScaleTransform);
}

int DropUniformWhenNonUniform(int kind)
{
    return (kind & kNonUniformScaleTransform) ? (kind & ~kUniformScaleTransform) : kind;
}
} // namespace

int CalculateTransformType(const Vector3f& s)
{
    if (std::fabs(s.x - s.y) < kScaleTolerance && std::fabs(s.y - s.z) < kScaleTolerance)
    {
        if (std::fabs(s.x - 1.0f) < kScaleTolerance)
            return kNoScaleTransform;
        return s.x < 0.0f ? kNonUniformScaleTransform | kOddNegativeScaleTransform : kUniformScaleTransform;
    }
    return s.x * s.y * s.z < 0.0f ? kNonUniformScaleTransform | kOddNegativeScaleTransform : kNonUniformScaleTransform;
}

int UpdateTransformType(int kind, const Transform& transform)
{
    if (kind & kOddNegativeScaleTransform)
    {
        int parity = 0;
        for (const Transform* t = &transform; t != nullptr; t = t->GetParent())
            parity ^= t->GetLocalScaleKind() & kOddNegativeScaleTransform;
        kind = (kind & ~kOddNegativeScaleTransform) | parity;
    }
    return DropUniformWhenNonUniform(kind);
}

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_LocalPosition(0.0f, 0.0f, 0.0f), m_LocalScale(0.0f, 0.0f, 0.0f), m_WorldScaleKind(0),
      m_WorldMatrixValid(false), m_HasChangedFlag(false), m_PendingChanges(kPositionChanged | kRotationChanged | kScaleChanged),
      m_LocalScaleKind(0), m_NotifyTransformChanged(false)
{
}

Transform::~Transform() {}

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    RecalculateTransformType();
    m_WorldMatrixValid = false;
    m_HasChangedFlag = true;
    if (GetGameObjectPtr())
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetCacheDirty();
    if (mode & kDidLoadThreaded)
        return;
    // Loaded from a file on the main thread (mode 1) also skips: both load modes carry bit 1 or 2.
    if (mode & kDidLoadFromDisk)
        return;
    RecalculateTransformType();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kLayoutPositionChange);
}

int Transform::CalculateSupportedMessages()
{
    Tovix::GameObject* go = GetGameObjectPtr();
    return go && go->WillHandleMessage(kTransformChanged) ? kSupportsTransformChanged : 0;
}

void Transform::SupportedMessagesDidChange(int mask)
{
    m_NotifyTransformChanged = (mask & kSupportsTransformChanged) != 0;
}

void Transform::RecalculateTransformType()
{
    m_LocalScaleKind = uint8_t(CalculateTransformType(m_LocalScale));
}

// ---- Change notification ------------------------------------------------------

void Transform::SendTransformChanged(int mask)
{
    // Iterative depth-first walk: a deep chain must not overflow the stack.
    // Each entry keeps its instance ID: once a receiver has run, anything on
    // the stack may have been destroyed, and is looked up again before use.
    struct Entry
    {
        Transform* transform;
        int instanceID;
        int mask;
    };
    // A listener may move transforms while it is told.
    NestedWalkStack<Entry> reused;
    std::vector<Entry>& stack = reused.Get();
    bool calledOut = false; // until a receiver runs, the pointers need no lookup
    Transform* t = this;
    for (;;)
    {
        const int pending = t->m_PendingChanges;
        t->m_PendingChanges = 0;
        const int combined = mask | pending;
        const int own = pending ? (combined & ~kChangedByAncestor) : combined;
        const int childMask = combined | kChangedByAncestor | kPositionChanged;
        t->m_WorldMatrixValid = false;
        t->m_HasChangedFlag = true;
        if (t->m_NotifyTransformChanged || (own & kParentingChanged))
            if (t->GetGameObjectPtr() != nullptr)
            {
                calledOut = true;
                t = t->NotifyOwnGameObject(own);
            }
        // The children sit anywhere in memory: start loading their flags and
        // child lists now, so the misses overlap instead of queuing one by one.
        if (t != nullptr)
            for (size_t i = t->m_Children.size(); i-- > 0;)
                if (Transform* child = t->m_Children[i])
                {
                    __builtin_prefetch(&child->m_WorldMatrixValid, 1);
                    __builtin_prefetch(&child->m_Children, 0);
                    stack.push_back(Entry{child, child->GetInstanceID(), childMask});
                }
        t = nullptr;
        while (t == nullptr)
        {
            if (stack.empty())
                return;
            const Entry next = stack.back();
            stack.pop_back();
            t = calledOut ? FindLoadedTransform(next.instanceID) : next.transform;
            mask = next.mask;
        }
        // The child list is the second miss per node: fetch the next entry's
        // one node ahead (its flags were requested when it was pushed).
        if (!stack.empty() && !calledOut)
            __builtin_prefetch(stack.back().transform->m_Children.data(), 0);
    }
}

Transform* Transform::NotifyOwnGameObject(int own)
{
    ++gNotificationsSent;
    const int selfID = GetInstanceID();
    Tovix::GameObject* go = GetGameObjectPtr();
    const int goID = go->GetInstanceID();
    if (m_NotifyTransformChanged)
    {
        MessageData data;
        data.SetData(own, kIntParameter);
        go->SendMessageAny(kTransformChanged, data);
        go = FindLoadedGameObject(goID);
    }
    if (go != nullptr && (own & (kParentingChanged | kSiblingOrderChanged)))
    {
        go->TransformParentHasChanged();
        if ((go = FindLoadedGameObject(goID)) != nullptr)
        {
            MessageData data;
            go->SendMessageAny(kTransformParentChanged, data);
        }
    }
    return FindLoadedTransform(selfID);
}

void Transform::SetCacheDirty()
{
    m_WorldMatrixValid = false;
    m_HasChangedFlag = true;
    if (m_Children.empty())
        return;
    // An explicit stack: a deep chain must not overflow the native one.
    std::vector<Transform*> open{this};
    while (!open.empty())
    {
        Transform* t = open.back();
        open.pop_back();
        t->m_WorldMatrixValid = false;
        t->m_HasChangedFlag = true;
        for (size_t i = 0; i < t->m_Children.size(); ++i)
            if (Transform* child = t->m_Children[i])
                open.push_back(child);
    }
}

void Transform::SendTransformChangedToModifiedTransforms()
{
    // Depth first with an explicit stack: a deep chain must not overflow the
    // native one. A transform with recorded changes sends them to its whole
    // subtree; one without walks its children.
    // A receiver told below may destroy a transform or its children: once
    // one ran, a transform is looked up again before its list is read, and
    // its walk goes on after the child just flushed, wherever it now sits
    // (where it was, when it is gone).
    struct Open
    {
        Transform* transform;
        int instanceID;
        size_t next;      // the child to flush next
        Transform* child; // the child being flushed, null between children
        uint64_t before;  // the notification count when it started
    };
    // A receiver may flush again.
    NestedWalkStack<Open> reused;
    std::vector<Open>& open = reused.Get();

    // Starts flushing `t`: true when its children are to be walked.
    const auto start = [&open](Transform& t) {
        if (t.m_PendingChanges != 0)
        {
            t.SendTransformChanged(t.m_PendingChanges);
            return;
        }
        // The children were usually just written by other threads: request
        // all their flags at once, so the misses overlap instead of queuing.
        for (size_t i = 0; i < t.m_Children.size(); ++i)
            if (Transform* child = t.m_Children[i])
            {
                __builtin_prefetch(&child->m_PendingChanges, 1);
                __builtin_prefetch(&child->m_Children, 0);
            }
        open.push_back(Open{&t, t.GetInstanceID(), 0, nullptr, 0});
    };
    start(*this);
    while (!open.empty())
    {
        Open& top = open.back();
        if (top.child != nullptr)
        {
            // Back from a child's flush.
            Transform* child = top.child;
            top.child = nullptr;
            if (gNotificationsSent != top.before)
            {
                if (FindLoadedTransform(top.instanceID) != top.transform)
                {
                    open.pop_back();
                    continue;
                }
                size_t at = 0;
                const TransformComList& children = top.transform->m_Children;
                while (at < children.size() && children[at].GetRawWord() != reinterpret_cast<uintptr_t>(child))
                    ++at;
                // Gone: the next one took its place.
                top.next = at == children.size() ? top.next - 1 : at;
            }
            ++top.next;
        }
        if (top.next >= top.transform->m_Children.size())
        {
            open.pop_back();
            continue;
        }
        Transform* child = top.transform->m_Children[top.next];
        if (child == nullptr)
        {
            ++top.next;
            continue;
        }
        top.child = child;
        top.before = gNotificationsSent;
        start(*child); // may move `top`
    }
}

void Transform::SendBeforeParentingChanged()
{
    MessageData data;
    BroadcastMessageAny(kBeforeTransformParentChanged, data);
}

// The children are taken once the own game object was told, by ID: a receiver
// may destroy this transform or any child. Pre-order with an explicit stack
// of IDs, so that a deep chain costs no native stack.
void Transform::BroadcastMessageAny(const MessageIdentifier& message, MessageData& data)
{
    std::vector<int> waiting{GetInstanceID()};
    while (!waiting.empty())
    {
        const int id = waiting.back();
        waiting.pop_back();
        Transform* t = FindLoadedTransform(id);
        if (t == nullptr)
            continue;
        if (Tovix::GameObject* go = t->GetGameObjectPtr())
        {
            go->SendMessageAny(message, data);
            if ((t = FindLoadedTransform(id)) == nullptr)
                continue;
        }
        const std::vector<int> children = t->ChildInstanceIDs();
        waiting.insert(waiting.end(), children.rbegin(), children.rend());
    }
}

std::vector<int> Transform::ChildInstanceIDs() const
{
    std::vector<int> ids;
    ids.reserve(m_Children.size());
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i])
            ids.push_back(child->GetInstanceID());
    return ids;
}

Transform* FindLoadedTransform(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID(Transform)) ? static_cast<Transform*>(object) : nullptr;
}

Tovix::GameObject* FindLoadedGameObject(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->GetClassID() == ClassID(GameObject) ? static_cast<Tovix::GameObject*>(object)
                                                                          : nullptr;
}

// ---- Local setters --------------------------------------------------------------

Vector3f Transform::GetLocalEulerAngles() const
{
    Vector3f euler = QuaternionToEuler(NormalizeSafe(m_LocalRotation));
    return euler * kEulerRadiansToDegrees;
}

void Transform::SetLocalPosition(const Vector3f& p)
{
    if (!Usable(*this, p, "position"))
        return;
    m_LocalPosition = p;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& q)
{
    if (!Usable(*this, q, "rotation"))
        return;
    m_LocalRotation = q;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalRotationSafe(const Quaternionf& q)
{
    if (!IsFinite(q) && !Refuse(*this, "rotation"))
        return;
    m_LocalRotation = NormalizeSafe(q);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    if (!Usable(*this, degrees, "rotation"))
        return;
    m_LocalRotation = NormalizeSafe(EulerToQuaternion(degrees * kEulerDegreesToRadians));
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalPositionAndRotation(const Vector3f& p, const Quaternionf& q)
{
    if (!Usable(*this, p, "position") || !Usable(*this, q, "rotation"))
        return;
    m_LocalPosition = p;
    m_LocalRotation = q;
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& s)
{
    if (!Usable(*this, s, "scale"))
        return;
    m_LocalScale = s;
    RecalculateTransformType();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
{
    if (!Usable(*this, p, "position") || (!IsFinite(q) && !Refuse(*this, "rotation")) || !Usable(*this, s, "scale"))
        return;
    m_LocalRotation = NormalizeSafe(q);
    m_LocalPosition = p;
    m_LocalScale = s;
    RecalculateTransformType();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalPositionOnCompareWithoutNotification(const Vector3f& p)
{
    if (!Usable(*this, p, "position"))
        return;
    if (SqrMagnitude(p - m_LocalPosition) < kSmall * kSmall) // a square past the float range reads as changed, as it is
        return;
    m_LocalPosition = p;
    m_PendingChanges |= kPositionChanged;
}

void Transform::SetLocalRotationOnCompareWithoutNotification(const Quaternionf& q)
{
    if (!Usable(*this, q, "rotation"))
        return;
    // A square past the float range reads as changed, as it is.
    if (SqrMagnitude(q - m_LocalRotation) < kSmall * kSmall || SqrMagnitude(q + m_LocalRotation) < kSmall * kSmall)
        return;
    m_LocalRotation = q;
    m_PendingChanges |= kRotationChanged;
    if (m_WorldScaleKind & kOddNegativeScaleTransform)
        m_PendingChanges |= kScaleChanged;
}

void Transform::SetLocalScaleOnCompareWithoutNotification(const Vector3f& s)
{
    if (!Usable(*this, s, "scale"))
        return;
    if (SqrMagnitude(s - m_LocalScale) < kSmall * kSmall) // a square past the float range reads as changed
        return;
    m_LocalScale = s;
    m_PendingChanges |= kScaleChanged;
    RecalculateTransformType();
}

float MakeNice(float v)
{
    float a = std::fabs(v);
    UInt32 bits;
    std::memcpy(&bits, &a, sizeof(bits));
    const int exponent = int((bits >> 23) & 0xFF) - 127;
    float result;
    if (exponent > 23)
        result = a;
    else if (exponent < -23)
        result = 0.0f;
    else
    {
        const float i = float(int(a));
        const float f = a - i;
        result = f < 0.00001f ? i : (f > 0.99999f ? i + 1.0f : a);
    }
    return v < 0.0f ? -result : result;
}

Vector3f MakeNice(const Vector3f& v) { return Vector3f(MakeNice(v.x), MakeNice(v.y), MakeNice(v.z)); }

void Transform::MakeEditorValuesLookNice()
{
    m_LocalScale = MakeNice(m_LocalScale);
    m_LocalPosition = MakeNice(m_LocalPosition);
}

// ---- World values -------------------------------------------------------------------

Vector3f Transform::GetPosition() const
{
    Vector3f p = m_LocalPosition;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
        p = a->m_LocalRotation * Scale(p, a->m_LocalScale) + a->m_LocalPosition;
    return p;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf q = m_LocalRotation;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
        q = a->m_LocalRotation * q;
    return q;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    GetPositionAndRotationWithTransformType(position, rotation);
}

int Transform::GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    int kind = m_LocalScaleKind;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        p = a->m_LocalRotation * Scale(p, a->m_LocalScale) + a->m_LocalPosition;
        q = a->m_LocalRotation * q;
        kind = CombineChainKind(kind, a->m_LocalScaleKind);
    }
    position = p;
    rotation = q;
    return DropUniformWhenNonUniform(kind);
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f result;
    result.SetIdentity();
    // Built from the root down: the father's product multiplies on the left.
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        Matrix3x3f local;
        QuaternionToMatrix(t->m_LocalRotation, local);
        local.Scale(t->m_LocalScale);
        local *= result;
        result = local;
    }
    return result;
}

Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(Conjugate(GetRotation()), inverseRotation);
    inverseRotation *= GetWorldRotationAndScale();
    return inverseRotation;
}

Vector3f Transform::GetWorldScaleLossy() const
{
    Matrix3x3f m = GetWorldScale();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

void Transform::SetPositionWithoutNotification(const Vector3f& p)
{
    Transform* father = m_Father;
    const Vector3f local = father ? father->InverseTransformPoint(p) : p;
    if (Usable(*this, local, "position"))
        m_LocalPosition = local;
}

void Transform::SetPosition(const Vector3f& p)
{
    SetPositionWithoutNotification(p);
    SendTransformChanged(kPositionChanged);
}

void Transform::SetRotationWithoutNotification(const Quaternionf& q)
{
    const Quaternionf local = LocalRotationFor(m_Father, q);
    if (Usable(*this, local, "rotation"))
        m_LocalRotation = local;
}

// The safe forms turn a zero rotation into none; only a non-finite one is refused.
void Transform::SetRotationSafeWithoutNotification(const Quaternionf& q)
{
    const Quaternionf local = LocalRotationFor(m_Father, q);
    if (IsFinite(local) || Refuse(*this, "rotation"))
        m_LocalRotation = NormalizeSafe(local);
}

void Transform::SetRotation(const Quaternionf& q)
{
    SetRotationWithoutNotification(q);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetRotationSafe(const Quaternionf& q)
{
    SetRotationSafeWithoutNotification(q);
    SendTransformChanged(kRotationChanged);
}

template<bool kSafe, bool kNotify>
void Transform::SetPositionAndRotationInternal(const Vector3f& p, const Quaternionf& q)
{
    SetPositionWithoutNotification(p);
    if (kSafe)
        SetRotationSafeWithoutNotification(q);
    else
        SetRotationWithoutNotification(q);
    if (kNotify)
        SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionAndRotation(const Vector3f& p, const Quaternionf& q) { SetPositionAndRotationInternal<false, true>(p, q); }
void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& p, const Quaternionf& q) { SetPositionAndRotationInternal<false, false>(p, q); }
void Transform::SetPositionAndRotationSafe(const Vector3f& p, const Quaternionf& q) { SetPositionAndRotationInternal<true, true>(p, q); }
void Transform::SetPositionAndRotationSafeWithoutNotification(const Vector3f& p, const Quaternionf& q) { SetPositionAndRotationInternal<true, false>(p, q); }

void Transform::SetWorldRotationAndScaleWithoutNotification(const Matrix3x3f& m)
{
    const Vector3f old = m_LocalScale;
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    Matrix3x3f w = GetWorldRotationAndScale();
    w.Invert();
    w *= m;
    const Vector3f scale(w.Get(0, 0), w.Get(1, 1), w.Get(2, 2));
    m_LocalScale = Usable(*this, scale, "scale") ? scale : old;
    RecalculateTransformType();
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& m)
{
    SetWorldRotationAndScaleWithoutNotification(m);
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetPositionWithLocalOffset(const Vector3f& p, const Vector3f& offset)
{
    SetPosition(TransformPointWithLocalOffset(p, offset));
}

static Quaternionf AxisAngle(const Vector3f& axis, float radians)
{
    const float s = std::sin(radians * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5f));
}

// q divided by its length, taken in double where the float one overflows:
// a turn about a long axis is as long as the axis, and dividing it by an
// infinite length would leave the zero quaternion.
static Quaternionf DivideByLength(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (std::isfinite(length))
        return q / length;
    const double wide = MagnitudeWide(q);
    return Quaternionf(float(q.x / wide), float(q.y / wide), float(q.z / wide), float(q.w / wide));
}

// The world axis in the father's frame of this rotation. An axis near the
// float range is brought down to components of at most 1 first: the turn
// only needs its direction, and rotating it as it is could overflow.
static Vector3f AxisInLocalFrame(const Quaternionf& worldRotation, const Vector3f& axis)
{
    const Vector3f local = Conjugate(worldRotation) * axis;
    if (IsFinite(local))
        return local;
    return Conjugate(worldRotation) * (axis / MaxAbsComponent(axis));
}

void Transform::RotateAroundLocal(const Vector3f& axis, float radians)
{
    const Quaternionf q = AxisAngle(axis, radians) * m_LocalRotation;
    if (!Usable(*this, q, "rotation"))
        return;
    m_LocalRotation = DivideByLength(q);
    SendTransformChanged(kRotationChanged);
}

void Transform::RotateAroundLocalSafe(const Vector3f& axis, float radians)
{
    if (SqrMagnitude(axis) <= kSmall) // +inf for a long axis: taken, as it should be
        return;
    const Quaternionf q = AxisAngle(NormalizeNoOverflow(axis), radians) * m_LocalRotation;
    if (!Usable(*this, q, "rotation"))
        return;
    m_LocalRotation = NormalizeSafe(q);
    SendTransformChanged(kRotationChanged);
}

void Transform::RotateAround(const Vector3f& axis, float radians)
{
    const Vector3f local = Conjugate(GetRotation()) * axis;
    const Quaternionf q = m_LocalRotation * AxisAngle(local, radians);
    if (!Usable(*this, q, "rotation"))
        return;
    m_LocalRotation = DivideByLength(q);
    SendTransformChanged(kRotationChanged);
}

void Transform::RotateAroundSafe(const Vector3f& axis, float radians)
{
    const Vector3f local = AxisInLocalFrame(GetRotation(), axis);
    if (SqrMagnitude(local) <= kSmall) // +inf for a long axis: taken, as it should be
        return;
    const Quaternionf q = m_LocalRotation * AxisAngle(NormalizeNoOverflow(local), radians);
    if (!Usable(*this, q, "rotation"))
        return;
    m_LocalRotation = NormalizeSafe(q);
    SendTransformChanged(kRotationChanged);
}

// ---- Conversions (iterative; the inverse forms go root first) ---------------------------

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        p = t->m_LocalRotation * Scale(p, t->m_LocalScale) + t->m_LocalPosition;
    return p;
}

template<bool kWithPosition>
static Vector3f InverseTransform(const Transform* transform, const Vector3f& point)
{
    // The chain root first: collect it without recursion.
    const Transform* chain[64];
    std::vector<const Transform*> deep;
    int count = 0;
    for (const Transform* t = transform; t != nullptr; t = t->GetParent())
    {
        if (count < 64)
            chain[count] = t;
        else
            deep.push_back(t);
        ++count;
    }
    Vector3f p = point;
    for (int i = count - 1; i >= 0; --i)
    {
        const Transform* t = i < 64 ? chain[i] : deep[size_t(i - 64)];
        if (kWithPosition)
            p = p - t->GetLocalPosition();
        p = Conjugate(t->GetLocalRotation()) * p;
        if (t->GetLocalScaleKind() != 0)
            p = InverseScaleSafe(p, t->GetLocalScale());
    }
    return p;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& p) const { return InverseTransform<true>(this, p); }
Vector3f Transform::InverseTransformVector(const Vector3f& v) const { return InverseTransform<false>(this, v); }
Vector3f Transform::TransformDirection(const Vector3f& v) const { return GetRotation() * v; }
Vector3f Transform::InverseTransformDirection(const Vector3f& v) const { return Conjugate(GetRotation()) * v; }

Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    Vector3f v = vector;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        v = t->m_LocalRotation * Scale(v, t->m_LocalScale);
    return v;
}

Vector3f Transform::TransformPointWithLocalOffset(const Vector3f& p, const Vector3f& offset) const
{
    return p - TransformPoint(offset) + GetPosition();
}

// ---- Matrices -----------------------------------------------------------------------

int Transform::CalculateLocalTransformMatrix(Matrix4x4f& out) const
{
    if (m_LocalScaleKind == kNoScaleTransform)
        out.SetTR(m_LocalPosition, m_LocalRotation);
    else
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return m_LocalScaleKind;
}

int Transform::CalculateTransformMatrix(Matrix4x4f& out) const
{
    if (m_WorldMatrixValid)
    {
        out = m_WorldMatrixCache;
        return m_WorldScaleKind;
    }
    // The common case: the father's matrix is current (or there is none).
    const Transform* father = m_Father;
    if (father == nullptr || father->m_WorldMatrixValid)
    {
        Matrix4x4f local;
        int kind = CalculateLocalTransformMatrix(local);
        if (father == nullptr)
            m_WorldMatrixCache = local;
        else
        {
            MultiplyMatrices4x4(&father->m_WorldMatrixCache, &local, &m_WorldMatrixCache);
            kind |= father->m_WorldScaleKind;
        }
        m_WorldScaleKind = uint8_t(UpdateTransformType(kind, *this));
        m_WorldMatrixValid = true;
        out = m_WorldMatrixCache;
        return m_WorldScaleKind;
    }
    const int kSlots = 32;
    const Transform* chain[kSlots];
    int count = 0;
    chain[count++] = this;
    const Transform* base = nullptr;
    int kind = 0;
    for (const Transform* father = m_Father; father != nullptr; father = father->m_Father)
    {
        if (father->m_WorldMatrixValid)
        {
            base = father;
            break;
        }
        if (count == 31)
        {
            // Deeper chains: the 31st ancestor computes its own matrix without filling the caches above it.
            Matrix4x4f ignored;
            kind = father->CalculateTransformMatrixIterative(ignored);
            base = father;
            break;
        }
        chain[count++] = father;
    }
    for (int i = count - 1; i >= 0; --i)
    {
        const Transform* t = chain[i];
        Matrix4x4f local;
        t->CalculateLocalTransformMatrix(local);
        if (base == nullptr)
        {
            t->m_WorldMatrixCache = local;
            kind |= t->m_LocalScaleKind;
        }
        else
        {
            MultiplyMatrices4x4(&base->m_WorldMatrixCache, &local, &t->m_WorldMatrixCache);
            kind |= t->m_LocalScaleKind | base->m_WorldScaleKind;
        }
        t->m_WorldScaleKind = uint8_t(UpdateTransformType(kind, *t));
        t->m_WorldMatrixValid = true;
        base = t;
    }
    out = m_WorldMatrixCache;
    return m_WorldScaleKind;
}

int Transform::CalculateTransformMatrixIterative(Matrix4x4f& out) const
{
    if (m_WorldMatrixValid)
    {
        out = m_WorldMatrixCache;
        return m_WorldScaleKind;
    }
    int kind = CalculateLocalTransformMatrix(out);
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        Matrix4x4f product;
        if (a->m_WorldMatrixValid)
        {
            MultiplyMatrices4x4(&a->m_WorldMatrixCache, &out, &product);
            out = product;
            kind |= a->m_WorldScaleKind;
            break;
        }
        Matrix4x4f local;
        kind |= a->CalculateLocalTransformMatrix(local);
        MultiplyMatrices4x4(&local, &out, &product);
        out = product;
    }
    m_WorldMatrixCache = out;
    m_WorldScaleKind = uint8_t(UpdateTransformType(kind, *this));
    m_WorldMatrixValid = true;
    return m_WorldScaleKind;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    CalculateTransformMatrix(m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f result;
    result.SetIdentity();
    // m = own inverse times the father's world-to-local, so build from the root down.
    std::vector<const Transform*> chain;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        chain.push_back(t);
    for (size_t i = chain.size(); i-- > 0;)
    {
        const Transform* t = chain[i];
        Matrix4x4f m;
        m.SetTRInverse(t->m_LocalPosition, t->m_LocalRotation);
        if (t->m_LocalScaleKind != 0)
        {
            Matrix4x4f s, product;
            s.SetScale(InverseScaleSafe(Vector3f(1.0f, 1.0f, 1.0f), t->m_LocalScale));
            MultiplyMatrices4x4(&s, &m, &product);
            m = product;
        }
        Matrix4x4f product;
        MultiplyMatrices4x4(&m, &result, &product);
        result = product;
    }
    return result;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Matrix4x4f m;
    return GetLocalToWorldMatrixNoScale(m);
}

const Matrix4x4f& Transform::GetLocalToWorldMatrixNoScale(Matrix4x4f& out) const
{
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    out.SetTR(p, q);
    return out;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Matrix4x4f m;
    return GetWorldToLocalMatrixNoScale(m);
}

const Matrix4x4f& Transform::GetWorldToLocalMatrixNoScale(Matrix4x4f& out) const
{
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    out.SetTRInverse(p, q);
    return out;
}

int Transform::CalculateTransformMatrixDisableScale(Matrix4x4f& out) const
{
    Vector3f p;
    Quaternionf q;
    const int kind = GetPositionAndRotationWithTransformType(p, q);
    out.SetTR(p, q);
    return kind;
}

int Transform::CalculateTransformMatrixDisableNonUniformScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix, float& uniformScale) const
{
    uniformScale = m_LocalScale.x;
    int kind = CalculateLocalTransformMatrix(matrix);
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        Matrix4x4f local, product;
        a->CalculateLocalTransformMatrix(local);
        MultiplyMatrices4x4(&local, &matrix, &product);
        matrix = product;
        uniformScale *= a->m_LocalScale.x;
        kind = CombineChainKind(kind, a->m_LocalScaleKind);
    }
    if (kind & kNonUniformScaleTransform)
    {
        Vector3f p;
        Quaternionf q;
        GetPositionAndRotation(p, q);
        Matrix4x4f inverse;
        inverse.SetTRInverse(p, q);
        MultiplyMatrices4x4(&inverse, &matrix, &scaleMatrix);
        scaleMatrix[12] = scaleMatrix[13] = scaleMatrix[14] = 0.0f;
        matrix.SetTR(p, q);
        uniformScale = 1.0f;
    }
    else
        scaleMatrix.SetIdentity();
    return DropUniformWhenNonUniform(kind);
}

int Transform::CalculateTransformMatrixScaleDelta(Matrix4x4f& out) const
{
    Matrix4x4f world;
    const int kind = CalculateTransformMatrix(world);
    if ((kind & (kUniformScaleTransform | kNonUniformScaleTransform)) == 0)
    {
        out.SetIdentity();
        return kind;
    }
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f inverse;
    inverse.SetTRInverse(p, q);
    MultiplyMatrices4x4(&inverse, &world, &out);
    out[12] = out[13] = out[14] = 0.0f;
    return kind;
}

IMPLEMENT_CLASS(Transform)
