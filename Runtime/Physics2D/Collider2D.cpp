/*
 * Builds, replaces and destroys the fixtures of a collider and answers queries from them. A
 * rebuild runs through RecreateCollider: Cleanup marks the collision records and destroys the old
 * fixtures, then CreateAndReport calls the derived CreateInternal, which asks
 * CalculateColliderTransformation for a body and matrix and ends in FinalizeCreate. FinalizeCreate
 * appends to m_Fixtures, so the old fixtures have to be gone before a new build. Transform
 * messages, trigger changes and some awake modes start rebuilds, while a layer change only
 * refilters the existing fixtures.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2Shape.h"
#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "External/Box2D/Box2D/Dynamics/b2World.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DProfilerSites.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

namespace
{
using physics2d::kProfilerGroup;
const ProfilerInformation gColliderCleanup("Physics2D.ColliderCleanup", kProfilerGroup);
const ProfilerInformation gColliderShapeGeneration("Physics2D.ColliderShapeGeneration", kProfilerGroup);
const ProfilerInformation gColliderTransformChanged("Physics2D.ColliderTransformChanged", kProfilerGroup);
const ProfilerInformation gColliderParentChanged("Physics2D.ColliderTransformParentChanged", kProfilerGroup);
const ProfilerInformation gColliderScaleChanged("Physics2D.ColliderTransformScaleChanged", kProfilerGroup);
const ProfilerInformation gColliderPositionRotationChanged("Physics2D.ColliderTransformPositionRotationChanged",
                                                           kProfilerGroup);
const ProfilerInformation gColliderLayerChanged("Physics2D.ColliderLayerChanged", kProfilerGroup);
const ProfilerInformation gColliderRecalculateContacts("Physics2D.ColliderRecalculateContacts", kProfilerGroup);

void TransformChangedMessage(void* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->TransformChanged(data.GetData<int>());
}

void LayerChangedMessage(void* receiver, int, MessageData&)
{
    static_cast<Collider2D*>(receiver)->LayerChanged();
}

// A rigid body that colliders may attach to: exact class, not excluded,
// active, and with a body.
Rigidbody2D* QualifyingRigidbody(const Tovix::GameObject& go, const Rigidbody2D* excluded)
{
    Rigidbody2D* body = static_cast<Rigidbody2D*>(go.QueryComponentExactTypeImplementation(ClassID(Rigidbody2D)));
    if (body == nullptr || body == excluded || !go.IsActive() || body->GetBody() == nullptr)
        return nullptr;
    return body;
}

// Rotates by minus theta, because the sine is negated: with theta at 90 degrees, (0, 1) maps to
// (1, 0). Callers use it to take out the turn that the body applies to its fixtures itself.
Matrix4x4f RotationMatrixAboutZ(float theta)
{
    Matrix4x4f rotation;
    QuaternionToMatrix(Quaternionf(0.0f, 0.0f, -std::sin(theta * 0.5f), std::cos(theta * 0.5f)), rotation);
    return rotation;
}

// In order, each run of fixtures on one body at once: on a static body that
// carries many colliders, one fixture at a time walks all its contacts per
// fixture.
void DestroyFixtures(const std::vector<b2Fixture*>& fixtures)
{
    // For fixtures on bodies A, A, B the runs are [0, 2) and [2, 3), giving two calls. The body is
    // read before its run is destroyed, as the fixture pointers are dead afterwards.
    for (size_t first = 0; first < fixtures.size();)
    {
        b2Body* body = fixtures[first]->GetBody();
        size_t end = first + 1;
        while (end < fixtures.size() && fixtures[end]->GetBody() == body)
            ++end;
        body->DestroyFixtures(fixtures.data() + first, int32(end - first));
        first = end;
    }
}
} // namespace

// Dropping z projects the point onto the physics plane: under a pure 60 degree tilt about y, (2,
// 0) lands at x = 1.
Vector2f MapColliderPoint(const Matrix4x4f& matrix, const Vector2f& point)
{
    const Vector3f mapped = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0.0f));
    return Vector2f(mapped.x, mapped.y);
}

Collider2D::Collider2D(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_IsTrigger(false)
{
}

Collider2D::~Collider2D()
{
    // Destroyed without being deactivated: the fixtures still hang on a live
    // body (a body destroyed first makes its colliders forget theirs).
    DestroyFixtures(m_Fixtures);
}

void Collider2D::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(Collider2D), kTransformChanged, &TransformChangedMessage,
                                              kIntParameter);
    Tovix::GameObject::RegisterMessageHandler(ClassID(Collider2D), kLayerChanged, &LayerChangedMessage, kNoParameter);
}

void Collider2D::Reset()
{
    Super::Reset();
    // With no material of its own the collider falls back to the settings' default in
    // FinalizeCreate.
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
}

bool Collider2D::IsGameObjectActive() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

void Collider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Other awake modes leave the fixtures as they are. Only an animated change keeps the touching
    // pairs, marked as changed; the other two modes drop them.
    if (IsGameObjectActive() &&
        (mode == kDefaultAwakeFromLoad || mode == kInstantiateOrCreateFromCodeAwakeFromLoad || mode == kAnimationAwakeFromLoad))
        RecreateCollider(mode == kAnimationAwakeFromLoad, nullptr);
}

void Collider2D::AddToManager()
{
    // An earlier awake may already have built the fixtures, and a second build would append
    // duplicates.
    if (m_Fixtures.empty())
        CreateAndReport(nullptr);
}

void Collider2D::CreateAndReport(const Rigidbody2D* excluded)
{
    CreateInternal(excluded);
    // Without a shape nothing collides with the collider; say so once, as a
    // thin or collapsed outline is otherwise easy to miss.
    if (m_ErrorState != kNoShapeError || m_NoShapeReported)
        return;
    m_NoShapeReported = true;
    const Tovix::GameObject* go = GetGameObjectPtr();
    const std::string message = Format("The 2D collider on '%s' has no shape: its points are too close together or "
                                       "enclose no area, so nothing collides with it.\n",
                                       go != nullptr ? go->GetName() : "");
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
}

void Collider2D::RemoveFromManager()
{
    Cleanup(false);
}

void Collider2D::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup(false);
    // The manager's collision records hold raw collider pointers, so they are dropped along with
    // the fixtures, as are the ignored pairs.
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->DestroyColliderCollisions(this);
        manager->DestroyColliderIgnoreCollisions(this);
    }
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    m_IsTrigger = trigger;
    // The flag reaches the solver only as isSensor when a fixture is made, hence the rebuild. An
    // inactive or disabled collider just stores it for its next build.
    if (IsGameObjectActive() && GetEnabled())
        RecreateCollider(true, nullptr);
}

Rigidbody2D* Collider2D::GetRigidbody() const
{
    if (m_Fixtures.empty())
        return nullptr;
    // One build puts all its fixtures on a single body, so the first one answers for the rest.
    const b2Body* body = m_Fixtures.front()->GetBody();
    if (body->GetType() == b2BodyType::kStatic)
        return nullptr;
    return static_cast<Rigidbody2D*>(body->GetUserData());
}

// Looks for a qualifying rigid body on the object itself, then up the parents, then settles for
// the ground body. Passing a body as excluded makes the search go on as if it were absent. The
// matrix leaves out the body's position and z rotation, which the solver applies itself, and keeps
// scale, shear and tilt.
void Collider2D::CalculateColliderTransformation(b2Body*& body, Matrix4x4f& matrix, const Rigidbody2D* excluded) const
{
    const Transform& transform = GetGameObject().GetTransform();
    const Matrix4x4f localToWorld = transform.GetLocalToWorldMatrix();

    if (Rigidbody2D* own = QualifyingRigidbody(GetGameObject(), excluded))
    {
        body = own->GetBody();
        const Quaternionf q = transform.GetRotation();
        // The turn about z alone: for a plain 90 degree turn q.z and q.w are both about 0.707,
        // atan2 gives 45 degrees, and doubling restores 90.
        const float theta = 2.0f * std::atan2(q.z, q.w);
        Matrix4x4f withoutTranslation = localToWorld;
        // The body sits on this same object, so the object's position is already the body's origin
        // and must not be added twice.
        withoutTranslation.Get(0, 3) = 0.0f;
        withoutTranslation.Get(1, 3) = 0.0f;
        withoutTranslation.Get(2, 3) = 0.0f;
        withoutTranslation.Get(3, 3) = 1.0f;
        const Matrix4x4f rotation = RotationMatrixAboutZ(theta);
        MultiplyMatrices4x4(&rotation, &withoutTranslation, &matrix);
        return;
    }

    // The nearest qualifying ancestor wins; one whose body is inactive or excluded is passed over
    // and the climb continues.
    for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        const Tovix::GameObject* go = parent->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        Rigidbody2D* rigidbody = QualifyingRigidbody(*go, excluded);
        if (rigidbody == nullptr)
            continue;
        body = rigidbody->GetBody();
        const Quaternionf q = parent->GetRotation();
        const float theta = 2.0f * std::atan2(q.z, q.w);
        const Vector3f p = parent->GetPosition();
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        Matrix4x4f toBody = RotationMatrixAboutZ(theta);
        // The inverse of the parent's placement: minus its position, turned by minus theta. With
        // theta at 90 degrees and the parent at (2, 3), c = 0 and s = 1 give (-3, 2), so the
        // parent's own position maps to the origin.
        toBody.Get(0, 3) = -(c * p.x + s * p.y);
        toBody.Get(1, 3) = s * p.x - c * p.y;
        toBody.Get(2, 3) = -p.z;
        MultiplyMatrices4x4(&toBody, &localToWorld, &matrix);
        return;
    }

    body = GetPhysicsGroundBody2D();
    // Fixtures on the ground body are laid out directly in world coordinates, so moving the object
    // means rebuilding them.
    matrix = localToWorld;
}

// Fills in everything but the shape and the filter, which the caller sets. It makes nothing for an
// inactive object, a disabled collider or a null body, and this leaves the error state alone.
void Collider2D::FinalizeCreate(b2FixtureDef& def, b2Body* body, const std::vector<const b2Shape*>* shapes)
{
    if (!IsGameObjectActive() || !GetEnabled() || body == nullptr)
        return;
    ProfilerScope sample(gColliderShapeGeneration, this);

    def.friction = PhysicsMaterial2D::kDefaultFriction;
    def.restitution = PhysicsMaterial2D::kDefaultBounciness;
    const PhysicsMaterial2D* material = m_Material;
    // The collider's own material comes first, then the settings' default, then the constants set
    // above.
    if (material == nullptr)
        if (const Physics2DSettings* settings = GetPhysics2DSettingsPtr())
            material = settings->GetDefaultMaterial();
    if (material != nullptr)
    {
        def.friction = material->GetFriction();
        def.restitution = material->GetBounciness();
    }
    def.density = 1.0f;
    def.userData = this;
    def.isSensor = m_IsTrigger;

    if (shapes == nullptr)
    {
        if (b2Fixture* fixture = body->CreateFixture(&def))
            m_Fixtures.push_back(fixture);
        return;
    }
    m_Fixtures.reserve(m_Fixtures.size() + shapes->size());
    for (const b2Shape* shape : *shapes)
    {
        b2FixtureDef copy = def;
        copy.shape = shape;
        // A null fixture is not stored, so code that walks m_Fixtures can dereference each entry.
        if (b2Fixture* fixture = body->CreateFixture(&copy))
            m_Fixtures.push_back(fixture);
    }
}

void Collider2D::FinalizeCreateWithShape(const b2Shape& shape, b2Body* body)
{
    // The shape may be a local of the caller: Box2D clones it when the fixture is made.
    b2FixtureDef def;
    def.shape = &shape;
    def.filter.categoryBits = 1;
    def.filter.maskBits = 0xFFFF;
    def.filter.groupIndex = 0;
    FinalizeCreate(def, body);
}

// The one path for replacing fixtures. An inactive object ends with none, and so does a disabled
// collider, whose contacts are removed even when keepContacts is true because no new fixture will
// take them over.
void Collider2D::RecreateCollider(bool keepContacts, const Rigidbody2D* excluded)
{
    if (!IsGameObjectActive())
    {
        Cleanup(false);
        return;
    }
    Cleanup(GetEnabled() && keepContacts);
    if (GetEnabled())
        CreateAndReport(excluded);
}

void Collider2D::Cleanup(bool keepContacts)
{
    if (!m_Fixtures.empty())
    {
        ProfilerScope sample(gColliderCleanup, this);
        // The records are marked before the fixtures go, since Box2D ends a fixture's contacts as
        // it destroys it. kContactChanged tells a rebuild apart from a removal.
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->SetColliderCollisions(this, keepContacts ? Collision2D::kContactChanged : Collision2D::kContactRemoved);
        DestroyFixtures(m_Fixtures);
        // Swapping with an empty vector releases the storage too, which clear() would keep.
        std::vector<b2Fixture*>().swap(m_Fixtures);
    }
    // Reset even when there were no fixtures, so that a failed build does not leave its error to
    // the next one.
    m_ErrorState = kNoError;
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (!IsGameObjectActive())
        return false;
    for (const b2Fixture* fixture : m_Fixtures)
    {
        const b2Shape* shape = fixture->GetShape();
        // Edges and chains are lines without an interior, so no point can be inside them.
        if (shape->GetType() == b2Shape::kEdge || shape->GetType() == b2Shape::kChain)
            continue;
        if (shape->TestPoint(fixture->GetBody()->GetTransform(), b2Vec2(point.x, point.y)))
            return true;
    }
    return false;
}

// Takes the skin radius back off the box of edges and polygons, so bounds follow the real outline:
// a box from -1.01 to 1.01 with a radius of 0.01 becomes -1 to 1. A circle is left alone, as its
// radius is its true extent.
void Collider2D::GetAdjustedShapeAABB(const b2Shape* shape, int childIndex, const b2Transform& xf, b2AABB& aabb)
{
    shape->ComputeAABB(&aabb, xf, childIndex);
    if (shape->GetType() == b2Shape::kEdge || shape->GetType() == b2Shape::kPolygon)
    {
        const b2Vec2 skin(shape->m_radius, shape->m_radius);
        aabb.lower = aabb.lower + skin;
        aabb.upper = aabb.upper - skin;
    }
}

AABB Collider2D::GetBounds() const
{
    const Vector3f position = GetGameObject().GetTransform().GetPosition();
    // Without fixtures the result is an empty box at the object's position.
    if (m_Fixtures.empty())
        return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
    const b2Transform& xf = m_Fixtures.front()->GetBody()->GetTransform();
    b2Vec2 lower(b2_maxFloat, b2_maxFloat);
    b2Vec2 upper(-b2_maxFloat, -b2_maxFloat);
    for (const b2Fixture* fixture : m_Fixtures)
    {
        const b2Shape* shape = fixture->GetShape();
        for (int child = 0; child < shape->GetChildCount(); ++child)
        {
            b2AABB box;
            GetAdjustedShapeAABB(shape, child, xf, box);
            lower = b2Min(lower, box.lower);
            upper = b2Max(upper, box.upper);
        }
    }
    // AABB takes a centre and half extents: lower (1, 2) and upper (5, 4) give centre (3, 3) and
    // extents (2, 1). Depth is flat at the object's z.
    return AABB(Vector3f((lower.x + upper.x) * 0.5f, (lower.y + upper.y) * 0.5f, position.z),
                Vector3f((upper.x - lower.x) * 0.5f, (upper.y - lower.y) * 0.5f, 0.0f));
}

// Rebuilds at most once per message, however many bits the mask holds: a parent change that needs
// a rebuild returns early, and scale takes precedence over position and rotation. The message is
// ignored while the collider is not added or the manager has transform messages turned off.
void Collider2D::TransformChanged(int mask)
{
    const Physics2DManager* manager = GetPhysics2DManager();
    if (!IsAddedToManager() || manager == nullptr || !manager->IsTransformMessageEnabled())
        return;
    ProfilerScope sample(gColliderTransformChanged, this);
    if ((mask & kParentingChanged) != 0)
    {
        ProfilerScope parent(gColliderParentChanged, this);
        // A new parent matters here only if it changes which rigid body the collider belongs to.
        // If the body is the same, the scale, position and rotation bits below still decide.
        if (GetRigidbody() != Rigidbody2D::FindRigidbody(GetGameObjectPtr(), nullptr))
        {
            RecreateCollider(true, nullptr);
            return;
        }
    }
    if ((mask & kScaleChanged) != 0)
    {
        ProfilerScope scale(gColliderScaleChanged, this);
        RecreateCollider(true, nullptr);
    }
    else if ((mask & (kPositionChanged | kRotationChanged)) != 0)
    {
        ProfilerScope positionRotation(gColliderPositionRotationChanged, this);
        RecreateCollider(true, nullptr);
    }
}

void Collider2D::LayerChanged()
{
    ProfilerScope sample(gColliderLayerChanged, this);
    // Layers are not part of the fixture's filter bits, so the fixtures can stay; Refilter makes
    // the solver ask the contact filter again about their contacts.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
}

void Collider2D::RecalculateContacts()
{
    ProfilerScope sample(gColliderRecalculateContacts, this);
    // The fixtures and their shapes stay in place; only the decision on which pairs may collide is
    // taken again.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
}

IMPLEMENT_OBJECT_SERIALIZE(Collider2D)
IMPLEMENT_ABSTRACT_CLASS_FULL(Collider2D, &Collider2D::InitializeClass, nullptr, &Collider2D::CleanupClass)
