#pragma once
#include <cstdint>
// Transform: a game object's place in the scene. The local values are the
// stored truth; world values walk the father links; the local-to-world matrix
// is cached per transform and recomputed lazily without recursion.
//
// Every change goes through SendTransformChanged, which clears the caches of
// the subtree and tells the game objects that listen. The ...WithoutNotification
// setters neither notify nor invalidate: the caller sends the change itself.
// The ...Safe setters normalise the resulting rotation.
//
// Main thread only; the cache is written by const getters.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include <string>
#include <vector>

enum TransformChangeMask
{
    kPositionChanged = 0x1,
    kRotationChanged = 0x2,
    kScaleChanged = 0x8,
    kParentingChanged = 0x20,
    kLayoutPositionChange = 0x40,
    kSiblingOrderChanged = 0x80,
    kChangedByAncestor = 0x100
};

enum SetParentOption
{
    kWorldPositionStays = 1,
    kLocalPositionStays = 2
};

// The bit a transform reports in its game object's supported messages when
// some component there handles the transform-changed message.
enum { kSupportsTransformChanged = 8 };

class Transform : public Tovix::Component
{
    REGISTER_DERIVED_CLASS(Transform, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<ImmediatePtr<Transform>> TransformComList;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    int CalculateSupportedMessages() override;
    void SupportedMessagesDidChange(int mask) override;
    // Repairs loaded data: non-finite values, the rotation's length and the
    // father and child links (logged). A father link that would make this
    // transform its own ancestor is cut.
    void CheckConsistency() override;
    // After the values: the scale kind, then (unless 0x4000) the links.
    template<class TransferFunction> void CompleteTransformTransfer(TransferFunction& transfer);

    // ---- Change notification
    void SendTransformChanged(int mask);
    void SetCacheDirty();
    void SendTransformChangedToModifiedTransforms();
    void SendBeforeParentingChanged();
    void BroadcastMessageAny(const MessageIdentifier& message, MessageData& data);
    void RecalculateTransformType();
    bool GetChangedFlag() const { return m_HasChangedFlag; }
    void SetChangedFlag(bool changed) { m_HasChangedFlag = changed; }
    uint8_t GetPendingChanges() const { return m_PendingChanges; }
    void AddPendingChanges(int mask) { m_PendingChanges = uint8_t(m_PendingChanges | mask); }
    bool IsWorldMatrixValid() const { return m_WorldMatrixValid; }

    // ---- Local values
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    int GetLocalScaleKind() const { return m_LocalScaleKind; }
    Vector3f GetLocalEulerAngles() const;
    void SetLocalPosition(const Vector3f& p);
    void SetLocalRotation(const Quaternionf& q);
    void SetLocalRotationSafe(const Quaternionf& q);
    void SetLocalEulerAngles(const Vector3f& degrees);
    void SetLocalPositionAndRotation(const Vector3f& p, const Quaternionf& q);
    void SetLocalScale(const Vector3f& s);
    void SetLocalTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s);
    void SetLocalPositionOnCompareWithoutNotification(const Vector3f& p);
    void SetLocalRotationOnCompareWithoutNotification(const Quaternionf& q);
    void SetLocalScaleOnCompareWithoutNotification(const Vector3f& s);
    void MakeEditorValuesLookNice();

    // ---- World values (iterative walks to the root)
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    int GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScale() const;
    Vector3f GetWorldScaleLossy() const;

    void SetPosition(const Vector3f& p);
    void SetPositionWithoutNotification(const Vector3f& p);
    void SetRotation(const Quaternionf& q);
    void SetRotationSafe(const Quaternionf& q);
    void SetRotationWithoutNotification(const Quaternionf& q);
    void SetRotationSafeWithoutNotification(const Quaternionf& q);
    void SetPositionAndRotation(const Vector3f& p, const Quaternionf& q);
    void SetPositionAndRotationWithoutNotification(const Vector3f& p, const Quaternionf& q);
    void SetPositionAndRotationSafe(const Vector3f& p, const Quaternionf& q);
    void SetPositionAndRotationSafeWithoutNotification(const Vector3f& p, const Quaternionf& q);
    void SetWorldRotationAndScale(const Matrix3x3f& m);
    void SetWorldRotationAndScaleWithoutNotification(const Matrix3x3f& m);
    void SetPositionWithLocalOffset(const Vector3f& p, const Vector3f& offset);

    void RotateAroundLocal(const Vector3f& axis, float radians);
    void RotateAroundLocalSafe(const Vector3f& axis, float radians);
    void RotateAround(const Vector3f& axis, float radians);
    void RotateAroundSafe(const Vector3f& axis, float radians);

    // ---- Conversions
    Vector3f TransformPoint(const Vector3f& p) const;
    Vector3f InverseTransformPoint(const Vector3f& p) const;
    Vector3f TransformDirection(const Vector3f& v) const;
    Vector3f InverseTransformDirection(const Vector3f& v) const;
    Vector3f TransformVector(const Vector3f& v) const;
    Vector3f InverseTransformVector(const Vector3f& v) const;
    Vector3f TransformPointWithLocalOffset(const Vector3f& p, const Vector3f& offset) const;

    // ---- Matrices
    int CalculateLocalTransformMatrix(Matrix4x4f& out) const;
    int CalculateTransformMatrix(Matrix4x4f& out) const;
    int CalculateTransformMatrixIterative(Matrix4x4f& out) const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    const Matrix4x4f& GetLocalToWorldMatrixNoScale(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    const Matrix4x4f& GetWorldToLocalMatrixNoScale(Matrix4x4f& out) const;
    int CalculateTransformMatrixDisableScale(Matrix4x4f& out) const;
    int CalculateTransformMatrixDisableNonUniformScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix, float& uniformScale) const;
    int CalculateTransformMatrixScaleDelta(Matrix4x4f& out) const;

    // ---- Hierarchy
    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return int(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[size_t(index)]; }
    const TransformComList& GetChildrenInternal() const { return m_Children; }
    // For consistency repair and loading only: no message, no invariant kept.
    TransformComList& GetChildrenInternalMutable() { return m_Children; }
    void SetFatherInternal(Transform* father) { m_Father = father; }

    bool SetParent(Transform* newFather, SetParentOption option = kWorldPositionStays);
    void RemoveFromParent(bool sendMessages = true);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetSiblingIndex(int index);
    void MoveAfter(Transform* other);
    void ClearChild(Transform* child);
    void ClearChildrenParentPointer();
    void UpdateAllChildrenOrders() {}

    TransformComList::iterator Find(const Transform* child);
    int GetOrder() const;
    Transform* FindPreviousSibling() const;
    Transform& GetRoot();

private:
    // Part of the repair: a transform its game object no longer lists.
    void TakeBackOrLeaveGameObject();
    void SendTransformChangedInternal(int mask);
    // Tells the own game object of a change; this transform afterwards, or
    // null when a receiver destroyed it.
    Transform* NotifyOwnGameObject(int ownMask);
    std::vector<int> ChildInstanceIDs() const;
    template<bool kSafe, bool kNotify> void SetPositionAndRotationInternal(const Vector3f& p, const Quaternionf& q);
    template<class Reader> void ReadChildrenFromResourceImage(Reader& reader);

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    mutable Matrix4x4f m_WorldMatrixCache;
    mutable uint8_t m_WorldScaleKind;
    mutable bool m_WorldMatrixValid;
    bool m_HasChangedFlag;
    uint8_t m_PendingChanges;
    uint8_t m_LocalScaleKind;
    bool m_NotifyTransformChanged;
    TransformComList m_Children;
    ImmediatePtr<Transform> m_Father;
};

// Scale kind of one local scale.
int CalculateTransformType(const Vector3f& scale);
// Normalises a kind obtained by or-ing: recomputes the mirror parity up to the root.
int UpdateTransformType(int kind, const Transform& transform);
Vector3f MakeNice(const Vector3f& v);
float MakeNice(float v);

// Lookups by instance ID that never load: what a walk holds across a call
// that may run a script, found again afterwards (null once destroyed).
Transform* FindLoadedTransform(int instanceID);
Tovix::GameObject* FindLoadedGameObject(int instanceID);

bool IsChildOrSameTransform(const Transform& transform, const Transform& ancestor);
int GetTransformDepth(const Transform& transform);
Transform* FindTransformWithName(Transform* top, const char* name);
std::string CalculateTransformPath(const Transform& transform, const Transform* root);
void AppendTransformPath(std::string& path, const char* name);
Transform* FindRelativeTransformWithPath(Transform& transform, const char* path);
Transform* FindActiveTransformWithPath(const char* path);
