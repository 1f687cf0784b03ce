/*
 * Holds the settings, mesh arrays and stepping that the cloth kinds share around one kit cloth.
 * SetupMeshData fills the arrays from the mesh, then SetupClothDesc hands the kit pointers to
 * those arrays and their counters, so the arrays must keep their place while the kit cloth lives.
 * Setters store a value, pass most of them straight to the kit and request a wake-up, which
 * FixedUpdate carries out. ProcessMeshForRenderer afterwards turns the simulated data into what is
 * drawn, including vertices added by tearing. Cleanup releases the kit objects; AwakeFromLoad has
 * them created again on an active game object.
 */
#include "Runtime/Dynamics/DeformableMesh.h"

#include "External/PhysicsKit/NxCloth.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Dynamics/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Dynamics/PrimitiveColliderUtility.h"
#include "Runtime/Dynamics/StoredValueRepair.h"
#include "Runtime/Dynamics/nxmemorystream.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GraphicsTypes/VertexBufferData.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <vector>

namespace
{
const int kExecutionOrder = 0;
// The wake counter the kit is given: the bits of the float one step below 0.4.
const float kWakeCounter = std::bit_cast<float>(0x3ECCCCCCu);

// One generator serves all cloths, so the numbers a cloth draws depend on how many were drawn by
// others before it.
Rand gClothRand(1);

bool HasChannel(const Mesh& mesh, int channel)
{
    // The channels are a bit mask: channel 3, for example, is present when bit value 8 is set.
    return (mesh.GetAvailableChannels() & (1u << channel)) != 0;
}

bool Different(const Vector3f& a, const Vector3f& b)
{
    // NaN never equals: it always counts as a change.
    return !(a.x == b.x && a.y == b.y && a.z == b.z);
}

// Gives the memory back as well as emptying the array. Emptiness carries meaning in this class: an
// empty remap means the vertices are not split, an empty parent array means no tearing, and an
// empty attribute array means the mesh lacks that channel.
template<class T>
void Free(dynamic_array<T>& array)
{
    array.clear_dealloc();
}
} // namespace

namespace Tovix
{
// The three source pointers start at the object's own simulation arrays, which is the unsplit
// state IsSplit tests for. Since they point into the object itself, a bytewise copy of it would
// still refer to the old one.
Cloth::Cloth(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_BendingStiffness(0.0f)
    , m_StretchingStiffness(1.0f)
    , m_Damping(0.0f)
    , m_Thickness(0.2f)
    , m_UseGravity(true)
    , m_SelfCollision(false)
    , m_ExternalAcceleration(0.0f, 0.0f, 0.0f)
    , m_RandomAcceleration(0.0f, 0.0f, 0.0f)
    , m_Cloth(nullptr)
    , m_ClothScene(nullptr)
    , m_SuspendCount(0)
    , m_IsPaused(false)
    , m_NeedsWakeUp(false)
    , m_NumVertices(0)
    , m_SimulatedVertexCount(0)
    , m_NumRenderVertices(0)
    , m_NumIndices(0)
    , m_SimulatedIndexCount(0)
    , m_NumRenderIndices(0)
    , m_Vertices(kMemVertexData)
    , m_RenderVertices(kMemVertexData)
    , m_RenderVertexSource(&m_Vertices)
    , m_Normals(kMemVertexData)
    , m_RenderNormals(kMemVertexData)
    , m_RenderNormalSource(&m_Normals)
    , m_Indices(kMemVertexData)
    , m_RenderIndices(kMemVertexData)
    , m_RenderIndexSource(&m_Indices)
    , m_Tangents(kMemVertexData)
    , m_UVs(kMemVertexData)
    , m_UVs1(kMemVertexData)
    , m_Colors(kMemVertexData)
    , m_SimulatedParentIndexCount(0)
    , m_ParentIndices(label)
    , m_VertexRemap(label)
    , m_FixedUpdateNode(this)
{
}

Cloth::~Cloth()
{
    // What Cleanup does for the kit objects (Cleanup itself is virtual).
    if (m_Cloth != nullptr && m_ClothScene != nullptr)
    {
        // The mesh has to be fetched first, because the cloth cannot be asked for it once
        // released. The mesh goes after the cloth that uses it.
        NxClothMesh* mesh = m_Cloth->getClothMesh();
        m_ClothScene->releaseCloth(*m_Cloth);
        if (NxPhysicsSDK* sdk = GetDynamicsSDK())
            sdk->releaseClothMesh(*mesh);
    }
    m_Cloth = nullptr;
    m_FixedUpdateNode.RemoveFromList();
}

IMPLEMENT_OBJECT_SERIALIZE(Cloth)

void Cloth::InitializeClass()
{
    // Seeding now and again after each level load makes the random accelerations start from the
    // same sequence every time.
    ResetRandSeed();
    GlobalCallbacks::Get().levelLoadFinished.Register(&Cloth::ResetRandSeed);
}

void Cloth::CleanupClass()
{
    GlobalCallbacks::Get().levelLoadFinished.Unregister(&Cloth::ResetRandSeed);
}

void Cloth::ResetRandSeed()
{
    gClothRand.SetSeed(1);
}

void Cloth::Reset()
{
    // Only the fields go back to their defaults, the same ones the constructor sets. The kit is
    // not called here; AwakeFromLoad is what pushes the fields to a live kit cloth.
    Super::Reset();
    m_BendingStiffness = 0.0f;
    m_StretchingStiffness = 1.0f;
    m_Damping = 0.0f;
    m_Thickness = 0.2f;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    m_RandomAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
}

// Reads the current flags and changes just the given bit, so the other switches survive. Without a
// kit cloth nothing is lost: SetupClothDesc derives the flags from the fields later.
void Cloth::SetKitFlag(unsigned flag, bool on)
{
    if (m_Cloth != nullptr)
        m_Cloth->setFlags(on ? (m_Cloth->getFlags() | flag) : (m_Cloth->getFlags() & ~flag));
}

float Cloth::AtLeastZero(float value)
{
    // NaN too: it would pass every later range test.
    if (!(value >= 0.0f))
    {
        ErrorString("value must be greater than or equal to 0");
        return 0.0f;
    }
    return value;
}

// Examples: 1.5 becomes 1 and -0.5 becomes 0, each with a message. NaN is already 0 when the upper
// test runs, so that test needs no case for it.
float Cloth::ZeroToOne(float value)
{
    value = AtLeastZero(value);
    if (value > 1.0f)
    {
        ErrorString("value must be smaller than or equal to 1");
        return 1.0f;
    }
    return value;
}

bool Cloth::StoreChanged(float& field, float value)
{
    if (value == field)
        return false;
    field = value;
    MarkChanged();
    return true;
}

void Cloth::SendOrSwitchOff(float value, unsigned flag, void (NxCloth::*send)(float))
{
    if (m_Cloth == nullptr)
        return;
    if (value > 0.0f)
        (m_Cloth->*send)(value);
    SetKitFlag(flag, value > 0.0f);
}

// ---- Settings ---------------------------------------------------------------------

void Cloth::SetBendingStiffness(float value)
{
    // The value is limited before it is compared. Setting 2 while 1 is stored logs the message but
    // neither calls the kit nor asks for a wake-up.
    if (StoreChanged(m_BendingStiffness, ZeroToOne(value)))
        SendOrSwitchOff(m_BendingStiffness, NX_CLF_BENDING, &NxCloth::setBendingStiffness);
}

void Cloth::SetStretchingStiffness(float value)
{
    // The kit refuses 0: after the message the value stays.
    if (!(value > 0.0f))
    {
        ErrorString("value must be greater than 0");
        return;
    }
    // Too large is treated differently from too small: 1.5 is stored as 1, while 0, a negative
    // number or NaN has already left the old value in place.
    if (value > 1.0f)
    {
        ErrorString("value must be smaller than or equal to 1");
        value = 1.0f;
    }
    if (StoreChanged(m_StretchingStiffness, value) && m_Cloth != nullptr)
        m_Cloth->setStretchingStiffness(value);
}

void Cloth::SetDamping(float value)
{
    if (StoreChanged(m_Damping, ZeroToOne(value)))
        SendOrSwitchOff(m_Damping, NX_CLF_DAMPING, &NxCloth::setDampingCoefficient);
}

void Cloth::SetThickness(float value)
{
    if (!(value > 0.0f))
    {
        ErrorString("value must be greater than 0");
        return;
    }
    if (value == m_Thickness)
        return;
    m_Thickness = value;
    MarkChanged();
    if (m_Cloth != nullptr)
    {
        // One setting drives both kit distances, so they have to be changed together here, in
        // AwakeFromLoad and in SetupClothDesc.
        m_Cloth->setThickness(value);
        m_Cloth->setSelfCollisionThickness(value);
    }
}

void Cloth::SetUseGravity(bool value)
{
    if (value == m_UseGravity)
        return;
    m_UseGravity = value;
    MarkChanged();
    SetKitFlag(NX_CLF_GRAVITY, value);
}

void Cloth::SetSelfCollision(bool value)
{
    if (value == m_SelfCollision)
        return;
    m_SelfCollision = value;
    MarkChanged();
    SetKitFlag(NX_CLF_SELFCOLLISION, value);
}

void Cloth::SetExternalAcceleration(const Vector3f& value)
{
    // The kit is not called here, because FixedUpdate sends a fresh acceleration at every step.
    // The wake-up request matters for a cloth that has come to rest and would otherwise not react.
    if (!Different(value, m_ExternalAcceleration))
        return;
    m_ExternalAcceleration = value;
    MarkChanged();
}

void Cloth::SetRandomAcceleration(const Vector3f& value)
{
    if (!Different(value, m_RandomAcceleration))
        return;
    m_RandomAcceleration = value;
    MarkChanged();
}

// ---- Pausing -----------------------------------------------------------------------

void Cloth::SetEnabled(bool enabled)
{
    // Without this return a repeated call would count twice. m_SuspendCount adds up the reasons to
    // stand still, and the cloth runs only at 0: disabling gives 1, suspending gives 2, enabling
    // goes back to 1 and stays paused, and ending the suspension reaches 0 and resumes.
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    m_SuspendCount += enabled ? -1 : 1;
    if (m_Cloth == nullptr)
        return;
    if (m_SuspendCount != 0)
        PauseSimulation();
    else
        ResumeSimulation();
}

void Cloth::SetSuspended(bool suspended)
{
    // There is no guard against repeats, so each call with true needs exactly one with false. The
    // count is kept without a kit cloth too, and AwakeFromLoad pauses a newly created cloth if it
    // is not 0.
    m_SuspendCount += suspended ? 1 : -1;
    if (m_Cloth == nullptr)
        return;
    if (m_SuspendCount != 0)
        PauseSimulation();
    else
        ResumeSimulation();
}

void Cloth::PauseSimulation()
{
    // A cloth that is already asleep is not marked as paused, so ResumeSimulation will not wake
    // it. Calling this twice is harmless for the same reason.
    if (m_Cloth == nullptr || m_Cloth->isSleeping())
        return;
    m_IsPaused = true;
    m_Cloth->putToSleep();
}

void Cloth::ResumeSimulation()
{
    if (!m_IsPaused)
        return;
    m_IsPaused = false;
    if (m_Cloth != nullptr)
        m_Cloth->wakeUp(kWakeCounter);
}

void Cloth::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The settings and the mesh reference stay, so a later AwakeFromLoad on an active game object
    // can build the kit cloth anew.
    Cleanup();
}

void Cloth::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kExecutionOrder);
}

void Cloth::RemoveFromManager()
{
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
}

void Cloth::Cleanup()
{
    if (m_Cloth != nullptr)
    {
        // Fetched before the release, since the cloth is gone afterwards. The kit cloth must go
        // before the arrays are resized or freed, because it was given pointers into them.
        NxClothMesh* mesh = m_Cloth->getClothMesh();
        if (m_ClothScene != nullptr)
            m_ClothScene->releaseCloth(*m_Cloth);
        if (NxPhysicsSDK* sdk = GetDynamicsSDK())
            sdk->releaseClothMesh(*mesh);
        m_Cloth = nullptr;
    }
    // Only the counts drop to 0; the arrays keep their memory. With m_Cloth null a second call
    // does nothing more than this.
    m_NumVertices = m_SimulatedVertexCount = m_NumRenderVertices = 0;
    m_NumIndices = m_SimulatedIndexCount = m_NumRenderIndices = 0;
}

// ---- Stepping -----------------------------------------------------------------------

void Cloth::RandomAcceleration(Vector3f& out)
{
    // Three numbers are drawn in x, y, z order, even if the random acceleration is zero, so
    // changing that setting does not shift the sequence for other cloths. The low 23 bits divided
    // by 8388607, the largest value they hold, give a fraction from 0 to 1.
    const uint32_t r1 = gClothRand.Get(), r2 = gClothRand.Get(), r3 = gClothRand.Get();
    const float f = 1.0f / 8388607.0f;
    const float u[3] = {float(r1 & 0x7FFFFFu) * f, float(r2 & 0x7FFFFFu) * f, float(r3 & 0x7FFFFFu) * f};
    for (int axis = 0; axis < 3; ++axis)
    {
        const float random = m_RandomAcceleration[axis];
        // Spreads the result evenly from +random to -random around the external value. With random
        // 2, external 1 and a fraction of 0.25 it is 1.5 - 0.5 + 1 = 2; a fraction of 0 gives 3
        // and a fraction of 1 gives -1.
        out[axis] = (1.0f - u[axis]) * random - u[axis] * random + m_ExternalAcceleration[axis];
    }
}

Vector3f Cloth::SendableAcceleration(const Vector3f& acceleration)
{
    Vector3f sent;
    // The setters accept infinities. An infinite random acceleration leads to infinity minus
    // infinity, which is NaN, and that axis is then sent as 0 while the other axes keep their
    // values.
    for (int axis = 0; axis < 3; ++axis)
        sent[axis] = std::isnan(acceleration[axis]) ? 0.0f
                                                    : ClampOrLow(acceleration[axis], -kMaxPhysicsGravity, kMaxPhysicsGravity);
    return sent;
}

void Cloth::CheckConsistency()
{
    // Loading writes the fields without the setters, so their limits are applied again here. One
    // bad component clears the whole vector.
    Super::CheckConsistency();
    // Stored accelerations reach the kit every step.
    if (!IsFinite(m_ExternalAcceleration))
        m_ExternalAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    if (!IsFinite(m_RandomAcceleration))
        m_RandomAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    // One object collects the repairs. RepairStoredValues is virtual, so those of the derived kind
    // are gathered as well before the warning is given.
    StoredValueRepair repair;
    RepairStoredValues(repair);
    repair.WarnIfRepaired(*this, GetClassName().c_str());
}

// The ranges the setters hold values to, and the kit refuses a cloth outside
// of: NaN takes the default. A stretching stiffness or thickness of 0 or
// below is refused by the setters, so it takes the default as well; the
// thickness is a collision margin, within the collider extent.
void Cloth::RepairStoredValues(StoredValueRepair& repair)
{
    m_BendingStiffness = repair.Within(m_BendingStiffness, 0.0f, 0.0f, 1.0f);
    m_StretchingStiffness = repair.Positive(m_StretchingStiffness, 1.0f, 1.0f);
    m_Damping = repair.Within(m_Damping, 0.0f, 0.0f, 1.0f);
    m_Thickness = repair.Positive(m_Thickness, 0.2f, kMaxColliderExtent);
}

void Cloth::FixedUpdate()
{
    if (m_Cloth != nullptr)
    {
        Vector3f acceleration;
        RandomAcceleration(acceleration);
        acceleration = SendableAcceleration(acceleration);
        m_Cloth->setExternalAcceleration(NxVec3{acceleration.x, acceleration.y, acceleration.z});
        // Waking waits for the step, so several changed settings cost one call. A paused cloth is
        // left asleep, because ResumeSimulation does its own waking.
        if (m_NeedsWakeUp && !m_IsPaused)
            m_Cloth->wakeUp(kWakeCounter);
    }
    // The request is dropped in any case, even if there was no kit cloth or it was paused.
    m_NeedsWakeUp = false;
}

void Cloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Cloth != nullptr)
    {
        // The stored values through the setters; a stored value equal to
        // itself changes nothing, so push the kit's copy directly.
        m_Cloth->setThickness(m_Thickness);
        m_Cloth->setSelfCollisionThickness(m_Thickness);
        // A value of 0 is not sent; clearing the flag below switches the effect off, as in
        // SendOrSwitchOff.
        if (m_BendingStiffness > 0.0f)
            m_Cloth->setBendingStiffness(m_BendingStiffness);
        SetKitFlag(NX_CLF_BENDING, m_BendingStiffness > 0.0f);
        m_Cloth->setStretchingStiffness(m_StretchingStiffness);
        if (m_Damping > 0.0f)
            m_Cloth->setDampingCoefficient(m_Damping);
        SetKitFlag(NX_CLF_DAMPING, m_Damping > 0.0f);
        if (std::isnan(m_ExternalAcceleration.x + m_ExternalAcceleration.y + m_ExternalAcceleration.z +
                       m_RandomAcceleration.x + m_RandomAcceleration.y + m_RandomAcceleration.z))
            m_NeedsWakeUp = true;
        SetKitFlag(NX_CLF_GRAVITY, m_UseGravity);
        SetKitFlag(NX_CLF_SELFCOLLISION, m_SelfCollision);
    }
    Super::AwakeFromLoad(mode);
    Tovix::GameObject* go = GetGameObjectPtr();
    // On an active game object a live kit cloth is kept and only woken, and a missing one is
    // built. On an inactive one the kit objects are released.
    if (go != nullptr && go->IsActive())
    {
        if (m_Cloth != nullptr)
            m_NeedsWakeUp = true;
        else
            Create();
    }
    else
        Cleanup();
    // A component loaded disabled holds the pause request its disabling
    // would have made, so enabling it later lets it run.
    if (!GetEnabled() && m_SuspendCount == 0)
        m_SuspendCount = 1;
    // Comes after Create so that a cloth built just now is also put to sleep when the component is
    // disabled or suspended.
    if (!GetEnabled() || m_SuspendCount != 0)
        PauseSimulation();
}

// ---- Mesh data -----------------------------------------------------------------------

bool Cloth::SetupMeshData(bool toWorld, bool skinned, int tearMultiplier)
{
    // Rebuilds the arrays from the mesh; false means there is no mesh or its data could not be
    // extracted. It may move the arrays, so it belongs before SetupClothDesc. Skinned cloth always
    // draws from the simulation arrays and skips the attribute copies.
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
        return false;
    // Fills the welded vertices, their 16-bit indices and a remap that leads from a mesh vertex to
    // its welded vertex.
    if (!ExtractDataFromMesh(*mesh, m_Vertices, m_Indices, m_VertexRemap))
        return false;
    m_NumVertices = uint32_t(m_Vertices.size());
    m_NumIndices = uint32_t(m_Indices.size());
    const uint32_t meshVertexCount = mesh->GetVertexCount();

    std::vector<Vector2f> uv0, uv1;
    std::vector<ColorRGBA32> colors;
    const bool hasUV0 = HasChannel(*mesh, kShaderChannelTexCoord0);
    const bool hasUV1 = HasChannel(*mesh, kShaderChannelTexCoord1);
    const bool hasColors = HasChannel(*mesh, kShaderChannelColor);
    const bool hasNormals = HasChannel(*mesh, kShaderChannelNormal);
    const bool hasTangents = HasChannel(*mesh, kShaderChannelTangent);
    if (hasUV0)
    {
        uv0.resize(meshVertexCount);
        mesh->ExtractUvArray(0, uv0.data());
    }
    if (hasUV1)
    {
        uv1.resize(meshVertexCount);
        mesh->ExtractUvArray(1, uv1.data());
    }
    if (hasColors)
    {
        colors.resize(meshVertexCount);
        mesh->ExtractColorArray(colors.data());
    }

    // Can the welded vertices stand in for the mesh's? Only when every
    // vertex past the welded count carries what its welded vertex carries.
    if (!skinned)
    {
        // With 6 mesh vertices welded to 4, vertices 4 and 5 are tested. If vertex 4 maps to 0 but
        // has another UV than vertex 0, the mesh stays split. Reading uv0 at a welded index relies
        // on the first mesh vertices being the welded ones, in the same order. Normals and
        // tangents are not compared.
        bool unsplit = true;
        for (uint32_t i = m_NumVertices; i < m_VertexRemap.size() && unsplit; ++i)
        {
            const uint32_t w = m_VertexRemap[i];
            if (hasUV0 && (uv0[i].x != uv0[w].x || uv0[i].y != uv0[w].y))
                unsplit = false;
            else if (hasUV1 && (uv1[i].x != uv1[w].x || uv1[i].y != uv1[w].y))
                unsplit = false;
            else if (hasColors && std::memcmp(&colors[i], &colors[w], 4) != 0)
                unsplit = false;
        }
        // Dropping the remap records the decision: the code below takes an empty remap as unsplit
        // and then indexes directly.
        if (unsplit || m_NumVertices >= m_VertexRemap.size())
            Free(m_VertexRemap);
    }
    const bool split = !m_VertexRemap.empty();

    // Tearing adds vertices while the kit runs, and the arrays cannot grow then, so the room is
    // made in advance. For 100 vertices a multiplier of 2 reserves 200, while 1 leaves nothing
    // spare. m_NumVertices still counts only the used part.
    const uint32_t vertexCapacity = std::max({m_NumVertices, m_SimulatedVertexCount, uint32_t(tearMultiplier) * m_NumVertices});
    const uint32_t indexCapacity = std::max(m_NumIndices, uint32_t(tearMultiplier) * m_NumIndices);
    m_Vertices.resize(vertexCapacity);
    m_Normals.resize(vertexCapacity);
    m_Indices.resize(indexCapacity);
    if (tearMultiplier >= 2)
        m_ParentIndices.resize(vertexCapacity);
    else
        Free(m_ParentIndices);

    size_t attributeCount;
    // The render sources now refer to the simulation arrays themselves, so whatever the kit writes
    // is drawn without copying.
    if (!split || skinned)
    {
        Free(m_RenderIndices);
        Free(m_RenderVertices);
        Free(m_RenderNormals);
        m_RenderVertexSource = &m_Vertices;
        m_RenderNormalSource = &m_Normals;
        m_RenderIndexSource = &m_Indices;
        m_NumRenderVertices = m_NumVertices;
        m_NumRenderIndices = m_NumIndices;
        attributeCount = vertexCapacity;
    }
    else
    {
        // Split vertices need the mesh's own triangles, because the welded indices cannot tell
        // apart the two sides of a UV seam.
        std::vector<uint32_t> triangles;
        mesh->GetTriangles(triangles);
        m_NumRenderIndices = uint32_t(triangles.size());
        m_RenderIndices.resize(triangles.size() + size_t(tearMultiplier - 1) * m_NumIndices);
        for (size_t i = 0; i < triangles.size(); ++i)
            m_RenderIndices[i] = uint16_t(triangles[i]);
        // Room for the mesh's vertices plus those tearing may add: 24 mesh vertices, 8 welded and
        // a multiplier of 2 give 8 + 24 = 32.
        attributeCount = size_t(tearMultiplier - 1) * m_NumVertices + meshVertexCount;
        m_RenderVertices.resize(attributeCount);
        m_RenderNormals.resize(attributeCount);
        m_NumRenderVertices = meshVertexCount;
        m_RenderVertexSource = &m_RenderVertices;
        m_RenderNormalSource = &m_RenderNormals;
        m_RenderIndexSource = &m_RenderIndices;
    }

    if (hasNormals)
    {
        std::vector<Vector3f> normals(meshVertexCount);
        mesh->ExtractNormalArray(normals.data());
        // Several mesh vertices can share one welded vertex. They are not averaged: the one with
        // the highest index is written last and stays.
        if (split)
            for (uint32_t n = 0; n < meshVertexCount && n < m_VertexRemap.size(); ++n)
                m_Normals[m_VertexRemap[n]] = normals[n];
        else
            for (uint32_t n = 0; n < m_NumVertices && n < meshVertexCount; ++n)
                m_Normals[n] = normals[n];
    }
    else
    {
        WarningString("Cloth simulation requires normals!");
        // The normals are still handed to the kit by SetupClothDesc, so they get a defined value.
        std::fill(m_Normals.begin(), m_Normals.end(), Vector3f(0.0f, 0.0f, 0.0f));
    }

    if (!skinned)
    {
        // Only entries that exist in the mesh are copied. The rest of each array is spare room
        // that ProcessMeshForRenderer fills from the parents of torn vertices. The byte sizes are
        // 8 for two floats, 4 for a colour and 16 for four floats.
        const uint32_t copied = std::min(m_NumRenderVertices, meshVertexCount);
        if (hasUV0)
        {
            m_UVs.resize(attributeCount * 2);
            std::memcpy(m_UVs.data(), uv0.data(), size_t(copied) * 8);
        }
        else
            Free(m_UVs);
        if (hasUV1)
        {
            m_UVs1.resize(attributeCount * 2);
            std::memcpy(m_UVs1.data(), uv1.data(), size_t(copied) * 8);
        }
        else
            Free(m_UVs1);
        if (hasColors)
        {
            m_Colors.resize(attributeCount);
            std::memcpy(m_Colors.data(), colors.data(), size_t(copied) * 4);
        }
        else
            Free(m_Colors);
        if (hasTangents)
        {
            std::vector<Vector4f> tangents(meshVertexCount);
            mesh->ExtractTangentArray(tangents.data());
            m_Tangents.resize(attributeCount * 4);
            std::memcpy(m_Tangents.data(), tangents.data(), size_t(copied) * 16);
        }
        else
            Free(m_Tangents);
    }

    if (toWorld)
    {
        const Transform& transform = GetGameObject().GetTransform();
        const Matrix4x4f toWorldMatrix = transform.GetLocalToWorldMatrix();
        const Matrix4x4f rotation = transform.GetLocalToWorldMatrixNoScale();
        // The scaled offsets are bounded: nested scales can carry a vertex
        // past what the kit can hold.
        const Vector3f origin = toWorldMatrix.GetPosition();
        // Only the rotated and scaled offset is bounded; the origin is added afterwards, so the
        // distance of the object from the world origin does not distort its shape.
        for (uint32_t i = 0; i < m_NumVertices; ++i)
            m_Vertices[i] = origin + BoundColliderOffsets(toWorldMatrix.MultiplyVector3(m_Vertices[i]));
        // Normals take the matrix without scale, which keeps their length.
        if (hasNormals)
            for (uint32_t i = 0; i < m_NumVertices; ++i)
                m_Normals[i] = rotation.MultiplyVector3(m_Normals[i]);
        if (hasTangents && !m_Tangents.empty())
            for (uint32_t i = 0; i < m_NumVertices; ++i)
            {
                float* t = &m_Tangents[size_t(i) * 4];
                Vector3f v = toWorldMatrix.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
                const float length = Magnitude(v);
                // The scale has changed the length, so the tangent is normalised again; one that
                // is nearly zero becomes zero instead of being divided by its tiny length. The
                // fourth float is left as it was.
                v = length > Vector3f::epsilon ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
                t[0] = v.x;
                t[1] = v.y;
                t[2] = v.z;
            }
        // The kit reads and raises this count through a pointer. Starting it equal to
        // m_NumVertices means nothing has been torn yet.
        m_SimulatedVertexCount = m_NumVertices;
    }
    return true;
}

NxClothMesh* Cloth::CookClothMesh(bool tearable)
{
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr)
        return nullptr;
    NxClothMeshDesc desc;
    // The used counts are cooked, not the array sizes, which may include spare room for tearing.
    // The strides are 12 bytes for three floats and 6 for three 16-bit indices.
    desc.numVertices = m_NumVertices;
    desc.numTriangles = m_NumIndices / 3;
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = m_Vertices.data();
    desc.triangles = m_Indices.data();
    desc.flags = NX_CLOTH_MESH_16_BIT_INDICES | (tearable ? unsigned(NX_CLOTH_MESH_TEARABLE) : 0u);
    // Cooking writes into this stream, and createClothMesh then builds the mesh from the same
    // stream.
    MemoryStream stream(nullptr, 0);
    if (!NxCookClothMesh(desc, stream))
    {
        ErrorString("Failed cooking cloth");
        return nullptr;
    }
    return sdk->createClothMesh(stream);
}

void Cloth::SetupClothDesc(NxClothDesc& desc, bool tearable)
{
    NxMeshData& data = desc.meshData;
    data.verticesPosBegin = m_Vertices.data();
    data.verticesPosByteStride = 12;
    // The array size is the limit the kit may fill up to, while the count behind numVerticesPtr is
    // what is in use. The indices and parent indices are described the same way.
    data.maxVertices = uint32_t(m_Vertices.size());
    if (!m_Normals.empty())
    {
        data.verticesNormalBegin = m_Normals.data();
        data.verticesNormalByteStride = 12;
    }
    data.numVerticesPtr = &m_SimulatedVertexCount;
    data.indicesBegin = m_Indices.data();
    data.indicesByteStride = 2;
    data.maxIndices = uint32_t(m_Indices.size());
    data.numIndicesPtr = &m_SimulatedIndexCount;
    data.flags = NX_MDF_16_BIT_INDICES;
    // Filled only when SetupMeshData was given a multiplier of 2 or more; otherwise the descriptor
    // keeps its own defaults for these fields.
    if (!m_ParentIndices.empty())
    {
        data.parentIndicesBegin = m_ParentIndices.data();
        data.parentIndicesByteStride = 2;
        data.maxParentIndices = uint32_t(m_ParentIndices.size());
        data.numParentIndicesPtr = &m_SimulatedParentIndexCount;
    }
    desc.collisionGroup = NxCollisionGroup(GetGameObject().GetLayer());
    // This is null if there is no SDK or cooking failed, so the code that creates the cloth has to
    // check it.
    desc.clothMesh = CookClothMesh(tearable);
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = m_StretchingStiffness;
    desc.dampingCoefficient = m_Damping;
    desc.thickness = m_Thickness;
    desc.selfCollisionThickness = m_Thickness;
    desc.userData = this;
    // Bending is set or cleared explicitly. The three flags after it are only added, so a bit
    // already present in the descriptor stays on.
    const auto flag = [&](unsigned bit, bool on) { desc.flags = on ? (desc.flags | bit) : (desc.flags & ~bit); };
    flag(NX_CLF_BENDING, m_BendingStiffness > 0.0f);
    if (m_Damping > 0.0f)
        desc.flags |= NX_CLF_DAMPING;
    if (m_UseGravity)
        desc.flags |= NX_CLF_GRAVITY;
    if (m_SelfCollision)
        desc.flags |= NX_CLF_SELFCOLLISION;
}

void Cloth::ProcessMeshForRenderer()
{
    const bool split = IsSplit();
    // More simulated than known vertices means the cloth has torn since the last call. With 8
    // known and 10 simulated, 2 were added.
    if (m_SimulatedVertexCount > m_NumVertices)
    {
        const uint32_t added = m_SimulatedVertexCount - m_NumVertices;
        size_t destination = m_NumVertices;
        if (split)
        {
            // In the split case new render vertices go after the mesh's own. With a remap of 24
            // entries, welded vertices 8 and 9 are appended as entries 24 and 25, and the copy
            // loop below then gives them their positions.
            destination = m_VertexRemap.size();
            for (uint32_t k = 0; k < added; ++k)
                m_VertexRemap.push_back(uint16_t(m_NumVertices + k));
        }
        for (uint32_t k = 0; k < added; ++k)
        {
            // A torn vertex takes its UVs, colour and tangent from the vertex it came from.
            const size_t parent = m_ParentIndices.empty() ? 0 : m_ParentIndices[m_NumVertices + k];
            const size_t to = destination + k;
            // The size tests skip a channel the mesh lacks, whose array is empty, and stop writes
            // past the reserved room.
            if (to * 2 + 1 < m_UVs.size() && parent * 2 + 1 < m_UVs.size())
                std::copy_n(&m_UVs[parent * 2], 2, &m_UVs[to * 2]);
            if (to * 2 + 1 < m_UVs1.size() && parent * 2 + 1 < m_UVs1.size())
                std::copy_n(&m_UVs1[parent * 2], 2, &m_UVs1[to * 2]);
            if (to < m_Colors.size() && parent < m_Colors.size())
                m_Colors[to] = m_Colors[parent];
            if (to * 4 + 3 < m_Tangents.size() && parent * 4 + 3 < m_Tangents.size())
                std::copy_n(&m_Tangents[parent * 4], 4, &m_Tangents[to * 4]);
        }
        m_NumVertices = m_SimulatedVertexCount;
        m_NumRenderVertices += added;
    }
    if (!split)
    {
        // Vertices and indices are shared with the renderer here, so only the counts have to
        // follow.
        if (m_SimulatedIndexCount > m_NumIndices)
            m_NumIndices = m_NumRenderIndices = m_SimulatedIndexCount;
        return;
    }
    // Runs on each call, torn or not, because the kit moves the welded vertices and each render
    // vertex has to pick up its new position and normal.
    for (size_t i = 0; i < m_VertexRemap.size() && i < m_RenderVertices.size(); ++i)
    {
        m_RenderVertices[i] = m_Vertices[m_VertexRemap[i]];
        m_RenderNormals[i] = m_Normals[m_VertexRemap[i]];
    }
    if (m_SimulatedIndexCount > m_NumIndices)
    {
        for (uint32_t i = m_NumIndices; i < m_SimulatedIndexCount && m_NumRenderIndices < m_RenderIndices.size(); ++i)
            m_RenderIndices[m_NumRenderIndices++] = m_Indices[i];
        // Remembering the new count makes the next call append only triangles added after this
        // one.
        m_NumIndices = m_SimulatedIndexCount;
    }
}
} // namespace Tovix

using Tovix::Cloth;
// Registers the two static hooks that add and remove the level load callback. It stands outside
// the namespace, which is why the class name is brought in just above.
IMPLEMENT_ABSTRACT_CLASS_FULL(Cloth, &Cloth::InitializeClass, nullptr, &Cloth::CleanupClass)
