#include "Runtime/Dynamics/SkinnedCloth.h"

#include "External/PhysicsKit/NxCloth.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/StoredValueRepair.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Profiler/Profiler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const int kExecutionOrder = 0;
const float kFadeSnap = 1e-5f;
ProfilerInformation gSetUpSkinnedBuffers("SkinnedCloth.SetUpSkinnedBuffers", kProfilerPhysics);

// Without a time manager (tools, tests) frames are the default fixed step long.
float FrameDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : TimeManager::kDefaultFixedDeltaTime;
}

float FrameInvDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetInvDeltaTime() : 1.0f / TimeManager::kDefaultFixedDeltaTime;
}

Vector3f& VertexAt(void* buffer, size_t stride, size_t index)
{
    return *reinterpret_cast<Vector3f*>(static_cast<uint8_t*>(buffer) + index * stride);
}
} // namespace

namespace Tovix
{
SkinnedCloth::SkinnedCloth(MemLabelId label, ObjectCreationMode mode)
    : Cloth(label, mode)
    , m_Fade(0.0f)
    , m_TargetFade(1.0f)
    , m_FadeTime(0.1f)
    , m_NeedsTeleport(true)
    , m_SkinnedPositions(nullptr)
    , m_SkinnedNormals(nullptr)
    , m_SkinnedTangents(nullptr)
    , m_SkinnedStride(0)
    , m_LastRootPosition(0.0f, 0.0f, 0.0f)
    , m_LastRootVelocity(0.0f, 0.0f, 0.0f)
    , m_WorldVelocityScale(0.5f)
    , m_WorldAccelerationScale(1.0f)
    , m_LateUpdateNode(this)
{
    m_InverseRootRotation.SetIdentity();
}

SkinnedCloth::~SkinnedCloth()
{
    m_LateUpdateNode.RemoveFromList();
}

template<class TransferFunction>
void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Coefficients, "m_Coefficients", kHideInEditorMask);
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedCloth)

void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
}

void SkinnedCloth::AddToManager()
{
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, kExecutionOrder);
}

void SkinnedCloth::RemoveFromManager()
{
    GetLateBehaviourManager().RemoveBehaviour(m_LateUpdateNode);
}

SkinnedMeshRenderer* SkinnedCloth::GetRenderer() const
{
    Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

Transform* SkinnedCloth::GetRootBone() const
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    return renderer != nullptr ? &renderer->GetActualRootBone() : nullptr;
}

void SkinnedCloth::LinkRenderer(SkinnedMeshRenderer* renderer, bool link)
{
    if (renderer == nullptr)
        return;
    if (link)
        renderer->SetCloth(this);
    else if (renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
}

// ---- Enabling and fading ----------------------------------------------------------

void SkinnedCloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (!enabled)
    {
        LinkRenderer(renderer, false);
        return;
    }
    // Enabling starts fully pinned to the skin and fades in.
    m_Fade = 0.0f;
    m_TargetFade = 1.0f;
    m_FadeTime = 0.1f;
    m_NeedsTeleport = true;
    if (renderer != nullptr)
    {
        // An inactive object is never deactivated on destruction, so only its
        // activation may link: a link made now could outlive this cloth.
        Tovix::GameObject* go = GetGameObjectPtr();
        if (go != nullptr && go->IsActive())
            LinkRenderer(renderer, true);
        m_LastRootPosition = renderer->GetActualRootBone().GetPosition();
        m_LastRootVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    }
}

// A stored coefficient is a distance (or a bias scaling one), held where a
// script's is, a NaN field taking the default record's; the scales that
// multiply the root's motion take their defaults for NaN.
void SkinnedCloth::RepairStoredValues(StoredValueRepair& repair)
{
    Cloth::RepairStoredValues(repair);
    m_WorldVelocityScale = repair.Finite(m_WorldVelocityScale, 0.5f);
    m_WorldAccelerationScale = repair.Finite(m_WorldAccelerationScale, 1.0f);
    const ClothConstrainCoefficients fallback{0.05f, 0.0f, 0.5f, 0.0f};
    for (ClothConstrainCoefficients& c : m_Coefficients)
    {
        c.maxDistance = repair.Within(c.maxDistance, fallback.maxDistance, -kMaxColliderExtent, kMaxColliderExtent);
        c.maxDistanceBias = repair.Within(c.maxDistanceBias, fallback.maxDistanceBias, -kMaxColliderExtent, kMaxColliderExtent);
        c.collisionSphereRadius =
            repair.Within(c.collisionSphereRadius, fallback.collisionSphereRadius, -kMaxColliderExtent, kMaxColliderExtent);
        c.collisionSphereDistance =
            repair.Within(c.collisionSphereDistance, fallback.collisionSphereDistance, -kMaxColliderExtent, kMaxColliderExtent);
    }
}

void SkinnedCloth::SetEnabledFading(bool enabled, float interpolationTime)
{
    if (enabled && !GetEnabled())
        SetEnabled(true);
    m_TargetFade = enabled ? 1.0f : 0.0f;
    // No time (or a negative or NaN one) jumps at once.
    m_FadeTime = interpolationTime > 0.0f ? interpolationTime : 0.0f;
}

void SkinnedCloth::LateUpdate()
{
    if (m_Cloth != nullptr)
    {
        Vector3f acceleration;
        RandomAcceleration(acceleration);
        // The root's motion as an inertial acceleration of the cloth.
        if (Transform* root = GetRootBone())
        {
            const float invDeltaTime = FrameInvDeltaTime();
            const Vector3f position = root->GetPosition();
            const Vector3f velocity = (m_LastRootPosition - position) * invDeltaTime;
            m_LastRootPosition = position;
            for (int axis = 0; axis < 3; ++axis)
                acceleration[axis] += velocity[axis] * std::fabs(velocity[axis]) * m_WorldVelocityScale -
                                      (m_LastRootVelocity[axis] - velocity[axis]) * invDeltaTime * m_WorldAccelerationScale;
            m_LastRootVelocity = velocity;
        }
        acceleration = SendableAcceleration(acceleration);
        m_Cloth->setExternalAcceleration(NxVec3{acceleration.x, acceleration.y, acceleration.z});
    }

    if (m_Fade == m_TargetFade)
        return;
    if (!(m_FadeTime > 0.0f))
        m_Fade = m_TargetFade;
    else
    {
        // Towards the target and never past it; a fade stays within 0..1.
        const float step = std::fabs(FrameDeltaTime() / m_FadeTime);
        m_Fade = m_Fade < m_TargetFade ? std::min(m_Fade + step, m_TargetFade) : std::max(m_Fade - step, m_TargetFade);
        m_Fade = ClampOrLow(m_Fade, 0.0f, 1.0f);
        // Rounding must not cost a frame: five steps of a fifth land on 1.
        if (std::fabs(m_Fade - m_TargetFade) < kFadeSnap)
            m_Fade = m_TargetFade;
    }
    SetupCoefficients();
    if (m_Fade == 0.0f && m_TargetFade == 0.0f)
        SetEnabled(false);
}

// ---- Coefficients -------------------------------------------------------------------

void SkinnedCloth::SetCoefficients(const ClothConstrainCoefficients* records)
{
    if (records != nullptr && !m_Coefficients.empty())
        std::memcpy(m_Coefficients.data(), records, m_Coefficients.size() * sizeof(ClothConstrainCoefficients));
    SetupCoefficients();
}

void SkinnedCloth::SetupCoefficients()
{
    // Without a kit cloth there is no vertex count to follow: the stored
    // records stay as they are.
    if (m_Cloth == nullptr)
        return;
    m_Coefficients.resize(m_NumVertices);
    if (m_Coefficients.empty())
        return;
    if (m_Fade == 1.0f)
    {
        m_Cloth->setConstrainCoefficients(reinterpret_cast<const NxClothConstrainCoefficients*>(m_Coefficients.data()),
                                          sizeof(ClothConstrainCoefficients));
        return;
    }
    std::vector<ClothConstrainCoefficients> faded(m_Coefficients);
    for (ClothConstrainCoefficients& record : faded)
        record.maxDistance *= m_Fade;
    m_Cloth->setConstrainCoefficients(reinterpret_cast<const NxClothConstrainCoefficients*>(faded.data()),
                                      sizeof(ClothConstrainCoefficients));
}

// ---- Creation -----------------------------------------------------------------------

void SkinnedCloth::Create()
{
    Cleanup();
    SkinnedMeshRenderer* renderer = GetRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return;
    m_LastRootPosition = renderer->GetActualRootBone().GetPosition();
    m_LastRootVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // A disabled cloth is asleep: driving the renderer would freeze its skin.
    // Enabling links it.
    if (GetEnabled())
        LinkRenderer(renderer, true);
    m_Mesh = mesh;
    m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
    m_SkinnedStride = 0;

    // The arrays of a mesh that cannot be taken apart are half-written: the
    // hand-over must not follow a remap of another mesh into them.
    if (!SetupMeshData(false, true, 1))
    {
        m_VertexRemap.clear_dealloc();
        return;
    }
    NxClothDesc desc;
    SetupClothDesc(desc, false);
    if (desc.clothMesh == nullptr)
        return;
    desc.flags |= NX_CLF_DISABLE_COLLISION;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    m_ClothScene = manager != nullptr ? manager->GetClothingScene() : nullptr;
    m_Cloth = m_ClothScene != nullptr ? m_ClothScene->createCloth(desc) : nullptr;
    if (m_Cloth == nullptr)
    {
        if (NxPhysicsSDK* sdk = GetDynamicsSDK())
            sdk->releaseClothMesh(*desc.clothMesh);
        return;
    }
    SetupCoefficients();
}

void SkinnedCloth::WillDestroyComponent()
{
    // Destroying a component of an inactive object skips Deactivate, and with
    // it Cleanup: the renderer must not keep pointing at the freed cloth.
    LinkRenderer(GetRenderer(), false);
    Super::WillDestroyComponent();
}

void SkinnedCloth::Cleanup()
{
    Super::Cleanup();
    LinkRenderer(GetRenderer(), false);
}

// ---- The renderer's buffers ---------------------------------------------------------

void SkinnedCloth::SetUpSkinnedBuffers(void* positions, void* normals, void* tangents, size_t stride)
{
    ProfilerScope sample(gSetUpSkinnedBuffers);
    SkinnedMeshRenderer* renderer = GetRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr || positions == nullptr)
        return;
    if (m_Mesh != PPtr<Mesh>(mesh) || mesh->GetVertexCount() != m_VertexRemap.size())
        Create();
    // The renderer's buffers hold its mesh's vertices: nothing to follow
    // when the cloth could not be made from that mesh.
    if (mesh->GetVertexCount() != m_VertexRemap.size())
        return;

    Quaternionf rotation = renderer->GetActualRootBone().GetRotation();
    rotation.x = -rotation.x;
    rotation.y = -rotation.y;
    rotation.z = -rotation.z;
    QuaternionToMatrix(rotation, m_InverseRootRotation);

    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        const uint16_t welded = m_VertexRemap[i];
        m_Vertices[welded] = VertexAt(positions, stride, i);
        if (normals != nullptr)
            m_Normals[welded] = VertexAt(normals, stride, i);
    }

    if (m_Cloth != nullptr)
    {
        if (m_NeedsTeleport)
        {
            m_NeedsTeleport = false;
            m_Cloth->setPositions(m_Vertices.data(), 12);
        }
        m_Cloth->setConstrainPositions(m_Vertices.data(), 12);
        if (normals != nullptr)
            m_Cloth->setConstrainNormals(m_Normals.data(), 12);
    }
    m_SkinnedPositions = positions;
    m_SkinnedNormals = normals;
    m_SkinnedTangents = tangents;
    m_SkinnedStride = stride;
}

void SkinnedCloth::ReadBackSkinnedBuffers()
{
    if (m_SkinnedPositions == nullptr)
        return;
    for (uint32_t i = 0; i < m_NumVertices && i < m_Vertices.size(); ++i)
    {
        m_Vertices[i] = m_InverseRootRotation.MultiplyVector3(m_Vertices[i]);
        m_Normals[i] = m_InverseRootRotation.MultiplyVector3(m_Normals[i]);
    }
    for (size_t j = 0; j < m_VertexRemap.size(); ++j)
    {
        const uint16_t welded = m_VertexRemap[j];
        VertexAt(m_SkinnedPositions, m_SkinnedStride, j) = m_Vertices[welded];
        if (m_SkinnedNormals != nullptr)
            VertexAt(m_SkinnedNormals, m_SkinnedStride, j) = m_Normals[welded];
        if (m_SkinnedTangents != nullptr)
        {
            Vector3f& tangent = VertexAt(m_SkinnedTangents, m_SkinnedStride, j);
            tangent = m_InverseRootRotation.MultiplyVector3(tangent);
        }
    }
    // The buffers are this frame's: a later step without a hand-over (the
    // renderer not skinned, resized or gone) must not write into them.
    m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
    m_SkinnedStride = 0;
}
} // namespace Tovix

using Tovix::SkinnedCloth;
IMPLEMENT_CLASS(SkinnedCloth)
