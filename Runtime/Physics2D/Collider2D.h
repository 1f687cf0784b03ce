#pragma once
// The abstract component that gives a game object 2D collision geometry. A
// concrete collider turns its geometry into solver shapes; this base owns the
// fixtures built from them, chooses the body they hang on (its own rigid
// body, the nearest active one above it, or the manager's static ground
// body), maps collider-local points into that body's frame, applies the
// material and the trigger flag, and rebuilds the fixtures whenever
// something they depend on changes. Shape-building problems go to the error
// state, not the log. Main thread only.

#include "External/Box2D/Box2D/Dynamics/b2Fixture.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"

#include <vector>

class b2Body;
class b2Shape;
struct b2AABB;
struct b2Transform;
class Rigidbody2D;

class Collider2D : public Behaviour, public b2FixtureOwner
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Collider2D, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum ErrorState
    {
        kNoError = 0,
        kNoShapeError = 1,
        kSomePiecesDroppedError = 2
    };

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    bool IsTrigger() const override { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    PPtr<PhysicsMaterial2D> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicsMaterial2D> material) { m_Material = material; }

    // The rigid body of the first fixture's body, null on a static body.
    Rigidbody2D* GetRigidbody() const;
    bool OverlapPoint(const Vector2f& point) const;
    AABB GetBounds() const;
    static void GetAdjustedShapeAABB(const b2Shape* shape, int childIndex, const b2Transform& xf, b2AABB& aabb);

    void RecreateCollider(bool keepContacts, const Rigidbody2D* excluded);
    void Cleanup(bool keepContacts);
    void TransformChanged(int mask);
    void LayerChanged();
    void RecalculateContacts();

    // The body holding the fixtures is being destroyed with them.
    void ForgetFixtures() { m_Fixtures.clear(); }

    int GetErrorState() const { return m_ErrorState; }
    const std::vector<b2Fixture*>& GetFixtures() const { return m_Fixtures; }

protected:
    // Builds the shapes in the chosen body's frame and ends in FinalizeCreate;
    // nothing when the game object is missing or inactive.
    virtual void CreateInternal(const Rigidbody2D* excluded) = 0;
    // The body the fixtures hang on and the matrix from collider-local points
    // into that body's frame.
    void CalculateColliderTransformation(b2Body*& body, Matrix4x4f& matrix, const Rigidbody2D* excluded) const;
    // One fixture from the definition's shape, or one per listed shape.
    void FinalizeCreate(b2FixtureDef& def, b2Body* body, const std::vector<const b2Shape*>* shapes = nullptr);
    // One fixture of the shape with every collider's filter: category 1,
    // mask 0xFFFF, group 0 (layers are the contact filter's work).
    void FinalizeCreateWithShape(const b2Shape& shape, b2Body* body);
    bool IsGameObjectActive() const;
    // CreateInternal, with one warning in the collider's life when it leaves
    // no shape.
    void CreateAndReport(const Rigidbody2D* excluded);

    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger;
    int m_ErrorState = kNoError;
    bool m_NoShapeReported = false;
    std::vector<b2Fixture*> m_Fixtures;
};

template<class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Align();
}

// Maps a collider-local point through the matrix, keeping x and y.
Vector2f MapColliderPoint(const Matrix4x4f& matrix, const Vector2f& point);
