/*
 * Ties a mesh, its bones and its blend shape weights to a renderer and produces the matrices for
 * skinning. UpdateCachedMesh mirrors m_Mesh into m_CachedMesh, which the pose and shape code
 * reads, so a change of m_Mesh must be followed by that call. Visibility, activity and the enabled
 * flag together decide whether a renderer is linked into one global list. Poses come from the
 * renderer's own bones or, if it has none, from an ancestor animator whose binding is looked up on
 * demand and dropped through events. CalculateSkinningMatrices ends that path by combining root,
 * pose and bind pose.
 */
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Filters/Mesh/BlendShapeAnimationBinding.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
// Settings shown in the simple inspector; only the stored form cares.
const int kSimpleEditorMetaFlag = 0x800;
// The animator's event when it clears its bound objects.
const int kAnimatorClearedBindingEvent = 3;
const int kAnimatorClassID = 95;
// Weights at or below this take no part in skinning.
const float kBlendShapeWeightEpsilon = 0.0001f;

// Holds the renderers that are visible, active and enabled, linked through their own
// m_VisibleNode. It owns none of them, so a renderer must unlink itself before it dies.
List<SkinnedMeshRenderer> gActiveSkinnedMeshes;

SkinnedMeshRenderer* AsSkinned(void* receiver)
{
    // The receiver must have been passed as an Object pointer. A void pointer carries no type, so
    // casting it straight to the derived class would skip any address adjustment a base needs.
    return static_cast<SkinnedMeshRenderer*>(static_cast<Object*>(receiver));
}
void OnBecameVisible(void* receiver, int, MessageData&) { AsSkinned(receiver)->BecameVisible(); }
void OnBecameInvisible(void* receiver, int, MessageData&) { AsSkinned(receiver)->BecameInvisible(); }
void OnDidDeleteMesh(void* receiver, int, MessageData&) { AsSkinned(receiver)->DidDeleteMesh(); }
void OnDidModifyMesh(void* receiver, int, MessageData&) { AsSkinned(receiver)->DidModifyMesh(); }

void UpdateNonClothSkinnedMeshes()
{
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
}

Transform* ResolveTransform(PPtr<Transform> reference)
{
    // The dynamic cast gives null when the object found is not a Transform, so callers test the
    // result.
    return dynamic_cast<Transform*>(PPtrToObject(reference.GetInstanceID()));
}
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererSkinnedMesh, label, mode), m_AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_MeshNode(this), m_VisibleNode(this)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The animator's event list holds a pointer to this object; left registered, it would be
    // called after the destruction.
    ClearCachedAnimatorBinding();
    if (IsGfxDevice())
        UnloadVBOFromGfxDevice();
    m_MeshNode.RemoveFromList();
    m_VisibleNode.RemoveFromList();
}

// Messages reach an instance through the static handlers above, and the player loop reaches the
// batch update through a function pointer, which CleanupClass clears again.
void SkinnedMeshRenderer::InitializeClass()
{
    const int id = ClassID(SkinnedMeshRenderer);
    Tovix::GameObject::RegisterMessageHandler(id, kBecameVisible, &OnBecameVisible, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(id, kBecameInvisible, &OnBecameInvisible, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(id, kDidDeleteMesh, &OnDidDeleteMesh, ClassID(Mesh));
    Tovix::GameObject::RegisterMessageHandler(id, kDidModifyMesh, &OnDidModifyMesh, kNoParameter);
    // Older files name the mesh field after the mesh's class.
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    InitializeBlendShapeAnimationBindingInterface();
    MeshSkinning::InstallDeformSkinnedMeshFunction();
    gPlayerLoopCallbacks.UpdateAllSkinnedMeshes = &UpdateNonClothSkinnedMeshes;
}

void SkinnedMeshRenderer::CleanupClass()
{
    CleanupBlendShapeAnimationBindingInterface();
    gPlayerLoopCallbacks.UpdateAllSkinnedMeshes = nullptr;
    gActiveSkinnedMeshes.clear();
}

List<SkinnedMeshRenderer>& SkinnedMeshRenderer::GetActiveSkinnedMeshes()
{
    return gActiveSkinnedMeshes;
}

int SkinnedMeshRenderer::GetVisibleSkinnedMeshRendererCount()
{
    return int(gActiveSkinnedMeshes.size_slow());
}

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    // The order of the fields and the Align calls define the stored bytes, so moving or dropping
    // one changes how existing data is read.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", kSimpleEditorMetaFlag);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kSimpleEditorMetaFlag);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", kHideInEditorMask);
    transfer.Align();
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // ReloadVBOToGfxDevice may have created it already; a second one would lose the first.
    if (m_GPUSkinningInfo == nullptr && IsGfxDevice())
        m_GPUSkinningInfo = GetGfxDevice().CreateGPUSkinningInfo();
    HandleOldSkinnedFilter();
    Super::AwakeFromLoad(mode);
    // Must come before the resize at the end, which uses the shape count refreshed here.
    UpdateCachedMesh();
    UpdateVisibleSkinnedMeshQueue(IsGameObjectActive());
    Renderer::TransformChanged();
    // Fits the loaded weights to the mesh: with 3 shapes, 2 stored weights gain a zero, and 5 lose
    // their last two.
    m_BlendShapeWeights.resize(size_t(m_CachedBlendShapeCount), 0.0f);
}

// Copies materials and subset indices from a MeshRenderer on the same object, replacing this
// renderer's own. The lookup is by exact type, so it does not find this renderer itself.
void SkinnedMeshRenderer::HandleOldSkinnedFilter()
{
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    Renderer* old = dynamic_cast<Renderer*>(go->QueryComponentExactTypeImplementation(ClassID(MeshRenderer)));
    if (old == nullptr)
        return;
    std::vector<PPtr<Tovix::Material>> materials;
    for (int i = 0; i < old->GetMaterialCount(); ++i)
        materials.push_back(old->GetMaterial(i));
    SetMaterialArray(materials, old->GetSubsetIndices());
}

void SkinnedMeshRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // m_Visible keeps its value, so a later UpdateVisibleSkinnedMeshQueue can link the renderer
    // again without a new visibility message.
    m_VisibleNode.RemoveFromList();
    ClearCachedAnimatorBinding();
}

bool SkinnedMeshRenderer::IsGameObjectActive() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

// Brings list membership in line with the three conditions and does nothing if it already matches,
// so it can be called after a change to any of them.
void SkinnedMeshRenderer::UpdateVisibleSkinnedMeshQueue(bool active)
{
    const bool wanted = m_Visible && active && GetEnabled();
    if (wanted == m_VisibleNode.IsInList())
        return;
    if (wanted)
        m_VisibleNode.InsertBefore(gActiveSkinnedMeshes.front());
    else
        m_VisibleNode.RemoveFromList();
}

void SkinnedMeshRenderer::BecameVisible()
{
    m_Visible = true;
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        m_TransformDirty = true;
    UpdateVisibleSkinnedMeshQueue(IsGameObjectActive());
    // This frame's batch ran before culling found the renderer.
    m_SkinBeforeDraw = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_Visible = false;
    UpdateVisibleSkinnedMeshQueue(IsGameObjectActive());
}

void SkinnedMeshRenderer::UpdateRenderer()
{
    const bool active = IsGameObjectActive();
    // With offscreen updating or a root bone, the renderer counts as moved on every call, whether
    // or not a transform changed.
    if (GetEnabled() && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        Renderer::UpdateManagerState(true);
        Renderer::TransformChanged();
    }
    UpdateVisibleSkinnedMeshQueue(active);
    Renderer::UpdateRenderer();
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    // The weights keep their old length here; the weight accessors cope with an array shorter or
    // longer than the new shape count.
    m_Mesh = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh;
}

void SkinnedMeshRenderer::Setup(Mesh* mesh, const std::vector<PPtr<Transform>>& bones)
{
    // Needs no ClearCachedAnimatorBinding of its own, because UpdateCachedMesh ends with one.
    m_Bones = bones;
    m_Mesh = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::SetBones(const std::vector<PPtr<Transform>>& bones)
{
    m_Bones = bones;
    // With explicit bones CalculateAnimatedPoses no longer consults the animator. An empty list is
    // the case that does need the binding, so it is kept then.
    if (!bones.empty())
        ClearCachedAnimatorBinding();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    Renderer::UpdateManagerState(IsGameObjectActive());
    Renderer::BoundsChanged();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = GetMesh();
    // Only a different mesh marks the renderer dirty and moves its node to the new mesh's list of
    // users; the node leaves the old list first.
    if (mesh != m_CachedMesh)
    {
        m_SourceMeshDirty = true;
        m_CachedMesh = mesh;
        Renderer::BoundsChanged();
        m_TransformDirty = true;
        m_MeshNode.RemoveFromList();
        if (mesh != nullptr)
            m_MeshNode.InsertBefore(mesh->GetObjectUsers().front());
    }
    // Refreshed even for the same mesh, since its shapes and bone names may have changed in place.
    m_CachedBlendShapeCount = m_CachedMesh != nullptr ? int(m_CachedMesh->GetBlendShapeData().channels.size()) : 0;
    ClearCachedAnimatorBinding();
}

void SkinnedMeshRenderer::DidDeleteMesh()
{
    // The mesh unlinks its users itself while it is destroyed.
    m_CachedMesh = nullptr;
    m_CachedBlendShapeCount = 0;
}

Transform& SkinnedMeshRenderer::GetActualRootBone() const
{
    // Falls back to the renderer's own transform when no root bone resolves.
    if (Transform* root = ResolveTransform(m_RootBone))
        return *root;
    return GetTransform();
}

int SkinnedMeshRenderer::GetBonesPerVertexCount() const
{
    // 0 means no override: the current quality level decides.
    if (m_Quality != 0)
        return m_Quality;
    // Without quality settings (tools, tests) skin with every bone.
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrent().blendWeights : 4;
}

int SkinnedMeshRenderer::GetBindposeCount() const
{
    return m_CachedMesh != nullptr ? int(m_CachedMesh->GetBindposes().size()) : 0;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(unsigned index) const
{
    // Both limits matter. With 5 weights left from an earlier mesh and 3 shapes now, indices 3 and
    // 4 read 0; with 3 weights and 5 shapes they also read 0, until SetBlendShapeWeight grows the
    // array.
    const size_t limit = std::min(size_t(m_CachedBlendShapeCount), m_BlendShapeWeights.size());
    return index < limit ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(unsigned index, float weight)
{
    if (index >= unsigned(m_CachedBlendShapeCount))
    {
        ErrorString(Format("Array index (%d) is out of bounds (size=%d)", int(index), int(m_BlendShapeWeights.size())).c_str());
        return;
    }
    // Grows to the full shape count at once, filling with zeros; after the range check above,
    // index is then sure to fit.
    if (index >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize(size_t(m_CachedBlendShapeCount), 0.0f);
    m_BlendShapeWeights[index] = weight;
}

int SkinnedMeshRenderer::GetValidBlendShapeWeightCount() const
{
    // Returns the length up to the last weight in effect, not the number of such weights: 0, 50,
    // 0, 0 gives 2, with the leading zero included. Negative weights count as absent.
    const int limit = int(std::min(size_t(m_CachedBlendShapeCount), m_BlendShapeWeights.size()));
    for (int i = limit - 1; i >= 0; --i)
        if (m_BlendShapeWeights[size_t(i)] > kBlendShapeWeightEpsilon)
            return i + 1;
    return 0;
}

// The animator binding.

void SkinnedMeshRenderer::CreateCachedAnimatorBinding()
{
    // Drops an earlier binding first, so that the event is not registered twice.
    ClearCachedAnimatorBinding();
    if (m_CachedMesh == nullptr)
        return;
    const std::vector<uint32_t>& hashes = m_CachedMesh->GetBoneNameHashes();
    // There must be one name hash per bind pose, because the skeleton indices made from the hashes
    // are used in bind pose order.
    if (hashes.size() != m_CachedMesh->GetBindposes().size())
    {
        ErrorStringObject("Bones do not match bindpose.", m_CachedMesh->GetInstanceID());
        return;
    }
    Tovix::GameObject* go = GetGameObjectPtr();
    IAnimation* animation = GetAnimationInterface();
    if (go == nullptr || animation == nullptr)
        return;
    Tovix::Component* animator = FindAncestorComponentExactTypeImpl(*go, kAnimatorClassID);
    if (animator == nullptr)
        return;
    m_CachedAnimator = animator;
    m_CachedSkeletonIndices.resize(hashes.size());
    // On failure only the indices are emptied, while the animator and its event stay. GetAnimator
    // then still answers, and GetSkeletonIndices tries again on each call.
    if (!animation->PathHashesToIndices(*animator, hashes.data(), hashes.size(), m_CachedSkeletonIndices.data()))
        m_CachedSkeletonIndices.clear();
    animator->AddEvent(&SkinnedMeshRenderer::AnimatorModifiedCallback, this);
}

void SkinnedMeshRenderer::ClearCachedAnimatorBinding()
{
    // Indices are filled only after the animator is set, so without one there is nothing to drop.
    if (m_CachedAnimator == nullptr)
        return;
    // Takes the same function and user data as AddEvent, which together identify the registration.
    m_CachedAnimator->RemoveEvent(&SkinnedMeshRenderer::AnimatorModifiedCallback, this);
    m_CachedSkeletonIndices = {};
    m_CachedAnimator = nullptr;
}

// userData is the renderer passed to AddEvent. Two event kinds end the binding and others leave it
// alone; the next request for the animator or its indices looks it up anew.
void SkinnedMeshRenderer::AnimatorModifiedCallback(void* userData, void*, int eventKind)
{
    SkinnedMeshRenderer* self = static_cast<SkinnedMeshRenderer*>(userData);
    if (eventKind == kAnimatorClearedBindingEvent)
        self->ClearCachedAnimatorBinding();
    else if (eventKind == kWillDestroyEvent)
    {
        // The animator's event list goes with it: only forget the animator.
        self->m_CachedSkeletonIndices = {};
        self->m_CachedAnimator = nullptr;
    }
}

Tovix::Component* SkinnedMeshRenderer::GetAnimator()
{
    // Can still be null after the lookup, in which case each call searches again.
    if (m_CachedAnimator == nullptr)
        CreateCachedAnimatorBinding();
    return m_CachedAnimator;
}

const std::vector<uint16_t>& SkinnedMeshRenderer::GetSkeletonIndices()
{
    if (m_CachedSkeletonIndices.empty())
        CreateCachedAnimatorBinding();
    return m_CachedSkeletonIndices;
}

// Poses.

bool SkinnedMeshRenderer::CalculateAnimatedPoses(Matrix4x4f* out, int count)
{
    // Without own bones, the poses come from the animator's skeleton through the cached indices.
    // If the mesh has no bind poses either, the bone count check below fails the call.
    if (m_Bones.empty() && GetBindposeCount() > 0)
    {
        if (m_CachedSkeletonIndices.empty())
            CreateCachedAnimatorBinding();
        IAnimation* animation = GetAnimationInterface();
        // Indices beyond the pose count would read past the binding.
        if (m_CachedSkeletonIndices.empty() || m_CachedAnimator == nullptr || animation == nullptr ||
            m_CachedSkeletonIndices.size() < size_t(count))
            return false;
        return animation->CalculateWorldSpaceMatricesMainThread(*m_CachedAnimator, m_CachedSkeletonIndices.data(), count, out);
    }
    if (count <= 0 || m_Bones.size() < size_t(count))
        return false;
    // One resolved bone is enough for success. If bone 1 of 3 is missing, its entry becomes
    // identity and the result is true; if all three are missing, out holds only identities and the
    // result is false.
    bool found = false;
    for (int i = 0; i < count; ++i)
    {
        Transform* bone = ResolveTransform(m_Bones[size_t(i)]);
        if (bone == nullptr)
        {
            out[i].SetIdentity();
            continue;
        }
        out[i] = bone->GetLocalToWorldMatrix();
        found = true;
    }
    return found;
}

bool SkinnedMeshRenderer::CalculateAnimatedPosesWithRoot(const Matrix4x4f& root, Matrix4x4f* out, int count)
{
    if (!CalculateAnimatedPoses(out, count))
        return false;
    // Puts root in front of each world matrix: a world-to-local root gives poses relative to that
    // object.
    for (int i = 0; i < count; ++i)
        MultiplyMatrices4x4(&root, &out[i], &out[i]);
    return true;
}

bool SkinnedMeshRenderer::CalculateSkinningMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count)
{
    // A negative count turns into a huge unsigned value and is refused like one beyond the bind
    // poses.
    if (m_CachedMesh == nullptr || size_t(count) > m_CachedMesh->GetBindposes().size())
        return false;
    if (!CalculateAnimatedPosesWithRoot(root, out, count))
        return false;
    const Matrix4x4f* bindPoses = m_CachedMesh->GetBindposes().data();
    // The bind pose stands on the right and so acts first, taking the vertex from mesh space to
    // bone space. For an unrotated bone bound at x = 2 and now at 5, with an identity root, a
    // vertex at x = 3 ends at 3 - 2 + 5 = 6.
    for (int i = 0; i < count; ++i)
        MultiplyMatrices4x4(&out[i], &bindPoses[i], &out[i]);
    return true;
}

// Device loss.

void SkinnedMeshRenderer::UnloadVBOFromGfxDevice()
{
    GfxDevice& device = GetGfxDevice();
    if (m_VBO != nullptr)
        device.DeleteVBO(m_VBO);
    if (m_GPUSkinningInfo != nullptr)
        device.DeleteGPUSkinningInfo(m_GPUSkinningInfo);
    // Nulled so that a repeated call, such as the destructor's after a device loss, deletes
    // nothing twice.
    m_VBO = nullptr;
    m_GPUSkinningInfo = nullptr;
    m_SourceMeshDirty = true;
}

void SkinnedMeshRenderer::ReloadVBOToGfxDevice()
{
    // Only the skinning info is recreated; m_VBO stays null after an unload, which has also marked
    // the source mesh dirty.
    if (m_GPUSkinningInfo == nullptr)
        m_GPUSkinningInfo = GetGfxDevice().CreateGPUSkinningInfo();
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)
IMPLEMENT_CLASS_HAS_INIT(SkinnedMeshRenderer)
