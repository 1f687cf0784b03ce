/*
 * Saves, copies and scans whole objects by running them through their transfer methods. A copy
 * goes through a temporary byte vector instead of straight from object to object. Reference
 * collection hands the traversal a source that turns each ID into an object.
 */
#include "Runtime/Serialize/ObjectUtility/ObjectTransferUtility.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"

// GenerateTypeTree is defined once, with the serialized file (Serialize).

void WriteObjectToVector(Object& object, std::vector<std::uint8_t>* data, int flags)
{
    WriteToVector(object, *data, flags);
}

void ReadObjectFromVector(Object* object, const std::vector<std::uint8_t>& data, int flags)
{
    ReadFromVector(*object, data, flags);
}

void CopySerialized(Object& source, Object& destination)
{
    static const char kMismatch[] = "Source and Destination Types do not match";
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString(kMismatch);
        return;
    }
    // Equal class IDs do not prove equal layouts for these objects. The trees are compared before
    // anything is written, so a refused destination is unchanged.
    if (source.GetNeedsPerObjectTypeTree())
    {
        TypeTree sourceTree;
        TypeTree destinationTree;
        GenerateTypeTree(source, sourceTree, kCopySerialized);
        GenerateTypeTree(destination, destinationTree, kCopySerialized);
        if (!IsStreamedBinaryCompatbile(sourceTree, destinationTree))
        {
            ErrorString(kMismatch);
            return;
        }
    }
    std::vector<std::uint8_t> buffer;
    // The bytes carry no field names, so the read must use the same flags as the write to meet the
    // fields in the same order.
    WriteToVector(source, buffer, kCopySerialized);
    ReadFromVector(destination, buffer, kCopySerialized);
    destination.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

namespace
{
class LoadedObjectSource : public PPtrCollectionSource
{
public:
    bool TransferReferences(int instanceID, RemapPPtrTransfer& transfer) override
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(instanceID);
        // False means the ID has neither a loaded object nor one that could be read.
        if (object == nullptr)
            return false;
        object->VirtualRedirectTransfer(transfer);
        return true;
    }
};
} // namespace

void CollectPPtrs(Object& object, std::set<int>* collected)
{
    LoadedObjectSource source;
    CollectPPtrs(object.GetInstanceID(), *collected, source);
}
