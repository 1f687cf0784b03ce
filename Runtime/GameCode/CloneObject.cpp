/*
 * Clones an object, or a game object with its components and children, in three stages. Collection
 * produces empty copies and records source and copy IDs in a table, which is then sorted. Filling
 * streams each surviving source through a memory writer into its copy and redirects references by
 * way of the table. Finally the copies are named, optionally placed, and awoken from one queue.
 * Scripts can run during filling, placing and awaking, so objects are carried across those points
 * as instance IDs and looked up again.
 */
#include "Runtime/GameCode/CloneObject.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/BlockMemoryCacheWriter.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Constant-initialised: installed from another file's static initialiser.
PrepareScriptCloneCall* gPrepareScriptClone = nullptr;
}

using Tovix::Component;
using Tovix::GameObject;

static const ProfilerInformation gInstantiateProfile("Instantiate", kProfilerScripts);
// Pairs compare by source ID first, the order the binary search in FindCopy relies on. An Add
// after this needs another Sort before the next lookup.
void TempRemapTable::Sort()
{
    std::sort(m_Entries.begin(), m_Entries.end());
}

int TempRemapTable::FindCopy(int sourceID) const
{
    // INT32_MIN sorts before other copy IDs, so the search lands on the first entry of the source
    // even if its copy's ID is negative. With entries (10,-4) and (12,-6), source 12 finds -6,
    // while source 11 also lands on (12,-6), fails the comparison and gives 0.
    const auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), Entry(sourceID, INT32_MIN));
    return it != m_Entries.end() && it->first == sourceID ? it->second : 0;
}

namespace
{
// References into the island go to the copies; the rest stay.
class RemapFunctorTempRemapTable : public ReferenceRemapFunction
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& remap) : m_Remap(remap) {}
    int GenerateInstanceID(int instanceID, int) override
    {
        const int copy = m_Remap.FindCopy(instanceID);
        // Zero means the target has no copy, so the reference keeps its ID. A null reference has
        // ID 0 and stays null the same way.
        return copy != 0 ? copy : instanceID;
    }

private:
    const TempRemapTable& m_Remap;
};

void AppendCloneSuffix(Object& copy)
{
    // The suffix is added to whatever name the copy received, so cloning "Rock(Clone)" gives
    // "Rock(Clone)(Clone)".
    const std::string name = std::string(copy.GetName()) + "(Clone)";
    copy.SetName(name.c_str());
}
} // namespace

GameObject* GetGameObjectPtr(Object& object)
{
    if (object.IsDerivedFrom(ClassID(GameObject)))
        return static_cast<GameObject*>(&object);
    if (object.IsDerivedFrom(ClassID(Component)))
        return static_cast<Component&>(object).GetGameObjectPtr();
    return nullptr;
}

Object* ProduceClone(Object& object)
{
    Object* copy = Object::Produce(object.GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
    if (copy == nullptr)
    {
        // A failure costs this object alone. It gets no table entry, so references to it from
        // other copies go on pointing at the source.
        ErrorString(("Instantiate: the class " + object.GetClassName() + " cannot be produced; its object is left out of the copy.").c_str());
        return nullptr;
    }
    // The copy's instance is built for the source's script before its data is copied in.
    if (copy->GetClassID() == ClassID(DazuRavodorud) && gPrepareScriptClone != nullptr)
        gPrepareScriptClone(*copy, object);
    return copy;
}

void SetPrepareScriptCloneCall(PrepareScriptCloneCall* call)
{
    gPrepareScriptClone = call;
}

void CollectAndProduceSingleObject(Object& object, TempRemapTable& remap)
{
    if (Object* copy = ProduceClone(object))
        remap.Add(object.GetInstanceID(), copy->GetInstanceID());
}

namespace
{
// The copy of one game object with its components, entered into the table;
// false when the game object itself cannot be produced. `transformCopy` is
// the copy of `transform` (null when it has none).
bool ProduceGameObjectCopy(GameObject& go, Transform* transform, TempRemapTable& remap, Transform*& transformCopy)
{
    // Cleared first, so the caller sees null on the early return and when the transform cannot be
    // produced.
    transformCopy = nullptr;
    GameObject* goCopy = static_cast<GameObject*>(ProduceClone(go));
    if (goCopy == nullptr)
        return false;
    remap.Add(go.GetInstanceID(), goCopy->GetInstanceID());
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Component* component = go.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        Component* componentCopy = static_cast<Component*>(ProduceClone(*component));
        if (componentCopy == nullptr)
            continue;
        // Components are attached in source order, which keeps their relative order in the copy.
        GameObject::AddComponentInternal(*goCopy, *componentCopy);
        remap.Add(component->GetInstanceID(), componentCopy->GetInstanceID());
        if (component == transform)
            transformCopy = static_cast<Transform*>(componentCopy);
    }
    // Room for the children up front; the caller appends them one at a time.
    if (transform != nullptr && transformCopy != nullptr)
        transformCopy->GetChildrenInternalMutable().reserve(size_t(transform->GetChildrenCount()));
    return true;
}
} // namespace

// Each stack entry remembers which child comes next. For a root A with children B and C, where B
// has a child D, the copies are made in the order A, B, D, C: B is pushed above A, D above B, and
// A resumes with C once both are popped. Without a transform the stack stays empty and the game
// object is copied alone.
Transform* CollectAndProduceGameObjectHierarchy(GameObject& go, Transform* transform, TempRemapTable& remap)
{
    // Pre-order, with an explicit stack of the transforms whose children are
    // being copied, so that a deep chain costs no native stack. Nothing here
    // runs a script.
    Transform* rootCopy = nullptr;
    if (!ProduceGameObjectCopy(go, transform, remap, rootCopy))
        return nullptr;
    struct Open
    {
        Transform* source;
        Transform* copy;
        int nextChild;
    };
    std::vector<Open> open;
    if (transform != nullptr && rootCopy != nullptr)
        open.push_back({transform, rootCopy, 0});
    while (!open.empty())
    {
        Open& top = open.back();
        if (top.nextChild >= top.source->GetChildrenCount())
        {
            open.pop_back();
            continue;
        }
        // The index advances before the child is examined, so a child that is skipped below is not
        // tried again.
        Transform& child = top.source->GetChild(top.nextChild++);
        GameObject* childGO = child.GetGameObjectPtr();
        Transform* childCopy = nullptr;
        // A child that fails here is not pushed, so its own children are not visited either.
        if (childGO == nullptr || !ProduceGameObjectCopy(*childGO, &child, remap, childCopy) || childCopy == nullptr)
            continue;
        // Both directions of the link are set by hand, because the stored data read in later
        // leaves hierarchy links out.
        childCopy->SetFatherInternal(top.copy);
        top.copy->GetChildrenInternalMutable().push_back(ImmediatePtr<Transform>(childCopy));
        open.push_back({&child, childCopy, 0}); // may move `top`
    }
    return rootCopy;
}

void CollectAndProduceClonedIsland(Object& object, TempRemapTable& remap)
{
    // Cloning a component copies its whole game object and the children below it, not the
    // component alone.
    if (GameObject* go = GetGameObjectPtr(object))
        CollectAndProduceGameObjectHierarchy(*go, go->QueryComponentTransform(), remap);
    else
        CollectAndProduceSingleObject(object, remap);
    // Sorted once everything is in, before the first FindCopy.
    remap.Sort();
}

Object* CloneObjectImpl(Object* object, TempRemapTable& remap)
{
    if (object == nullptr)
        return nullptr;
    // The serialization hooks of scripts run inside the transfers below
    // (OnBeforeSerialize in the write, OnAfterDeserialize in the read and the
    // remap) and may destroy any object of the island at once: the walk holds
    // instance IDs only and looks each object up again after every transfer.
    const int originalID = object->GetInstanceID();
    // The copies of the whole island exist before any data is moved, so a reference to an object
    // handled later in the loop already has a copy to point to.
    CollectAndProduceClonedIsland(*object, remap);

    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(remap);
    RemapPPtrTransfer remapReferences(kCopySerialized, true);
    remapReferences.SetGenerateIDFunctor(&functor);

    // The walk goes by ascending source ID, not by hierarchy.
    for (const TempRemapTable::Entry& entry : remap)
    {
        Object* source = PPtrToObject(entry.first);
        // Hooks run for an earlier entry may have destroyed either side of this one.
        if (source == nullptr || Object::IDToPointer(entry.second) == nullptr)
            continue;

        // Read before the write, because the source's own hook may destroy it and the error
        // message still needs its class.
        const int sourceClassID = source->GetClassID();
        StreamedBinaryWrite<false> writer;
        CachedWriter& writeCache = writer.Init(kCopySerialized, BuildTargetSelection());
        writeCache.InitWrite(blocks);
        source->VirtualRedirectTransfer(writer);
        if (!writeCache.CompleteWriting())
        {
            ErrorString(("Instantiate: the data of " + Object::ClassIDToString(sourceClassID) + " could not be copied.").c_str());
            // The read and the remap are skipped, so the copy keeps the state it was produced
            // with; its table entry remains.
            continue;
        }

        Object* copy = Object::IDToPointer(entry.second);
        if (copy == nullptr)
            continue;
        // GetBlocks points into the writer's own array, so reading has to finish before the next
        // entry writes over the same blocks.
        MemoryCacherReadBlocks reader(blocks.GetBlocks(), blocks.GetFileLength(), BlockMemoryCacheWriter::kBlockSize);
        StreamedBinaryRead<false> readTransfer;
        CachedReader& readCache = readTransfer.Init(kCopySerialized);
        readCache.InitRead(reader, 0, blocks.GetFileLength());
        copy->VirtualRedirectTransfer(readTransfer);
        readCache.End();

        copy = Object::IDToPointer(entry.second);
        if (copy == nullptr)
            continue;
        // The copy now holds the source's references. If source 10 refers to 12 and 99 and the
        // table has (10,-4) and (12,-6), copy -4 ends up referring to -6 and 99.
        copy->VirtualRedirectTransfer(remapReferences);
    }
    // This is the counterpart of the object passed in: for a component, its copied component
    // rather than the game object. The lookup by ID also covers a copy that a hook destroyed.
    return Object::IDToPointer(remap.FindCopy(originalID));
}

void AwakeAndActivateClonedObjects(const TempRemapTable& remap)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(unsigned(remap.size()));
    for (const TempRemapTable::Entry& entry : remap)
    {
        Object* copy = Object::IDToPointer(entry.second);
        if (copy == nullptr)
            continue;
        copy->SetHideFlags(0);
        // The queue is filled completely before the first copy is awoken below.
        queue.Add(*copy);
    }
    queue.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// The copy once awake, by its ID: an Awake may destroy it (null then).
static Object* AwakeClonesAndFindCopy(const TempRemapTable& remap, Object* copy)
{
    // The ID is taken while the pointer is still valid. With a null copy the table is awoken all
    // the same, since other members of the island may exist.
    const int copyID = copy != nullptr ? copy->GetInstanceID() : 0;
    AwakeAndActivateClonedObjects(remap);
    return copyID != 0 ? Object::IDToPointer(copyID) : nullptr;
}

Object* CloneObject(Object& object)
{
    ProfilerScope sample(gInstantiateProfile);
    TempRemapTable remap;
    Object* copy = CloneObjectImpl(&object, remap);
    if (copy != nullptr)
        AppendCloneSuffix(*copy);
    return AwakeClonesAndFindCopy(remap, copy);
}

Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& remap)
{
    ProfilerScope sample(gInstantiateProfile);
    Object* copy = CloneObjectImpl(&object, remap);
    if (copy == nullptr)
        return nullptr;
    Transform* transform = nullptr;
    if (GameObject* go = GetGameObjectPtr(*copy))
        transform = go->QueryComponentTransform();
    // Named while the pointer is known to be good; in the branch below, scripts may run and copy
    // is not dereferenced after that.
    AppendCloneSuffix(*copy);
    if (transform != nullptr)
    {
        // Layout components of a UI transform need their data awake before
        // the position goes through them; that sends their dimension message
        // to scripts, which may destroy the copy.
        const int copyID = copy->GetInstanceID();
        const int transformID = transform->GetInstanceID();
        if (transform->GetClassID() == ClassID(RectTransform))
            transform->AwakeFromLoad(kDefaultAwakeFromLoad);
        transform = dynamic_cast<Transform*>(Object::IDToPointer(transformID));
        // The transform can be gone while the copy itself survives, for instance when it is
        // another component, so the result is looked up separately.
        if (transform == nullptr)
            return Object::IDToPointer(copyID);
        transform->SetPosition(position);
        transform->SetRotationSafe(rotation);
        // Looked up once more, since placing the transform may also have reached scripts.
        return Object::IDToPointer(copyID);
    }
    return copy;
}

Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable remap;
    Object* copy = InstantiateObject(object, position, rotation, remap);
    // Awaking comes after placing, so awake code sees the final position and rotation.
    return AwakeClonesAndFindCopy(remap, copy);
}
