/*
 * Draws a particle system together with the descendant systems that have no renderer of their own,
 * and keeps the renderer's settings, meshes and bounds. Single draws enter through Render; batches
 * enter through RenderMultiple, which groups instances for RenderBatch. Both paths end in
 * RenderInternal, which gathers, sorts and hands the particles to the geometry functions.
 * Counting, merging and bounds share one traversal, Walk, so a count can size the buffer that the
 * merge then fills. Quad vertices are already in view space, so the device's view matrix is
 * identity while they are drawn and is put back afterwards.
 */
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneRendererServices.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemValueLimits.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Math/AngleConversion.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/VBO.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const ProfilerInformation gRenderSingleProfile("ParticleSystem.RenderSingle", kProfilerParticles);
const ProfilerInformation gRenderBatchProfile("ParticleSystem.RenderBatch", kProfilerParticles);
const ProfilerInformation gSortProfile("ParticleSystem.Sort", kProfilerParticles);
const ProfilerInformation gSubmitVBOProfile("Mesh.SubmitVBO", kProfilerRender);

// Sort keys are integers, so positions and ages are scaled first: differences down to 1/40000
// (0.000025) still give different keys.
const float kSortKeyScale = 40000.0f;
const int kMaxStackSortBytes = 1999;

// A renderer of another class answers with the never-batched mode, so the batching code can ask
// about a BaseRenderer without knowing its type.
int RenderModeOf(const BaseRenderer& renderer)
{
    const ParticleSystemRenderer* particles = dynamic_cast<const ParticleSystemRenderer*>(&renderer);
    return particles != nullptr ? particles->GetRenderMode() : kParticleRenderModeNeverBatched;
}

// The comma expression runs both registrations during static initialisation; the bool exists to
// give them a place to run.
const bool sParticleBatchingInstalled = (SetBatchRenderFunction(kRendererTypeParticleSystem, &RenderBatchOf<ParticleSystemRenderer>),
                                         SetParticleRenderModeFunction(&RenderModeOf), true);

// The message system hands over an untyped pointer that is taken to be an Object. The cast goes
// through Object first so that the compiler can adjust the address for the derived class.
ParticleSystemRenderer* AsRenderer(void* receiver)
{
    return static_cast<ParticleSystemRenderer*>(static_cast<Object*>(receiver));
}

void OnDidDeleteMeshMessage(void* receiver, int, MessageData& data)
{
    AsRenderer(receiver)->OnDidDeleteMesh(static_cast<Mesh*>(data.GetData<Object*>()));
}

// Null when the game object has no particle system; the draw paths test for this and skip the
// renderer.
ParticleSystem* SystemOf(const Tovix::GameObject& go)
{
    return static_cast<ParticleSystem*>(go.QueryComponentImplementation(ClassID(ParticleSystem)));
}

bool HasRenderer(const Tovix::GameObject& go)
{
    return go.QueryComponentImplementation(ClassID(ParticleSystemRenderer)) != nullptr;
}

// Calls visit(system) for the root and, depth first in child order, every
// descendant system whose game object has no renderer (a child with a
// renderer or without a system ends its branch).
// An explicit stack: a deep hierarchy must not overflow the native one.
template<class Visit>
void Walk(ParticleSystem& root, bool isRoot, Visit&& visit)
{
    // The flag marks the starting system, which is visited even though its game object has a
    // renderer. With isRoot false the start is treated like a descendant, so a renderer on it ends
    // the walk at once.
    std::vector<std::pair<ParticleSystem*, bool>> open{{&root, isRoot}};
    while (!open.empty())
    {
        ParticleSystem& system = *open.back().first;
        const bool first = open.back().second;
        open.pop_back();
        Tovix::GameObject* go = system.GetGameObjectPtr();
        if (go == nullptr || (!first && HasRenderer(*go)))
            continue;
        visit(system, first);
        Transform& transform = go->GetTransform();
        // Children are pushed last to first because the stack pops from its end; the first child
        // is therefore visited first, with its whole branch before the second child.
        for (int i = transform.GetChildrenCount(); i-- > 0;)
        {
            Tovix::GameObject* child = transform.GetChild(i).GetGameObjectPtr();
            if (child == nullptr)
                continue;
            if (ParticleSystem* childSystem = SystemOf(*child))
                open.push_back({childSystem, false});
        }
    }
}

// Scratch memory of one draw from the temporary allocator.
template<class T>
T* TempArray(size_t count)
{
    // An empty request still allocates room for one element. The memory is raw, no constructor
    // runs, and the caller must give it back with TOVIX_FREE under kMemTempAlloc.
    return static_cast<T*>(TOVIX_MALLOC_ALIGNED(kMemTempAlloc, std::max<size_t>(count, 1) * sizeof(T), 16));
}

Matrix4x4f Multiply3x4(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result;
    MultiplyMatrices3x4(a, b, result);
    return result;
}

Matrix4x4f Inverse(const Matrix4x4f& m)
{
    Matrix4x4f inverse;
    InvertMatrix4x4_General3D(m.GetPtr(), inverse.GetPtr());
    return inverse;
}

// Vectors too short to have a usable direction become zero instead of being divided by a length
// near zero.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > Vector3f::epsilon ? v / length : Vector3f::zero;
}

// Gathers what stays the same for all particles of one draw. The index pointers refer to the
// renderer's own lists, so the constants must not outlive a change to its cached meshes.
void FillConstants(ParticleSystemGeomConstInputData& c, const ParticleSystemRenderer& renderer, const ParticleSystem& root, const Camera& camera,
                   const Matrix4x4f& view, bool hasSheet)
{
    const ParticleSystemRendererData& data = renderer.GetData();
    c.viewMatrix = view;
    c.renderer = &renderer;
    const float farWidth = camera.CalculateFarPlaneWorldSpaceLength();
    // The size limit is kept as a factor and an offset for view depth. An orthographic view has a
    // constant limit. In perspective it grows with distance: far width 1000, far plane 1000 and
    // maxParticleSize 0.5 give a factor of -0.5, so a depth of -10 yields a limit of 5.
    if (camera.GetOrthographic())
    {
        c.sizeClampScale = 0.0f;
        c.sizeClampOffset = farWidth * data.maxParticleSize;
    }
    else
    {
        c.sizeClampScale = -(farWidth * data.maxParticleSize) / camera.GetFar();
        c.sizeClampOffset = 0.0f;
    }
    c.cameraVelocity = view.MultiplyVector3(camera.GetVelocity());

    // These are world directions spanning the ground plane, which suits horizontal billboards; the
    // vertical mode replaces both. They are turned into view space below because the quads are
    // built there.
    Vector3f xDirection(-1, 0, 0), yDirection(0, 0, 1);
    if (data.renderMode == kParticleSystemRenderVerticalBillboard)
    {
        yDirection = Vector3f(0, 1, 0);
        // The cross product vanishes when its two vectors are parallel, so the span becomes zero
        // here rather than a division by zero.
        xDirection = NormalizedOrZero(Cross(Vector3f(0, 1, 0), view.MultiplyVector3(Vector3f(0, 0, 1))));
    }
    c.xSpan = view.MultiplyVector3(xDirection);
    c.ySpan = view.MultiplyVector3(yDirection);
    Vector3f facing(0, 0, 1);
    if (data.renderMode == kParticleSystemRenderHorizontalBillboard || data.renderMode == kParticleSystemRenderVerticalBillboard)
        facing = view.MultiplyVector3(NormalizedOrZero(Cross(c.xSpan, c.ySpan)));
    // normalDirection 0 to 1 becomes an angle of 0 to 90 degrees that blends two normals. At 1 the
    // sine is 1 and the cosine about 0, so the common facing normal is used alone; at 0 only the
    // corner part remains. At 0.5 both are about 0.707, which makes the billboard corner factor
    // about 0.5.
    const float angle = DegreesToRadians(data.normalDirection * 90.0f);
    c.normalFacingVector = Inverse(view).MultiplyVector3(facing * std::sin(angle));
    c.normalCornerFactor = (data.renderMode == kParticleSystemRenderBillboard ? 0.70710677f : 1.0f) * std::cos(angle);

    root.GetNumTiles(c.numTilesX, c.numTilesY);
    // At least one tile per axis keeps the divisions below valid. A sheet of 4 by 2 tiles gives 8
    // frames, a U scale of 0.25 and a V scale of 0.5.
    c.numTilesX = std::max(c.numTilesX, 1);
    c.numTilesY = std::max(c.numTilesY, 1);
    c.animNumFrames = float(c.numTilesX) * float(c.numTilesY);
    c.animUScale = 1.0f / float(c.numTilesX);
    c.animVScale = 1.0f / float(c.numTilesY);
    c.usesSheetIndex = hasSheet;
    for (int k = 0; k < kParticleSystemMaxMeshes; ++k)
    {
        const dynamic_array<uint16_t>& indices = renderer.GetCachedIndices(k);
        c.meshIndices[k] = indices.data();
        c.meshIndexCount[k] = int(indices.size());
    }
}

// Null without a render manager or a current camera. Render and RenderInternal both test for it,
// since the size limits and the camera velocity come from the camera.
Camera* CurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
}
} // namespace

// Four list nodes, one per mesh slot, each name this object as their owner, so one renderer can be
// in the user lists of several meshes at the same time.
ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererParticleSystem, label, mode), m_MeshUserLink{ListNode<Object>(this), ListNode<Object>(this), ListNode<Object>(this), ListNode<Object>(this)},
      m_LocalBounds(Vector3f::zero, Vector3f::zero)
{
    // Stays hidden until UpdateRenderer finds a particle system on the game object.
    SetVisible(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
    // The nodes are members of this object, so they must leave the meshes' user lists before their
    // memory goes away.
    for (ListNode<Object>& link : m_MeshUserLink)
        link.RemoveFromList();
}

void ParticleSystemRenderer::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(ParticleSystemRenderer), kDidDeleteMesh, &OnDidDeleteMeshMessage, ClassID(Mesh));
}

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    // The defaults come from the struct's own initialisers, so a changed default there is picked
    // up here and in RepairSettings.
    const ParticleSystemRendererData defaults;
    for (int k = 0; k < kParticleSystemMaxMeshes; ++k)
        m_Data.cachedMesh[k] = nullptr;
    m_Data.renderMode = defaults.renderMode;
    m_Data.sortMode = defaults.sortMode;
    m_Data.maxParticleSize = defaults.maxParticleSize;
    m_Data.cameraVelocityScale = defaults.cameraVelocityScale;
    m_Data.velocityScale = defaults.velocityScale;
    m_Data.lengthScale = defaults.lengthScale;
    m_Data.sortingFudge = defaults.sortingFudge;
    m_Data.normalDirection = defaults.normalDirection;
    for (PPtr<Mesh>& mesh : m_Mesh)
        mesh = PPtr<Mesh>();
}

void ParticleSystemRenderer::RepairSettings()
{
    const ParticleSystemRendererData defaults;
    // The comparison is written so that NaN fails it and becomes 0, as negative values do. The
    // next line works the same way: a normalDirection of 1.7 becomes 1, and -3 or NaN becomes 0.
    m_Data.maxParticleSize = m_Data.maxParticleSize > 0.0f ? std::min(m_Data.maxParticleSize, kMaxParticleSetting) : 0.0f;
    m_Data.normalDirection = m_Data.normalDirection > 0.0f ? std::min(m_Data.normalDirection, 1.0f) : 0.0f;
    m_Data.cameraVelocityScale = FiniteSettingOr(m_Data.cameraVelocityScale, defaults.cameraVelocityScale);
    m_Data.velocityScale = FiniteSettingOr(m_Data.velocityScale, defaults.velocityScale);
    m_Data.lengthScale = FiniteSettingOr(m_Data.lengthScale, defaults.lengthScale);
    m_Data.sortingFudge = FiniteSettingOr(m_Data.sortingFudge, defaults.sortingFudge);
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    RepairSettings();
}

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer fills in just the mesh references; the cached meshes, index lists and user links
    // are derived from them here.
    UpdateCachedMesh();
}

template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Data.renderMode, "m_RenderMode");
    transfer.Transfer(m_Data.maxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_Data.cameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_Data.velocityScale, "m_VelocityScale");
    transfer.Transfer(m_Data.lengthScale, "m_LengthScale");
    transfer.Transfer(m_Data.sortingFudge, "m_SortingFudge");
    transfer.Transfer(m_Data.normalDirection, "m_NormalDirection");
    transfer.Transfer(m_Data.sortMode, "m_SortMode");
    // The strings are the names under which the mesh references are stored. The first has no
    // number, and the others count from 1.
    static const char* const kMeshNames[kParticleSystemMaxMeshes] = {"m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3"};
    for (int k = 0; k < kParticleSystemMaxMeshes; ++k)
        transfer.Transfer(m_Mesh[k], kMeshNames[k]);
    // A copy is read without the load's consistency pass.
    if (transfer.IsReading())
        RepairSettings();
}

// Rebuilds the mesh cache and returns how many meshes are usable. Usable meshes are packed to the
// front, so a cache slot need not match the slot in m_Mesh: references to A, nothing, a mesh with
// two submeshes, and C give a cache of A, C, null, null and a result of 2. The packing matters
// because a particle's mesh is chosen among the first count entries.
int ParticleSystemRenderer::UpdateCachedMesh()
{
    int usable = 0;
    // All slots are emptied and unlinked before any is filled, since a link must leave its old
    // mesh's list before it joins another.
    for (int j = 0; j < kParticleSystemMaxMeshes; ++j)
    {
        m_Data.cachedMesh[j] = nullptr;
        m_MeshUserLink[j].RemoveFromList();
        m_CachedIndices[j].clear();
    }
    for (int j = 0; j < kParticleSystemMaxMeshes; ++j)
    {
        Mesh* mesh = m_Mesh[j];
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
            continue;
        const int i = usable++;
        m_Data.cachedMesh[i] = mesh;
        const SubMesh& sub = mesh->GetSubMesh(0);
        const uint16_t* indices = mesh->GetSubMeshBuffer16(0);
        dynamic_array<uint16_t>& list = m_CachedIndices[i];
        // Whole triangles only: an index count of 10 keeps 9. Strips are expanded to three indices
        // per triangle, so the drawing code sees a single layout. Any other topology leaves the
        // list empty.
        if (indices != nullptr && HasKnownTopology(sub) && sub.topology == kPrimitiveTriangles)
            list.assign(indices, indices + sub.indexCount - sub.indexCount % 3);
        else if (indices != nullptr && HasKnownTopology(sub) && sub.topology == kPrimitiveTriangleStrip)
        {
            const int triangles = CountTrianglesInStrip(indices, int(sub.indexCount));
            list.resize_uninitialized(size_t(triangles) * 3);
            Destripify(indices, int(sub.indexCount), list.data(), int(list.size()));
        }
        // A vertex named by an index must exist.
        for (uint16_t index : list)
            if (index >= mesh->GetVertexCount())
            {
                // One bad index drops the whole list, but the mesh keeps its slot and still counts
                // as usable, so the numbering of the other meshes does not change.
                list.clear();
                break;
            }
        // Link i belongs to cache slot i, which lets OnDidDeleteMesh unlink by the index at which
        // it finds the mesh.
        mesh->GetObjectUsers().push_back(m_MeshUserLink[i]);
    }
    return usable;
}

// The mesh is compared by address alone. The loop goes on after a match because the same mesh may
// fill several slots. Remaining slots are not repacked, so a null can stand between two meshes
// until UpdateCachedMesh runs again.
void ParticleSystemRenderer::OnDidDeleteMesh(Mesh* mesh)
{
    for (int k = 0; k < kParticleSystemMaxMeshes; ++k)
        if (m_Data.cachedMesh[k] == mesh)
        {
            m_Data.cachedMesh[k] = nullptr;
            m_MeshUserLink[k].RemoveFromList();
            m_CachedIndices[k].clear();
        }
}

// The notices run the scripts' handlers, which may destroy this renderer
// and its game object at once: the system is told only while it lives.
void ParticleSystemRenderer::RendererBecameVisible()
{
    // The ID is read before the notice, because afterwards this object's members may no longer
    // exist. The lookup then compares the pointer value without dereferencing it.
    const int instanceID = GetInstanceID();
    Super::RendererBecameVisible();
    if (Object::IDToPointer(instanceID) != this)
        return;
    if (ParticleSystem* system = SystemOf(GetGameObject()))
        system->RendererBecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    const int instanceID = GetInstanceID();
    Super::RendererBecameInvisible();
    if (Object::IDToPointer(instanceID) != this)
        return;
    if (ParticleSystem* system = SystemOf(GetGameObject()))
        system->RendererBecameInvisible();
}

// The bounds must be in the transform's space without scale, since GetWorldAABB applies just
// position and rotation to them.
void ParticleSystemRenderer::Update(const AABB& bounds)
{
    m_LocalBounds = bounds;
    UpdateManagerState(true);
}

void ParticleSystemRenderer::UpdateRenderer()
{
    if (SystemOf(GetGameObject()) != nullptr)
    {
        SetVisible(true);
        BoundsChanged();
    }
    else
    {
        // Without a particle system there is nothing to draw, so the renderer is withdrawn from
        // the manager; the base update runs in either case.
        UpdateManagerState(false);
    }
    Super::UpdateRenderer();
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_LocalBounds;
}

void ParticleSystemRenderer::GetWorldAABB(AABB& out) const
{
    const Transform& transform = GetTransform();
    TransformAABB(m_LocalBounds, transform.GetPosition(), transform.GetRotation(), out);
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    // The bounds are in the space of the transform without scale (the
    // particles' local space); the vertices are built in view space.
    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = GetTransform().GetLocalToWorldMatrixNoScale();
    info.transformType = kNoScaleTransform;
    info.invScale = 1.0f;
    UpdateLocalAABB();
    GetWorldAABB(info.worldAABB);
}

// ---------------------------------------------------------------------------
// The walk

void ParticleSystemRenderer::CalculateTotalParticleCount(size_t& count, ParticleSystem& system, bool isRoot)
{
    Walk(system, isRoot, [&count](ParticleSystem& s, bool) { count += size_t(s.GetParticleCount()); });
}

void ParticleSystemRenderer::SetUsesAxisOfRotationRec(ParticleSystem& system, bool isRoot)
{
    Walk(system, isRoot, [](ParticleSystem& s, bool) { s.SetUsesAxisOfRotation(); });
}

// Appends each visited system's particles at offset and moves offset past them: a root with 100
// particles and a child with 50 fill 0 to 99 and 100 to 149. The destination must already have
// room for the total from CalculateTotalParticleCount, as nothing grows here. Sources are copied
// and stay unchanged.
void ParticleSystemRenderer::CombineParticleBuffersRec(size_t& offset, ParticleSystemParticles& destination, ParticleSystemParticlesTempData& temp,
                                                       ParticleSystem& system, bool isRoot, bool copyAxes)
{
    Walk(system, isRoot, [&](ParticleSystem& s, bool) {
        const ParticleSystemParticles& source = s.GetParticles();
        const size_t k = source.array_size();
        destination.array_merge_preallocated(source, offset, copyAxes, false);
        if (s.GetReadOnlyState().useLocalSpace)
        {
            // Particles of local-space systems are brought into world space so that all merged
            // particles share one space. Velocities and axes are directions, so they are
            // transformed without the translation.
            const Matrix4x4f m = s.GetGameObject().GetTransform().GetLocalToWorldMatrixNoScale();
            for (size_t i = offset; i < offset + k; ++i)
            {
                destination.position[i] = m.MultiplyPoint3(destination.position[i]);
                destination.velocity[i] = m.MultiplyVector3(destination.velocity[i]);
                destination.animatedVelocity[i] = m.MultiplyVector3(destination.animatedVelocity[i]);
                if (destination.usesAxisOfRotation && copyAxes)
                    destination.axisOfRotation[i] = m.MultiplyVector3(destination.axisOfRotation[i]);
            }
        }
        // Each system's modules run on its own range alone, as settings differ between systems.
        // They come after the conversion, so they see world-space particles.
        ParticleSystem::UpdateModulesNonIncremental(s, destination, temp, offset, offset + k);
        offset += k;
    });
}

// The starting system replaces bounds and its descendants enlarge them. With isRoot false nothing
// is replaced, so the caller must then pass in bounds that are already valid.
void ParticleSystemRenderer::CombineBoundsRec(ParticleSystem& root, MinMaxAABB& bounds, bool isRoot)
{
    const Transform& rootTransform = root.GetGameObject().GetTransform();
    const Vector3f rootPosition = rootTransform.GetPosition();
    const Quaternionf rootRotation = rootTransform.GetRotation();
    Walk(root, isRoot, [&](ParticleSystem& s, bool first) {
        AABB box = MinMaxToAABB(s.GetState().minMaxAABB);
        // World-space boxes (the root's, and a descendant's) into the
        // renderer's space.
        if (!s.GetReadOnlyState().useLocalSpace)
        {
            AABB local;
            InverseTransformAABB(box, rootPosition, rootRotation, local);
            box = local;
        }
        const MinMaxAABB minMax(box.GetMin(), box.GetMax());
        if (first)
            bounds = minMax;
        else
            bounds.Encapsulate(minMax);
    });
}

// ---------------------------------------------------------------------------
// Sorting

void ParticleSystemRenderer::GenerateSortIndices(ParticleSort* indices, const Vector3f& direction, const ParticleSystemParticles& particles,
                                                 int sortMode)
{
    // Keys beyond the integer range are clamped before conversion.
    auto key = [](float value) {
        // Converting a float outside the int range is undefined in C++, and so is converting NaN,
        // which gets key 0. With the scale of 40000, values beyond about 53687 share the limit key
        // and have no defined order among themselves.
        const float limit = 2147483520.0f; // the largest float below 2^31
        if (!(value == value))
            return 0;
        return int(std::clamp(value, -limit, limit));
    };
    const size_t n = particles.array_size();
    switch (sortMode)
    {
        // The direction is the matrix's third row, so the key is the depth along the view axis
        // without the translation. That translation would add the same amount to every particle
        // and cannot change the order.
        case kParticleSystemSortByDistance:
            for (size_t i = 0; i < n; ++i)
                indices[i] = {int(i), key(Dot(particles.position[i], direction) * kSortKeyScale)};
            break;
        case kParticleSystemSortOldestInFront:
            for (size_t i = 0; i < n; ++i)
                indices[i] = {int(i), key((particles.startLifetime[i] - particles.lifetime[i]) * kSortKeyScale)};
            break;
        // The same difference as above with the sign turned, which reverses the order.
        case kParticleSystemSortYoungestInFront:
            for (size_t i = 0; i < n; ++i)
                indices[i] = {int(i), key((particles.startLifetime[i] - particles.lifetime[i]) * -kSortKeyScale)};
            break;
        default:
            for (size_t i = 0; i < n; ++i)
                indices[i] = {int(i), 0};
            break;
    }
}

// Reorders the particle arrays in place. When temp is given and swapTemp is set, the per-particle
// colours and sizes move along, which is needed once they have been computed.
void ParticleSystemRenderer::Sort(const Matrix4x4f& matrix, ParticleSystemParticles& particles, int sortMode, ParticleSystemParticlesTempData* temp,
                                  bool swapTemp)
{
    const size_t n = particles.array_size();
    if (n < 2)
        return;
    ProfilerScope sample(gSortProfile);
    // The sort needs no device; the profile event only goes to one there is.
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    if (device != nullptr)
        device->BeginProfileEvent("ParticleSystem.Sort");
    const Vector3f direction(matrix.Get(2, 0), matrix.Get(2, 1), matrix.Get(2, 2));
    const size_t bytes = n * sizeof(ParticleSort);
    alignas(16) unsigned char stackRecords[kMaxStackSortBytes];
    // The 15 spare bytes leave room for alignment. With records of 8 bytes, up to 248 particles
    // are sorted on the stack; larger sets use temporary memory, which is freed below.
    const bool onStack = bytes + 15 <= size_t(kMaxStackSortBytes);
    ParticleSort* records = onStack ? reinterpret_cast<ParticleSort*>(stackRecords) : TempArray<ParticleSort>(n);
    GenerateSortIndices(records, direction, particles, sortMode);
    std::sort(records, records + n, &ParticleSort::CompareValue);
    // Follow each cycle of the permutation: the particle for place i is at
    // records[i].index in the original order.
    for (size_t i = 0; i < n; ++i)
    {
        if (records[i].index < 0)
            continue;
        size_t place = i;
        size_t from = size_t(records[i].index);
        // An index of -1 marks a place that is already filled. For sorted indices 2, 0, 1 and
        // particles A B C, swapping places 0 and 2 gives C B A, then swapping 2 and 1 gives C A B.
        // The cycle then returns to 0 and stops, and the outer loop skips the other two places.
        records[i].index = -1;
        while (from != i)
        {
            particles.element_swap(place, from);
            if (swapTemp && temp != nullptr)
                temp->element_swap(place, from);
            place = from;
            const size_t next = size_t(records[place].index);
            records[place].index = -1;
            from = next;
        }
    }
    if (!onStack)
        TOVIX_FREE(kMemTempAlloc, records);
    if (device != nullptr)
        device->EndProfileEvent();
}

// ---------------------------------------------------------------------------
// Drawing

void ParticleSystemRenderer::Render(int, const ChannelAssigns& channels)
{
    // Comes before anything reads the particle arrays, because the draw counts them and may even
    // reorder them.
    ParticleSystem::SyncJobs();
    ParticleSystem* system = SystemOf(GetGameObject());
    if (system == nullptr || CurrentCamera() == nullptr)
        return;
    profiler_begin(&gRenderSingleProfile, this);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("ParticleSystem.RenderSingle");
    size_t count = 0;
    CalculateTotalParticleCount(count, *system, true);
    // A null vertex pointer tells RenderInternal to get and draw its own chunks, so the particle
    // count has no upper limit here.
    if (count != 0)
        RenderInternal(*system, *this, channels, nullptr, count);
    device.EndProfileEvent();
    profiler_end();
}

// Groups consecutive instances into runs that fit one chunk of 5333 particles. Counts of 3000,
// 2000, 1000 and 6000 give three batches: the first two together (5000), the third alone, and the
// fourth alone because it exceeds a chunk by itself.
void ParticleSystemRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    ParticleSystem::SyncJobs();
    size_t runStart = 0, runTotal = 0;
    for (size_t i = 0; i < count;)
    {
        ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(instances[i].renderer);
        ParticleSystem* system = SystemOf(renderer.GetGameObject());
        if (system == nullptr)
        {
            ++i;
            continue;
        }
        size_t particles = 0;
        CalculateTotalParticleCount(particles, *system, true);
        if (runTotal + particles <= kMaxParticlesPerQuadChunk)
        {
            runTotal += particles;
            ++i;
        }
        else if (runTotal != 0)
        {
            // The index is not advanced: the instance that did not fit is measured again against
            // an empty run, and then either starts that run or is drawn alone.
            RenderBatch(instances + runStart, i - runStart, runTotal, channels);
            runStart = i;
            runTotal = 0;
        }
        else
        {
            // Too large for any shared chunk, so RenderBatch takes none and RenderInternal splits
            // the particles. Instances between runStart and i have no particles, so moving the
            // start past them loses nothing.
            RenderBatch(instances + i, 1, particles, channels);
            runStart = ++i;
        }
    }
    if (runStart < count && runTotal != 0)
        RenderBatch(instances + runStart, count - runStart, runTotal, channels);
}

// totalParticles must equal the sum over the instances: it sizes the shared chunk, and each
// instance writes behind the previous one without a further bounds test.
void ParticleSystemRenderer::RenderBatch(const BatchInstanceData* instances, size_t count, size_t totalParticles, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    if (count != 0)
        if (const MaterialPropertyBlock* properties = instances[0].renderer->GetCustomProperties())
            device.SetMaterialProperties(*properties);
    const Matrix4x4f savedView = device.GetViewMatrix();
    DynamicVBO& vbo = device.GetDynamicVBO();
    ParticleSystemVertex* chunk = nullptr;
    if (totalParticles <= kMaxParticlesPerQuadChunk)
    {
        void* vertices = nullptr;
        // A refused chunk returns before the profiler scopes are opened, so their begin and end
        // calls stay paired.
        if (!vbo.GetChunk(kParticleQuadChannelMask, uint32_t(totalParticles * 4), 0, DynamicVBO::kDrawQuads, &vertices, nullptr))
            return;
        chunk = static_cast<ParticleSystemVertex*>(vertices);
    }
    profiler_begin(&gRenderBatchProfile, static_cast<const Object*>(nullptr));
    device.BeginProfileEvent("ParticleSystem.RenderBatch");
    size_t written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(instances[i].renderer);
        ParticleSystem* system = SystemOf(renderer.GetGameObject());
        if (system == nullptr)
            continue;
        size_t particles = 0;
        CalculateTotalParticleCount(particles, *system, true);
        if (particles == 0)
            continue;
        // Four vertices per particle: after 100 particles the next instance starts at vertex 400.
        RenderInternal(*system, renderer, channels, chunk != nullptr ? chunk + written * 4 : nullptr, particles);
        written += particles;
    }
    if (chunk != nullptr)
    {
        vbo.ReleaseChunk(uint32_t(totalParticles * 4), 0);
        // Must wait until all instances are written, because RenderInternal reads the device's
        // view matrix to build the vertices.
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        profiler_begin(&gSubmitVBOProfile, static_cast<const Object*>(nullptr));
        vbo.DrawChunk(channels);
        gpu_time_sample();
        profiler_end();
        // A quad counts as two triangles and four vertices, and a single instance is not reported
        // as a batch.
        if (count >= 2)
            device.AddBatchingStats(int(totalParticles * 2), int(totalParticles * 4), int(count));
        device.SetViewMatrix(savedView.GetPtr());
    }
    device.EndProfileEvent();
    profiler_end();
}

// Prepares one system tree and draws it, or, when vertices is given, only writes its quads there
// and leaves the draw to the caller. particleCount must be the total from
// CalculateTotalParticleCount.
void ParticleSystemRenderer::RenderInternal(ParticleSystem& root, ParticleSystemRenderer& renderer, const ChannelAssigns& channels,
                                            ParticleSystemVertex* vertices, size_t particleCount)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();
    ParticleSystemParticles* particles = &root.GetParticles();
    size_t n = particles->array_size();
    ParticleSystemParticles combinedParticles;
    void* combinedStorage = nullptr;
    // When the root holds all the particles, its own arrays are used without a copy, even if it
    // has empty descendants.
    const bool combined = n < particleCount;
    if (combined)
    {
        // Descendants add particles: one buffer of all of them, in world space.
        combinedParticles.usesAxisOfRotation = renderer.m_Data.renderMode == kParticleSystemRenderMesh;
        combinedParticles.usesRotationalSpeed = root.GetParticles().usesRotationalSpeed;
        // One block backs all the arrays of the merged buffer, so it must stay allocated until the
        // last draw below.
        combinedStorage = TOVIX_MALLOC_ALIGNED(kMemTempAlloc, particleCount * ParticleSystemParticles::GetParticleSize(), 16);
        combinedParticles.array_assign_external(combinedStorage, particleCount);
        particles = &combinedParticles;
        n = particleCount;
    }
    Camera* camera = CurrentCamera();
    if (n == 0 || camera == nullptr)
    {
        if (combinedStorage != nullptr)
            TOVIX_FREE(kMemTempAlloc, combinedStorage);
        return;
    }
    const int renderMode = renderer.m_Data.renderMode;
    // Done before the merge, which copies the rotation axes from the systems in mesh mode.
    if (renderMode == kParticleSystemRenderMesh)
        SetUsesAxisOfRotationRec(root, true);

    // Merged particles and those of world-space systems are already in world space, so identity is
    // right for them. A lone local-space system keeps its own space and is placed by this matrix.
    Matrix4x4f systemMatrix = Matrix4x4f::identity;
    if (!combined && root.GetReadOnlyState().useLocalSpace)
        systemMatrix = root.GetGameObject().GetTransform().GetLocalToWorldMatrixNoScale();

    ParticleSystemParticlesTempData temp;
    temp.particleCount = n;
    temp.color = TempArray<ColorRGBA32>(n);
    temp.size = TempArray<float>(n);
    const Matrix4x4f toView = Multiply3x4(view, systemMatrix);
    if (!combined)
    {
        if (root.GetUVModule().GetEnabled())
            temp.sheetIndex = TempArray<float>(n);
        // Here sorting precedes the modules, so temp is still unfilled and need not move. It
        // reorders the system's own arrays, and uses toView because the positions may be local.
        if (renderer.m_Data.sortMode != kParticleSystemSortNone)
            Sort(toView, *particles, renderer.m_Data.sortMode, nullptr, false);
        ParticleSystem::UpdateModulesNonIncremental(root, *particles, temp, 0, n);
    }
    else
    {
        size_t offset = 0;
        CombineParticleBuffersRec(offset, *particles, temp, root, true, renderMode == kParticleSystemRenderMesh);
        // The modules have already filled temp range by range during the merge, so colours and
        // sizes must be swapped with their particles. Sorting earlier would mix the systems'
        // ranges. The plain view matrix suffices for world-space positions.
        if (renderer.m_Data.sortMode != kParticleSystemSortNone)
            Sort(view, *particles, renderer.m_Data.sortMode, &temp, true);
    }

    ParticleSystemGeomConstInputData constants;
    FillConstants(constants, renderer, root, *camera, view, temp.sheetIndex != nullptr);
    const Matrix4x4f inverseView = Inverse(view);

    if (renderMode == kParticleSystemRenderMesh)
    {
        DrawMeshParticles(constants, renderer.m_Data, *particles, temp, channels, view, systemMatrix);
    }
    else if (vertices != nullptr)
    {
        // The caller owns this memory and has already moved the pointer to this instance's first
        // vertex.
        DrawParticlesInternal(constants, renderer.m_Data, toView, inverseView, *particles, temp, vertices, 0, n, renderMode);
    }
    else
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        for (size_t first = 0; first < n;)
        {
            // 12000 particles are drawn in three chunks of 5333, 5333 and 1334.
            const size_t c = std::min<size_t>(n - first, kMaxParticlesPerQuadChunk);
            void* chunk = nullptr;
            // The devices always grant a chunk; a refusal is asked again a
            // bounded number of times so that a faulty one cannot hang the draw.
            bool granted = false;
            for (int attempt = 0; attempt < 8 && !granted; ++attempt)
                granted = vbo.GetChunk(kParticleQuadChannelMask, uint32_t(c * 4), 0, DynamicVBO::kDrawQuads, &chunk, nullptr);
            // Leaves the loop instead of the function, so the temporary arrays below are still
            // freed; the remaining particles are not drawn.
            if (!granted)
                break;
            DrawParticlesInternal(constants, renderer.m_Data, toView, inverseView, *particles, temp, static_cast<ParticleSystemVertex*>(chunk), first, c,
                                  renderMode);
            vbo.ReleaseChunk(uint32_t(c * 4), 0);
            device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
            profiler_begin(&gSubmitVBOProfile, &renderer);
            vbo.DrawChunk(channels);
            gpu_time_sample();
            profiler_end();
            // Restored after each chunk, so the caller finds the device's view matrix as it was.
            device.SetViewMatrix(view.GetPtr());
            first += c;
        }
    }

    // Freed in the reverse of the order in which they were allocated, with the merged particle
    // storage last.
    if (temp.sheetIndex != nullptr)
        TOVIX_FREE(kMemTempAlloc, temp.sheetIndex);
    TOVIX_FREE(kMemTempAlloc, temp.size);
    TOVIX_FREE(kMemTempAlloc, temp.color);
    if (combinedStorage != nullptr)
        TOVIX_FREE(kMemTempAlloc, combinedStorage);
}

// The class registration below passes InitializeClass, through which the handler for deleted
// meshes gets installed.
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)
IMPLEMENT_CLASS_FULL(ParticleSystemRenderer, &ParticleSystemRenderer::InitializeClass, nullptr, nullptr)
