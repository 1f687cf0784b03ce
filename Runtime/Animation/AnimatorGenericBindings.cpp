/*
 * Binds the curves of an animation set to Transforms and properties below a root, and writes
 * evaluated values to them. The create functions walk the hierarchy into a map of path hashes,
 * bind curves through it, then build the value layout, skeleton map and defaults; the Opt variants
 * serve a skeleton that has no Transforms of its own. A record watches its target objects by its
 * own address, so it must not move and is freed through its destroy function. Curve and human pose
 * writers change Transforms silently, and SetTransformPropertyApplyMainThread reports those
 * changes afterwards.
 */
#include "Runtime/Animation/AnimatorGenericBindings.h"

#include <cmath>
#include <vector>
#include "Runtime/Animation/AnimationBindingConstant.h"
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/kinemar/generic/crc32.h"

namespace TovixEngine
{
namespace Animation
{
Quaternionf NormalizedRotation(const math::float4& q)
{
    // In double: q·q of a float quaternion cannot overflow there, and the
    // correctly rounded square root and division give the same bits on every
    // processor, which a hardware estimate of 1/sqrt does not.
    const double d = double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
    // For (0, 0, 3, 4) d is 25 and the length 5, which gives (0, 0, 0.6, 0.8).
    const double length = std::sqrt(d);
    return Quaternionf(float(q.x / length), float(q.y / length), float(q.z / length), float(q.w / length));
}

namespace
{
using kinemar::animation::AvatarConstant;
using math::float4;
using kinemar::memory::Allocator;

// Difference per component below which a constant curve counts as equal to the current value. It
// is absolute, not relative: near 1000 neighbouring floats lie about 6e-5 apart, so there just an
// exact match passes.
const float kConstantTolerance = 1e-5f;

// The value part a transform binding's attribute writes.
enum TransformKind { kKindPosition, kKindRotation, kKindScale, kKindCount };

// An attribute that is neither scale nor rotation falls through to position; there is no error
// value.
TransformKind KindOf(std::uint32_t attribute)
{
    return attribute == kBindTransformScale ? kKindScale
           : attribute == kBindTransformRotation ? kKindRotation
                                                 : kKindPosition;
}

const kinemar::skeleton::Skeleton* AvatarSkeleton(const AvatarConstant* avatar)
{
    return avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

// Zero without an avatar or skeleton. A nonzero count therefore proves that the skeleton pointer
// is not null, which later code relies on.
std::uint32_t SkeletonNodeCount(const AvatarConstant* avatar)
{
    const kinemar::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    return skeleton != nullptr ? skeleton->m_Count : 0;
}

// Gives -1 without a skeleton; callers treat a negative index as not found.
int FindNode(const AvatarConstant* avatar, std::uint32_t pathHash)
{
    const kinemar::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    return skeleton != nullptr ? kinemar::skeleton::SkeletonFindNode(skeleton, pathHash) : -1;
}

// The pose has a count of its own, so a node that is valid in the skeleton is checked against the
// pose again. Null means there is no value to compare with.
const math::xform* AvatarPoseNode(const AvatarConstant* avatar, int node)
{
    const kinemar::skeleton::SkeletonPose* pose = avatar != nullptr ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
    if (pose == nullptr || node < 0 || std::uint32_t(node) >= pose->m_Count)
        return nullptr;
    return &pose->m_X[node];
}

const char* NameOf(const Transform& transform)
{
    Tovix::GameObject* go = transform.GetGameObjectPtr();
    return go != nullptr ? go->GetName() : "";
}

// Null means either that no elements were asked for or that the allocator failed, so callers have
// to look at the count together with the pointer. Elements are value-initialised, so an array of
// pointers starts out null and an array of bool starts out false.
template<class T>
T* ZeroedArray(Allocator& alloc, std::uint32_t count, size_t align = 4)
{
    if (count == 0)
        return nullptr;
    // The align argument can raise the alignment but not lower it: the default 4 still gives 8 for
    // pointers that need 8, and 1 leaves bool at its natural alignment.
    T* array = static_cast<T*>(alloc.Allocate(sizeof(T) * count, align > alignof(T) ? align : alignof(T)));
    for (std::uint32_t i = 0; array != nullptr && i < count; ++i)
        new (&array[i]) T();
    return array;
}

Vector3f ToVector(const float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Write-job form: the Transform's compare-and-set writers, which mark the
// change bits (8 with a rotation under an odd negative scale, the scale kind
// recomputed after a scale) and notify nobody.
void WriteTransform(Transform& transform, TransformKind kind, const kinemar::ValueArray& values, std::int32_t index)
{
    switch (kind)
    {
    case kKindPosition:
        // The cast turns a negative index into a huge one, so a single comparison rejects both
        // ends: -1 becomes 4294967295. A value outside the array leaves the Transform as it is.
        if (std::uint32_t(index) < values.m_PositionCount)
            transform.SetLocalPositionOnCompareWithoutNotification(ToVector(values.m_PositionValues[index]));
        break;
    case kKindRotation:
        if (std::uint32_t(index) < values.m_QuaternionCount)
            transform.SetLocalRotationOnCompareWithoutNotification(NormalizedRotation(values.m_QuaternionValues[index]));
        break;
    default:
        if (std::uint32_t(index) < values.m_ScaleCount)
            transform.SetLocalScaleOnCompareWithoutNotification(ToVector(values.m_ScaleValues[index]));
        break;
    }
}

// The user data is the record's address as given to Watch, so the record has to stay in place for
// as long as it is registered.
void AvatarBindingCallback(void* userData, void* sender, int eventKind)
{
    if (eventKind == kWillDestroyEvent)
        InvalidateAvatarBindingObject(static_cast<AvatarBindingConstant*>(userData), static_cast<Object*>(sender));
}

void GenericBindingCallback(void* userData, void* sender, int eventKind)
{
    if (eventKind == kWillDestroyEvent)
        InvalidateGenericBindingObject(static_cast<AnimatorGenericBindingConstant*>(userData),
                                       static_cast<Object*>(sender));
}

// A Transform with a position, a rotation and a scale curve is passed in three times but gets one
// event. Unwatch relies on this, since it removes one registration per object and record.
void Watch(Object* object, EventEntry::Callback* callback, void* record)
{
    if (object != nullptr && !object->HasEvent(callback, record))
        object->AddEvent(callback, record);
}

// Called once for each reference: the first call removes the event, and later calls for the same
// object find none.
void Unwatch(Object* object, EventEntry::Callback* callback, void* record)
{
    // One registration per object and record, however often it is referenced.
    if (object != nullptr && object->HasEvent(callback, record))
        object->RemoveEvent(callback, record);
}

// Registering, unregistering and invalidating share this walk, so that they cover the same curves.
// The visitor gets a reference and may change the curve.
template<class Visit>
void ForEachCurve(AnimatorGenericBindingConstant& bindings, Visit visit)
{
    for (std::uint32_t i = 0; i < bindings.transformBindingsCount; ++i)
        visit(bindings.transformBindings[i]);
    for (std::uint32_t i = 0; i < bindings.genericBindingsCount; ++i)
        visit(bindings.genericBindings[i]);
    for (std::uint32_t i = 0; i < bindings.genericPPtrBindingsCount; ++i)
        visit(bindings.genericPPtrBindings[i]);
}

// The curve counts of the three transform parts, from value indices.
struct KindCounters
{
    std::int32_t next[kKindCount] = {0, 0, 0};
    // The kinds position, rotation, position, scale give 0, 0, 1, 0. Loops have to call this for
    // skipped bindings too, or the later indices of that kind would shift and curves would read
    // their neighbours' values.
    std::int32_t Take(std::uint32_t attribute) { return next[KindOf(attribute)]++; }
};

// The record and its three arrays, everything unbound; null when the
// allocator fails.
AnimatorGenericBindingConstant* NewGenericBindings(const AnimationSetBindings& set, std::uint32_t transformCount,
                                                   Allocator& alloc)
{
    AnimatorGenericBindingConstant* bindings = alloc.Construct<AnimatorGenericBindingConstant>();
    if (bindings == nullptr)
        return nullptr;
    bindings->transformBindingsCount = transformCount;
    bindings->transformBindings = ZeroedArray<BoundCurve>(alloc, transformCount);
    // The float and reference arrays keep the set's order and length, so entry i belongs to float
    // or int value i without a lookup table.
    bindings->genericBindingsCount = set.genericBindingsSize;
    bindings->genericBindings = ZeroedArray<BoundCurve>(alloc, set.genericBindingsSize);
    bindings->genericPPtrBindingsCount = set.genericPPtrBindingsSize;
    bindings->genericPPtrBindings = ZeroedArray<BoundCurve>(alloc, set.genericPPtrBindingsSize);
    if ((transformCount != 0 && bindings->transformBindings == nullptr) ||
        (set.genericBindingsSize != 0 && bindings->genericBindings == nullptr) ||
        (set.genericPPtrBindingsSize != 0 && bindings->genericPPtrBindings == nullptr))
    {
        DestroyAnimatorGenericBindings(bindings, alloc);
        return nullptr;
    }
    return bindings;
}

// The float and reference curves of the set, each on the Transform that
// `transformFor` gives for its path (null: left unbound).
template<class TransformFor>
void BindProperties(const AnimationSetBindings& set, AnimatorGenericBindingConstant& bindings,
                    TransformFor transformFor)
{
    // A curve whose path gives no Transform keeps its place in the array, so the value indices of
    // the curves after it do not move.
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    for (std::uint32_t i = 0; i < set.genericBindingsSize; ++i)
        if (Transform* transform = transformFor(set.genericBindings[i].path))
            cache.BindGeneric(set.genericBindings[i], *transform, bindings.genericBindings[i]);
    for (std::uint32_t i = 0; i < set.genericPPtrBindingsSize; ++i)
        if (Transform* transform = transformFor(set.genericPPtrBindings[i].path))
            cache.BindPPtrGeneric(set.genericPPtrBindings[i], *transform, bindings.genericPPtrBindings[i]);
}

// The value layout without the constant transform bindings left unwritten,
// then the skeleton map from the transform bindings' nodes.
template<class NodeOf>
bool FinishGenericBindings(const AnimationSetBindings& set, AnimatorGenericBindingConstant& bindings,
                           std::uint32_t boundTransforms, const AvatarConstant* avatar,
                           const kinemar::animation::ControllerConstant* controller, bool hasTransformHierarchy,
                           NodeOf nodeOf, Allocator& alloc)
{
    const kinemar::animation::AnimationSet* animationSet = set.animationSet;
    const kinemar::ValueArrayConstant* values = animationSet != nullptr ? animationSet->m_DynamicValuesConstant : nullptr;
    // Transform values come last, so the unwritten constant ones are the tail.
    const std::uint32_t dropped = set.transformBindingsSize - boundTransforms;
    // Each unwritten binding takes one value off the layout: with 50 values and 30 transform
    // bindings of which 26 are bound, 4 are dropped and 46 remain. If the layout has no more
    // values than are dropped, the count becomes 0 instead of wrapping below it.
    const std::uint32_t valueCount = values != nullptr && values->m_Count > dropped ? values->m_Count - dropped : 0;
    // Nothing has been registered yet when this fails, so the caller's destroy call finds no
    // events to remove.
    bindings.controllerBindingConstant =
        CreateControllerBindingConstant(controller, animationSet, values, valueCount, avatar, alloc);
    if (bindings.controllerBindingConstant == nullptr)
        return false;

    SkeletonTQSMap* map = bindings.controllerBindingConstant->m_SkeletonTQSMap;
    const std::uint32_t nodes = SkeletonNodeCount(avatar);
    // Starts at -1 because the loop increments before use, so the first binding of a kind gets
    // index 0, the same numbering as in KindCounters.
    std::int32_t counters[kKindCount] = {-1, -1, -1};
    for (std::uint32_t i = 0; i < boundTransforms; ++i)
    {
        const TransformKind kind = KindOf(set.transformBindings[i].attribute);
        // Counted before the checks below: a binding without a node still owns a value, and the
        // next one of its kind must not take it.
        const std::int32_t index = ++counters[kind];
        const int node = nodeOf(i);
        if (map == nullptr || node < 0 || std::uint32_t(node) >= nodes)
            continue;
        // The map turns the numbering round, from a skeleton node to the index of its value. When
        // two bindings of one kind share a node, the later index stays.
        std::int32_t& slot = kind == kKindScale ? map[node].m_SIndex
                             : kind == kKindRotation ? map[node].m_QIndex
                                                     : map[node].m_TIndex;
        slot = index;
    }
    // Registration reads the targets out of the curves, so it has to come after they are bound.
    RegisterGenericBindingObjects(&bindings);
    // Needs the finished map: without a Transform hierarchy, the defaults are placed through it.
    InitializeDefaultValues(bindings, avatar, hasTransformHierarchy, *bindings.controllerBindingConstant);
    return true;
}
} // namespace

// --- the transform map ----------------------------------------------------------------

void GenerateTransformBindingMapRecursive(Transform& transform, std::uint32_t pathRegister, BoundTransforms& output,
                                          const AvatarConstant* avatar, bool skeletonMode)
{
    // Pre-order with an explicit stack: a deep chain must not overflow the
    // thread's stack. Children are pushed last to first so the first pops first.
    struct Pending
    {
        Transform* transform;
        // The running checksum before its final inversion. Keeping this form lets a child's name
        // be appended without hashing the names of its parents again.
        std::uint32_t pathRegister;
    };
    std::vector<Pending> stack{{&transform, pathRegister}};
    while (!stack.empty())
    {
        const Pending next = stack.back();
        stack.pop_back();
        BoundTransform entry;
        // The inversion turns the register into the hash that bindings store. The start
        // Transform's own name is not appended, so paths are relative to it and renaming it does
        // not break a binding.
        entry.pathHash = ~next.pathRegister;
        entry.transform = next.transform;
        // Skeleton mode searches the skeleton's nodes, the other mode the avatar's table of name
        // IDs. An entry without a node is stored as well, because bindings look Transforms up by
        // pathHash and may lie outside the skeleton.
        entry.skeletonIndex = skeletonMode ? FindNode(avatar, entry.pathHash)
                                           : SkeletonFindNodeIndexByNameID(avatar, entry.pathHash);
        output.push_back(entry);
        // The test comes before the decrement: three children are pushed as 2, 1, 0, and with none
        // the body does not run.
        for (int c = next.transform->GetChildrenCount(); c-- > 0;)
        {
            Transform& child = next.transform->GetChild(c);
            stack.push_back({&child, kinemar::AppendPathToHash(next.pathRegister, NameOf(child))});
        }
    }
}

// The result is the position in the table, which callers use as a skeleton node index. The first
// match wins.
std::int32_t SkeletonFindNodeIndexByNameID(const AvatarConstant* avatar, std::uint32_t nameID)
{
    if (avatar == nullptr || avatar->m_SkeletonNameIDArray.IsNull())
        return -1;
    for (std::uint32_t i = 0; i < avatar->m_SkeletonNameIDCount; ++i)
        if (avatar->m_SkeletonNameIDArray[i] == nameID)
            return std::int32_t(i);
    return -1;
}

// Two siblings with the same name have the same hash; the first in pre-order wins, and the other
// cannot be reached by path. The scan is linear and runs once per binding, so the cost grows with
// bindings times Transforms.
std::int32_t FindTransformBindingIndexByBindingHash(const BoundTransforms& transforms, std::uint32_t hash)
{
    for (size_t i = 0; i < transforms.size(); ++i)
        if (transforms[i].pathHash == hash)
            return std::int32_t(i);
    return -1;
}

// The argument must be a real node: -1 would match the first entry that has no node and return an
// unrelated Transform.
std::int32_t FindTransformBindingIndexBySkeletonIndex(const BoundTransforms& transforms, std::int32_t skeletonIndex)
{
    for (size_t i = 0; i < transforms.size(); ++i)
        if (transforms[i].skeletonIndex == skeletonIndex)
            return std::int32_t(i);
    return -1;
}

// An index of -1 means that no curve of that kind drives the root. One driven part is enough for
// the answer to be true.
bool HasGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& bindings)
{
    return bindings.rootPositionIndex != -1 || bindings.rootRotationIndex != -1 || bindings.rootScaleIndex != -1;
}

// --- avatar bindings --------------------------------------------------------------------

AvatarBindingConstant* CreateAvatarBindingConstant(Transform& root, const AvatarConstant* avatar, Allocator& alloc)
{
    AvatarBindingConstant* bindings = alloc.Construct<AvatarBindingConstant>();
    if (bindings == nullptr)
        return nullptr;
    // One slot per skeleton node, so that a pose can be written by plain index. Slots of nodes
    // that are not human, or that have no Transform, stay null.
    const std::uint32_t nodes = SkeletonNodeCount(avatar);
    bindings->skeletonBindingsCount = nodes;
    bindings->skeletonBindings = ZeroedArray<Transform*>(alloc, nodes);
    if (nodes != 0 && bindings->skeletonBindings == nullptr)
    {
        DestroyAvatarBindingConstant(bindings, alloc);
        return nullptr;
    }
    BoundTransforms map(kMemTempAlloc);
    GenerateTransformBindingMapRecursive(root, kinemar::crc32::kPreset, map, avatar, true);

    // Human nodes: every mapped human bone, and the hips with all their ancestors.
    std::vector<bool> human(nodes, false);
    const kinemar::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    const std::uint32_t humanCount = avatar != nullptr && !avatar->m_HumanSkeletonIndexArray.IsNull()
                                         ? avatar->m_HumanSkeletonIndexCount
                                         : 0;
    for (std::uint32_t i = 0; i < humanCount; ++i)
    {
        // Entries map a human bone to a skeleton node. Values outside the skeleton, negative ones
        // included, mark nothing.
        const std::int32_t node = avatar->m_HumanSkeletonIndexArray[i];
        if (node >= 0 && std::uint32_t(node) < nodes)
            human[size_t(node)] = true;
    }
    if (humanCount > 0)
    {
        // Parents precede their children, so the walk up ends.
        for (std::int32_t node = avatar->m_HumanSkeletonIndexArray[0]; node >= 0 && std::uint32_t(node) < nodes;)
        {
            human[size_t(node)] = true;
            // The loop condition has shown that the skeleton has nodes, so the pointer is not null
            // here.
            const std::int32_t parent = skeleton->m_Node[node].m_ParentId;
            // From node 5 a parent 2 continues the walk, while a parent 5 or 7 ends it. The index
            // falls with every step, so even a cyclic hierarchy cannot loop.
            node = parent < node ? parent : -1;
        }
    }
    for (const BoundTransform& entry : map)
    {
        const std::int32_t node = entry.skeletonIndex;
        // If several Transforms resolve to one node, the first in pre-order keeps it.
        if (node < 0 || std::uint32_t(node) >= nodes || !human[size_t(node)] || bindings->skeletonBindings[node] != nullptr)
            continue;
        bindings->skeletonBindings[node] = entry.transform;
        // Scale is left out because SetHumanTransformPropertyValues writes position and rotation
        // alone. The mask is set when at least one human node is bound, and
        // SetTransformPropertyApplyMainThread reads it to see whether there is anything to report.
        bindings->transformChangedMask = kPositionChanged | kRotationChanged;
    }
    RegisterAvatarBindingObjects(bindings);
    return bindings;
}

// For a root whose skeleton has no Transforms of its own: collects the direct children that follow
// a skeleton node. Unlike skeletonBindings, the result is a compact list, and each entry carries
// its node index.
AvatarBindingConstant* CreateAvatarBindingConstantOpt(Transform& root, const AvatarConstant* avatar, Allocator& alloc)
{
    AvatarBindingConstant* bindings = alloc.Construct<AvatarBindingConstant>();
    if (bindings == nullptr)
        return nullptr;
    BoundTransforms map(kMemTempAlloc);
    GenerateTransformBindingMapRecursive(root, kinemar::crc32::kPreset, map, avatar, false);

    std::vector<ExposedTransform> exposed;
    for (const BoundTransform& entry : map)
    {
        // Drops the root itself and whatever lies deeper than its direct children.
        if (entry.transform->GetParent() != &root)
            continue;
        ExposedTransform transform;
        transform.transform = entry.transform;
        // Both start as the node found for the Transform itself. The pose is read through
        // poseIndex, which the skinned mesh case below may replace, while boneIndex keeps the
        // original.
        transform.boneIndex = transform.poseIndex = entry.skeletonIndex;
        // A skinned mesh follows its root bone's node.
        Tovix::GameObject* go = entry.transform->GetGameObjectPtr();
        SkinnedMeshRenderer* skin = go != nullptr ? go->QueryComponent<SkinnedMeshRenderer>() : nullptr;
        Mesh* mesh = skin != nullptr ? skin->GetMesh() : nullptr;
        if (mesh != nullptr && mesh->GetRootBoneNameHash() != 0)
        {
            const int node = FindNode(avatar, mesh->GetRootBoneNameHash());
            // When the root bone is not in this avatar's skeleton, the Transform's own node
            // remains in use.
            if (node != -1)
                transform.poseIndex = node;
        }
        // A child with no node from either source is not exposed. A skinned mesh without a node of
        // its own still gets in through its root bone: boneIndex -1 with root bone node 4 gives
        // poseIndex 4.
        if (transform.poseIndex != -1)
            exposed.push_back(transform);
    }
    // The number is known once the children have been filtered, so they are gathered in a
    // temporary vector and then copied into memory from the record's allocator.
    bindings->exposedTransformCount = std::uint32_t(exposed.size());
    bindings->exposedTransforms = ZeroedArray<ExposedTransform>(alloc, bindings->exposedTransformCount);
    if (!exposed.empty() && bindings->exposedTransforms == nullptr)
    {
        DestroyAvatarBindingConstant(bindings, alloc);
        return nullptr;
    }
    for (size_t i = 0; i < exposed.size(); ++i)
        bindings->exposedTransforms[i] = exposed[i];
    RegisterAvatarBindingObjects(bindings);
    return bindings;
}

// The allocator has to be the one the record was created with. A null record is accepted.
void DestroyAvatarBindingConstant(AvatarBindingConstant* bindings, Allocator& alloc)
{
    if (bindings == nullptr)
        return;
    // Events carry the record's address, so they are removed before its memory goes; a Transform
    // destroyed later would otherwise call back into freed memory.
    UnregisterAvatarBindingObjects(bindings);
    alloc.Deallocate(bindings->skeletonBindings);
    alloc.Deallocate(bindings->exposedTransforms);
    alloc.Deallocate(bindings);
}

void RegisterAvatarBindingObjects(AvatarBindingConstant* bindings)
{
    if (bindings == nullptr)
        return;
    // Empty slots are passed on as they are, because Watch ignores null.
    for (std::uint32_t i = 0; i < bindings->skeletonBindingsCount; ++i)
        Watch(bindings->skeletonBindings[i], &AvatarBindingCallback, bindings);
    for (std::uint32_t i = 0; i < bindings->exposedTransformCount; ++i)
        Watch(bindings->exposedTransforms[i].transform, &AvatarBindingCallback, bindings);
}

void UnregisterAvatarBindingObjects(AvatarBindingConstant* bindings)
{
    if (bindings == nullptr)
        return;
    for (std::uint32_t i = 0; i < bindings->skeletonBindingsCount; ++i)
        Unwatch(bindings->skeletonBindings[i], &AvatarBindingCallback, bindings);
    for (std::uint32_t i = 0; i < bindings->exposedTransformCount; ++i)
        Unwatch(bindings->exposedTransforms[i].transform, &AvatarBindingCallback, bindings);
}

// Clears the pointer alone. Counts and positions stay, so the other entries keep their node
// indices, and the writers skip a null Transform.
void InvalidateAvatarBindingObject(AvatarBindingConstant* bindings, const Object* object)
{
    if (bindings == nullptr || object == nullptr)
        return;
    for (std::uint32_t i = 0; i < bindings->skeletonBindingsCount; ++i)
        if (bindings->skeletonBindings[i] == object)
            bindings->skeletonBindings[i] = nullptr;
    for (std::uint32_t i = 0; i < bindings->exposedTransformCount; ++i)
        if (bindings->exposedTransforms[i].transform == object)
            bindings->exposedTransforms[i].transform = nullptr;
}

// --- generic bindings ----------------------------------------------------------------------

std::uint32_t CalculateTransformBindingSizeBasedOnConstantOptimization(const AnimationSetBindings& set,
                                                                        const BoundTransforms& map,
                                                                        const std::int32_t* bindingToMap,
                                                                        const AvatarConstant* avatar,
                                                                        bool hasTransformHierarchy)
{
    // Bindings that are not constant are kept in any case; the loop looks at the constant ones
    // behind them for the last that differs from the current value. With 10 non-constant bindings
    // and constants 10 to 14 of which just 12 differs, the result is 13: 10 and 11 are equal but
    // stay, because the bound part has to be a prefix.
    std::uint32_t count = set.transformBindingsNonConstantSize;
    std::uint32_t offset = 0;
    for (std::uint32_t i = set.transformBindingsNonConstantSize; i < set.transformBindingsSize; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        const TransformKind kind = KindOf(binding.attribute);
        const std::uint32_t curves = std::uint32_t(GetCurveCountForBindingType(binding.attribute));
        // The constants lie packed one binding after another, so the offset moves on even when the
        // binding is skipped below. Bindings with 3, 4 and 3 curves start at 0, 3 and 7.
        const std::uint32_t first = offset;
        offset += curves;
        // Ends the scan before a read past the stored constants; the count found so far stands.
        if (offset > set.constantCurveValueSize)
            break;
        float current[4];
        if (hasTransformHierarchy)
        {
            const std::int32_t entry = bindingToMap != nullptr ? bindingToMap[i] : -1;
            // A binding without a Transform has nothing to compare or to write, so it does not
            // lengthen the bound part.
            if (entry < 0 || size_t(entry) >= map.size())
                continue;
            const Transform& transform = *map[size_t(entry)].transform;
            const Vector3f& p = transform.GetLocalPosition();
            const Quaternionf& q = transform.GetLocalRotation();
            const Vector3f& s = transform.GetLocalScale();
            // The fourth number of position and scale is padding that gives the three kinds one
            // shape.
            const float values[kKindCount][4] = {{p.x, p.y, p.z, 0}, {q.x, q.y, q.z, q.w}, {s.x, s.y, s.z, 0}};
            std::copy(values[kind], values[kind] + 4, current);
        }
        else
        {
            // Without Transforms the avatar's stored pose stands in for the current values, since
            // the defaults come from that pose too.
            const math::xform* x = AvatarPoseNode(avatar, FindNode(avatar, binding.path));
            if (x == nullptr)
                continue;
            const float4& v = kind == kKindScale ? x->s : kind == kKindRotation ? x->q : x->t;
            const float values[4] = {v.x, v.y, v.z, v.w};
            std::copy(values, values + 4, current);
        }
        // The comparison is a negated less-than, so a NaN on either side counts as a difference
        // and the binding stays written. One differing component is enough.
        for (std::uint32_t c = 0; c < curves; ++c)
            if (!(std::fabs(current[c] - set.constantCurveValues[first + c]) < kConstantTolerance))
            {
                count = i + 1;
                break;
            }
    }
    return count;
}

// For a root whose skeleton exists as Transforms. A transform binding whose path is not found
// stays in the array with a null target, which keeps the value indices of the others right.
// Returns null when memory runs out.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindings(const AnimationSetBindings& set, Transform& root,
                                                              const AvatarConstant* avatar,
                                                              const kinemar::animation::ControllerConstant* controller,
                                                              bool allowConstantClipSamplingOptimization,
                                                              Allocator& alloc)
{
    BoundTransforms map(kMemTempAlloc);
    GenerateTransformBindingMapRecursive(root, kinemar::crc32::kPreset, map, avatar, true);
    std::vector<std::int32_t> bindingToMap(set.transformBindingsSize, -1);
    // Looked up once here, then used for the constant check, the curves and the skeleton map. An
    // entry of -1 means that no Transform has that path.
    for (std::uint32_t i = 0; i < set.transformBindingsSize; ++i)
        bindingToMap[i] = FindTransformBindingIndexByBindingHash(map, set.transformBindings[i].path);

    const std::uint32_t bound =
        allowConstantClipSamplingOptimization
            ? CalculateTransformBindingSizeBasedOnConstantOptimization(set, map, bindingToMap.data(), avatar, true)
            : set.transformBindingsSize;
    AnimatorGenericBindingConstant* bindings = NewGenericBindings(set, bound, alloc);
    if (bindings == nullptr)
        return nullptr;
    // The flag holds when the constant bindings were dropped to the last one. With 10 non-constant
    // bindings, bound 10 keeps it, while bound 13 clears it because three constant curves still
    // have to be written.
    bindings->allowConstantClipSamplingOptimization =
        allowConstantClipSamplingOptimization && bound == set.transformBindingsNonConstantSize;

    KindCounters counters;
    for (std::uint32_t i = 0; i < bound; ++i)
    {
        const std::uint32_t attribute = set.transformBindings[i].attribute;
        const std::int32_t index = counters.Take(attribute);
        BoundCurve& curve = bindings->transformBindings[i];
        // Set even when no Transform was found, because later loops derive the kind from
        // targetType, and from the kind the value index.
        curve.targetType = std::int32_t(attribute);
        if (bindingToMap[i] < 0)
            continue;
        Transform* transform = map[size_t(bindingToMap[i])].transform;
        curve.targetObject = transform;
        bindings->hasRectTransform = bindings->hasRectTransform || transform->IsDerivedFrom(kRectTransformClassID);
        // Position and rotation are flagged together whichever kind is bound; the scale flag needs
        // a bound scale curve.
        bindings->transformChangedMask |= kPositionChanged | kRotationChanged;
        if (KindOf(attribute) == kKindScale)
            bindings->transformChangedMask |= kScaleChanged;
        // Curves on the root are also remembered by value index, so that
        // SetGenericRootTransformPropertyValues can write them apart. They stay in the curve array
        // as well, and SetGenericTransformPropertyValues can leave them out when the root is
        // passed as skip.
        if (transform == &root)
        {
            std::int32_t& rootIndex = KindOf(attribute) == kKindScale      ? bindings->rootScaleIndex
                                      : KindOf(attribute) == kKindRotation ? bindings->rootRotationIndex
                                                                           : bindings->rootPositionIndex;
            rootIndex = index;
        }
    }
    // The curves keep Transform pointers, not map positions, so the map can be dropped when this
    // function returns.
    BindProperties(set, *bindings, [&map](std::uint32_t path) -> Transform* {
        const std::int32_t entry = FindTransformBindingIndexByBindingHash(map, path);
        return entry >= 0 ? map[size_t(entry)].transform : nullptr;
    });
    // The node of a binding is taken from its Transform: a path that the avatar knows but the
    // hierarchy lacks gets no slot in the skeleton map.
    const bool finished = FinishGenericBindings(
        set, *bindings, bound, avatar, controller, true,
        [&](std::uint32_t i) { return bindingToMap[i] >= 0 ? map[size_t(bindingToMap[i])].skeletonIndex : -1; },
        alloc);
    if (!finished)
    {
        DestroyAnimatorGenericBindings(bindings, alloc);
        return nullptr;
    }
    return bindings;
}

// The counterpart of CreateAnimatorGenericBindings for a root without skeleton Transforms. Float
// and reference curves still bind to real objects, but transform values stay inside the evaluated
// pose.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindingsOpt(const AnimationSetBindings& set, Transform& root,
                                                                 const AvatarConstant* avatar,
                                                                 const kinemar::animation::ControllerConstant* controller,
                                                                 bool allowConstantClipSamplingOptimization,
                                                                 Allocator& alloc)
{
    BoundTransforms map(kMemTempAlloc);
    GenerateTransformBindingMapRecursive(root, kinemar::crc32::kPreset, map, avatar, false);
    // Although no transform curves are stored, the count is still needed: it sets the length of
    // the value layout and decides the flag below. No map positions are passed, since the
    // comparison runs against the avatar's pose.
    const std::uint32_t bound =
        allowConstantClipSamplingOptimization
            ? CalculateTransformBindingSizeBasedOnConstantOptimization(set, map, nullptr, avatar, false)
            : set.transformBindingsSize;
    // The skeleton lives in the evaluation only: no transform curves.
    AnimatorGenericBindingConstant* bindings = NewGenericBindings(set, 0, alloc);
    if (bindings == nullptr)
        return nullptr;
    bindings->allowConstantClipSamplingOptimization =
        allowConstantClipSamplingOptimization && bound == set.transformBindingsNonConstantSize;

    // A property binds on the exposed Transform of the skeleton node its path names.
    BindProperties(set, *bindings, [&map, avatar](std::uint32_t path) -> Transform* {
        const int node = FindNode(avatar, path);
        // Goes through the node because the path describes the full skeleton, not the place where
        // the Transform hangs now. A path that gives node 7 binds to the first map entry whose
        // skeletonIndex is 7.
        const std::int32_t entry = node >= 0 ? FindTransformBindingIndexBySkeletonIndex(map, node) : -1;
        return entry >= 0 ? map[size_t(entry)].transform : nullptr;
    });
    // Nodes come straight from the binding paths here, so a transform binding reaches the skeleton
    // map without any Transform.
    const bool finished = FinishGenericBindings(
        set, *bindings, bound, avatar, controller, false,
        [&](std::uint32_t i) { return FindNode(avatar, set.transformBindings[i].path); }, alloc);
    if (!finished)
    {
        DestroyAnimatorGenericBindings(bindings, alloc);
        return nullptr;
    }
    return bindings;
}

void DestroyAnimatorGenericBindings(AnimatorGenericBindingConstant* bindings, Allocator& alloc)
{
    if (bindings == nullptr)
        return;
    // Reads the targets from the curve arrays, so it comes before they are freed.
    UnregisterGenericBindingObjects(bindings);
    // The pointer is null when creation stopped before this part was made, and the callee returns
    // at once for null.
    DestroyControllerBindingConstant(bindings->controllerBindingConstant, alloc);
    alloc.Deallocate(bindings->transformBindings);
    alloc.Deallocate(bindings->genericBindings);
    alloc.Deallocate(bindings->genericPPtrBindings);
    alloc.Deallocate(bindings);
}

void RegisterGenericBindingObjects(AnimatorGenericBindingConstant* bindings)
{
    if (bindings != nullptr)
        ForEachCurve(*bindings, [bindings](BoundCurve& curve) { Watch(curve.targetObject, &GenericBindingCallback, bindings); });
}

void UnregisterGenericBindingObjects(AnimatorGenericBindingConstant* bindings)
{
    if (bindings != nullptr)
        ForEachCurve(*bindings,
                     [bindings](BoundCurve& curve) { Unwatch(curve.targetObject, &GenericBindingCallback, bindings); });
}

// One object can be the target of many curves, so the walk does not stop at the first match.
void InvalidateGenericBindingObject(AnimatorGenericBindingConstant* bindings, const Object* object)
{
    if (bindings == nullptr || object == nullptr)
        return;
    ForEachCurve(*bindings, [object](BoundCurve& curve) {
        if (curve.targetObject == object)
            curve = BoundCurve();
    });
}

// --- controller binding constant -------------------------------------------------------------

ControllerBindingConstant* CreateControllerBindingConstant(const kinemar::animation::ControllerConstant* controller,
                                                           const kinemar::animation::AnimationSet* animationSet,
                                                           const kinemar::ValueArrayConstant* valuesConstant,
                                                           std::uint32_t valueCount, const AvatarConstant* avatar,
                                                           Allocator& alloc)
{
    ControllerBindingConstant* binding = alloc.Construct<ControllerBindingConstant>();
    if (binding == nullptr)
        return nullptr;
    // These three are borrowed: DestroyControllerBindingConstant does not free them, so they have
    // to outlive the record.
    binding->m_Avatar = avatar;
    binding->m_Controller = controller;
    binding->m_AnimationSet = animationSet;

    const std::uint32_t nodes = SkeletonNodeCount(avatar);
    binding->m_SkeletonTQSMap = ZeroedArray<SkeletonTQSMap>(alloc, nodes);
    if (valuesConstant != nullptr)
    {
        // A shortened copy, because the layout in the animation set belongs to the set and must
        // keep its full length. The default values are created from the copy and so match its
        // size.
        binding->m_DynamicValuesConstant = kinemar::CreateValueArrayConstantCopy(valuesConstant, valueCount, alloc);
        binding->m_DynamicValuesDefault = binding->m_DynamicValuesConstant != nullptr
                                              ? kinemar::CreateValueArray(binding->m_DynamicValuesConstant, alloc)
                                              : nullptr;
    }

    const std::uint32_t layers = controller != nullptr ? controller->m_LayerCount : 0;
    binding->m_RootMotionLayerMask = ZeroedArray<bool>(alloc, layers, 1);
    const kinemar::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    const std::int32_t rootMotionBone = avatar != nullptr ? avatar->m_RootMotionBoneIndex : -1;
    // Without a root motion bone inside the skeleton the ID is 0, and the mask search below then
    // looks for an entry with that hash.
    const std::uint32_t rootMotionID = rootMotionBone >= 0 && std::uint32_t(rootMotionBone) < nodes
                                           ? skeleton->m_ID[rootMotionBone]
                                           : 0;
    for (std::uint32_t l = 0; l < layers && binding->m_RootMotionLayerMask != nullptr; ++l)
    {
        // A layer without a mask, or with a mask that does not list the ID, keeps the false that
        // ZeroedArray gave it.
        const kinemar::animation::LayerConstant* layer = controller->m_LayerArray[l].Get();
        const kinemar::skeleton::SkeletonMask* mask = layer != nullptr ? layer->m_SkeletonMask.Get() : nullptr;
        for (std::uint32_t e = 0; mask != nullptr && e < mask->m_Count; ++e)
            if (mask->m_Data[e].m_PathHash == rootMotionID)
            {
                // Any positive weight counts: 0.25 gives true, 0 gives false. The first matching
                // entry decides.
                binding->m_RootMotionLayerMask[l] = mask->m_Data[e].m_Weight > 0.0f;
                break;
            }
    }

    // A null array is a failure just when elements were asked for, so an avatar without nodes or a
    // controller without layers passes. The default values stand for the layout too, since they
    // are created only when the copy of the layout succeeded.
    const bool failed = (nodes != 0 && binding->m_SkeletonTQSMap == nullptr) ||
                        (valuesConstant != nullptr && binding->m_DynamicValuesDefault == nullptr) ||
                        (layers != 0 && binding->m_RootMotionLayerMask == nullptr);
    if (failed)
    {
        DestroyControllerBindingConstant(binding, alloc);
        return nullptr;
    }
    return binding;
}

void DestroyControllerBindingConstant(ControllerBindingConstant* binding, Allocator& alloc)
{
    if (binding == nullptr)
        return;
    kinemar::DestroyValueArray(binding->m_DynamicValuesDefault, alloc);
    kinemar::DestroyValueArrayConstant(binding->m_DynamicValuesConstant, alloc);
    alloc.Deallocate(binding->m_SkeletonTQSMap);
    alloc.Deallocate(binding->m_RootMotionLayerMask);
    alloc.Deallocate(binding);
}

// Fills the starting values in three steps: the pose, from Transforms or from the avatar; then the
// bound properties; then the controller's parameters. The parameter copy comes last, so it decides
// the slots it shares with the earlier steps.
void InitializeDefaultValues(const AnimatorGenericBindingConstant& bindings, const AvatarConstant* avatar,
                             bool hasTransformHierarchy, ControllerBindingConstant& controllerBinding)
{
    kinemar::ValueArray* defaults = controllerBinding.m_DynamicValuesDefault;
    if (defaults == nullptr)
        return;
    if (hasTransformHierarchy)
    {
        KindCounters counters;
        for (std::uint32_t i = 0; i < bindings.transformBindingsCount; ++i)
        {
            const BoundCurve& curve = bindings.transformBindings[i];
            // Taken before the null check, so that an unbound curve still uses up its index.
            const std::uint32_t index = std::uint32_t(counters.Take(std::uint32_t(curve.targetType)));
            const Transform* transform = static_cast<const Transform*>(curve.targetObject);
            if (transform == nullptr)
                continue;
            const Vector3f& p = transform->GetLocalPosition();
            const Quaternionf& q = transform->GetLocalRotation();
            const Vector3f& s = transform->GetLocalScale();
            switch (KindOf(std::uint32_t(curve.targetType)))
            {
            case kKindPosition:
                // The layout can hold fewer values than there are bindings, as when
                // FinishGenericBindings cut it to 0, so each kind checks its own count.
                if (index < defaults->m_PositionCount)
                    defaults->m_PositionValues[index] = float4(p.x, p.y, p.z, 0.0f);
                break;
            case kKindRotation:
                if (index < defaults->m_QuaternionCount)
                    defaults->m_QuaternionValues[index] = float4(q.x, q.y, q.z, q.w);
                break;
            default:
                if (index < defaults->m_ScaleCount)
                    defaults->m_ScaleValues[index] = float4(s.x, s.y, s.z, 0.0f);
                break;
            }
        }
    }
    else if (AvatarSkeleton(avatar) != nullptr && !avatar->m_AvatarSkeletonPose.IsNull() &&
             controllerBinding.m_SkeletonTQSMap != nullptr)
    {
        // The map tells which value slot takes the translation, rotation and scale of each node,
        // so it must be filled by now.
        kinemar::animation::ValueFromSkeletonPose(AvatarSkeleton(avatar), avatar->m_AvatarSkeletonPose.Get(),
                                                  controllerBinding.m_SkeletonTQSMap, defaults);
    }

    // A curve that is not bound has no object to read from and keeps the value the array was
    // created with.
    for (std::uint32_t i = 0; i < bindings.genericBindingsCount && i < defaults->m_FloatCount; ++i)
        if (bindings.genericBindings[i].targetType != kBindTypeUnbound)
            defaults->m_FloatValues[i] = GetBoundCurveFloatValue(bindings.genericBindings[i]);
    // Reference curves use the int part of the value array, as the writer for them does.
    for (std::uint32_t i = 0; i < bindings.genericPPtrBindingsCount && i < defaults->m_IntCount; ++i)
        if (bindings.genericPPtrBindings[i].targetType != kBindTypeUnbound)
            defaults->m_IntValues[i] = GetBoundCurveIntValue(bindings.genericPPtrBindings[i]);

    // A parameter driven by a curve starts from the parameter's default.
    const kinemar::animation::ControllerConstant* controller = controllerBinding.m_Controller;
    const kinemar::animation::AnimationSet* set = controllerBinding.m_AnimationSet;
    // The index array belongs to the set and the values to the controller, so they are combined
    // just when both have the same number of parameters.
    if (controller != nullptr && set != nullptr && set->m_ParameterCurveIndexArray != nullptr &&
        !controller->m_Values.IsNull() && !controller->m_DefaultValues.IsNull() &&
        set->m_ParameterCount == controller->m_Values->m_Count)
        kinemar::ValueArrayReverseCopy(controller->m_Values.Get(), controller->m_DefaultValues.Get(),
                                       controllerBinding.m_DynamicValuesConstant, defaults,
                                       set->m_ParameterCurveIndexArray);
}

// --- writing ----------------------------------------------------------------------------------

void SetGenericTransformPropertyValues(const AnimatorGenericBindingConstant& bindings,
                                       const kinemar::ValueArray& values, Transform* skip)
{
    // The counters run through the bindings in the order used when they were made. A skipped or
    // missing Transform still takes its index, so leaving out the root does not shift the values
    // of the others.
    KindCounters counters;
    for (std::uint32_t i = 0; i < bindings.transformBindingsCount; ++i)
    {
        const BoundCurve& curve = bindings.transformBindings[i];
        const std::int32_t index = counters.Take(std::uint32_t(curve.targetType));
        Transform* transform = static_cast<Transform*>(curve.targetObject);
        if (transform == nullptr || transform == skip)
            continue;
        WriteTransform(*transform, KindOf(std::uint32_t(curve.targetType)), values, index);
    }
}

// Slots and pose share the numbering of the skeleton's nodes, and the shorter of the two ends the
// loop. The pose must be relative to each parent, since its values go into local position and
// rotation.
void SetHumanTransformPropertyValues(const AvatarBindingConstant& bindings,
                                     const kinemar::skeleton::SkeletonPose& localPose)
{
    // The skeleton root, node 0, is the Animator's own and is moved by root motion.
    for (std::uint32_t i = 1; i < bindings.skeletonBindingsCount && i < localPose.m_Count; ++i)
    {
        Transform* transform = bindings.skeletonBindings[i];
        if (transform == nullptr)
            continue;
        const math::xform& x = localPose.m_X[i];
        transform->SetLocalPositionOnCompareWithoutNotification(ToVector(x.t));
        transform->SetLocalRotationOnCompareWithoutNotification(NormalizedRotation(x.q));
    }
}

// Has to follow the silent writers, because until this call nobody has been told of their changes.
// The masks say what the bindings can write, not whether a value really changed; with both zero or
// both records null nothing is sent.
void SetTransformPropertyApplyMainThread(Transform& root, const AnimatorGenericBindingConstant* genericBindings,
                                         const AvatarBindingConstant* avatarBindings)
{
    const bool avatarWrites = avatarBindings != nullptr && avatarBindings->transformChangedMask != 0;
    const bool genericWrites = genericBindings != nullptr && genericBindings->transformChangedMask != 0;
    if (avatarWrites || genericWrites)
        root.SendTransformChangedToModifiedTransforms();
}

namespace
{
// The awake of a run of changes, unless its object was destroyed since (a
// script may, outside the Animator's own passes).
void AwakeIfStillThere(Object* object, int instanceID)
{
    // The pointer may be stale, so it is compared and not followed until the instance ID leads
    // back to the same address. A new object at the old address would not be found under the old
    // ID.
    if (object != nullptr && Object::IDToPointer(instanceID) == object)
        BoundCurveValueAwakeGeneric(*object);
}

// Writes the curves in order; every run of changes on one object ends in one
// awake. The curves are read again after every write: a destroyed target's
// curves are unbound at its destruction.
template<class Write>
void WritePropertiesWithAwakes(const BoundCurve* curves, std::uint32_t count, StillBoundCall* stillBound,
                               void* context, Write write)
{
    // Changes on A, A, B wake A once, when B's change is reached, and B after the loop. Changes on
    // A, B, A make three runs and wake A twice, so curves on one object should lie next to each
    // other.
    Object* lastChanged = nullptr;
    int lastChangedID = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const BoundCurve& curve = curves[i];
        if (curve.targetType == kBindTypeUnbound)
            continue;
        // Read before the write: a script started by the write may destroy the owner, and with it
        // the memory this reference points into.
        const bool runsScripts = curve.targetType == kBindTypeGameObjectActive || curve.customBinding != nullptr;
        const bool changed = write(curve, i);
        if (runsScripts && stillBound != nullptr && !stillBound(context))
            break; // the curves may be gone with their owner
        // A write that changed nothing neither starts nor ends a run: A changed, B unchanged, A
        // changed is still one run on A.
        if (!changed)
            continue;
        if (lastChanged != nullptr && lastChanged != curve.targetObject)
            AwakeIfStillThere(lastChanged, lastChangedID);
        lastChanged = curve.targetObject;
        lastChangedID = lastChanged->GetInstanceID();
    }
    // Closes the last run. It is also reached after the early break, where the ID check covers an
    // object destroyed in the meantime.
    AwakeIfStillThere(lastChanged, lastChangedID);
}
} // namespace

void SetGenericFloatPropertyValues(const AnimatorGenericBindingConstant& bindings, const kinemar::ValueArray& values,
                                   StillBoundCall* stillBound, void* context)
{
    // Curve i takes float value i, and the smaller count keeps both arrays in range. The
    // stillBound call is optional; without it the loop does not ask whether the owner is still
    // there.
    const std::uint32_t count = std::min(bindings.genericBindingsCount, values.m_FloatCount);
    WritePropertiesWithAwakes(bindings.genericBindings, count, stillBound, context,
                              [&values](const BoundCurve& curve, std::uint32_t i) {
                                  return SetBoundCurveFloatValue(curve, values.m_FloatValues[i]);
                              });
}

void SetGenericPPtrPropertyValues(const AnimatorGenericBindingConstant& bindings, const kinemar::ValueArray& values,
                                  StillBoundCall* stillBound, void* context)
{
    // The same pairing as for floats, with reference curves reading from the int values.
    const std::uint32_t count = std::min(bindings.genericPPtrBindingsCount, values.m_IntCount);
    WritePropertiesWithAwakes(bindings.genericPPtrBindings, count, stillBound, context,
                              [&values](const BoundCurve& curve, std::uint32_t i) {
                                  return SetBoundCurveIntValue(curve, values.m_IntValues[i]);
                              });
}

// Writes the root's own curves through the indices noted at binding time. Parts without a curve
// keep their current value.
void SetGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& bindings,
                                           const kinemar::ValueArray& values, Transform& root)
{
    if (bindings.rootPositionIndex != -1)
        WriteTransform(root, kKindPosition, values, bindings.rootPositionIndex);
    if (bindings.rootRotationIndex != -1)
        WriteTransform(root, kKindRotation, values, bindings.rootRotationIndex);
    if (bindings.rootScaleIndex != -1)
        WriteTransform(root, kKindScale, values, bindings.rootScaleIndex);
    // Sends the notification itself, so this path needs no later call to
    // SetTransformPropertyApplyMainThread.
    root.SendTransformChangedToModifiedTransforms();
}

// Expects the global pose: an exposed Transform hangs directly below the root and not below its
// bone's parent, so a pose relative to that parent would put it in the wrong place.
void SetFlattenedSkeletonTransformsMainThread(const AvatarBindingConstant& bindings,
                                              const kinemar::skeleton::SkeletonPose& globalPose)
{
    for (std::uint32_t i = 0; i < bindings.exposedTransformCount; ++i)
    {
        const ExposedTransform& exposed = bindings.exposedTransforms[i];
        // Besides Transforms destroyed since binding, this skips indices the pose does not cover,
        // because the index was chosen from the avatar and not from this pose.
        if (exposed.transform == nullptr || exposed.poseIndex < 0 || std::uint32_t(exposed.poseIndex) >= globalPose.m_Count)
            continue;
        const math::xform& x = globalPose.m_X[exposed.poseIndex];
        exposed.transform->SetPositionAndRotationSafe(ToVector(x.t), NormalizedRotation(x.q));
    }
}
} // namespace Animation
} // namespace TovixEngine
