#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

void LogWriteToVectorFailed()
{
    ErrorString("Error while writing serialized data.");
}

void LogReadFromVectorFailed()
{
    ErrorString("Error while reading serialized data.");
}

PPtrCollectionSource::~PPtrCollectionSource() = default;

namespace
{
// Collects strong references into a work list instead of recursing.
class IDCollectorFunctor : public ReferenceRemapFunction
{
public:
    explicit IDCollectorFunctor(std::vector<int>& pending) : m_Pending(pending) {}
    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        if ((metaFlags & kStrongPPtrMask) == 0 || instanceID == 0)
            return instanceID;
        m_Pending.push_back(instanceID);
        return instanceID;
    }

private:
    std::vector<int>& m_Pending;
};
} // namespace

void CollectPPtrs(int instanceID, std::set<int>& collected, PPtrCollectionSource& source)
{
    std::vector<int> pending;
    IDCollectorFunctor functor(pending);
    functor.GenerateInstanceID(instanceID, kStrongPPtrMask);
    while (!pending.empty())
    {
        const int id = pending.back();
        pending.pop_back();
        if (collected.count(id) != 0)
            continue;
        RemapPPtrTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(&functor);
        // Inserted before its references are expanded: a self-reference then
        // finds it collected.
        collected.insert(id);
        if (!source.TransferReferences(id, transfer))
            collected.erase(id);
    }
}

const TypeTree* FindAttributeInTypeTreeNoArrays(const TypeTree& tree, const char* path)
{
    const TypeTree* node = &tree;
    const char* component = path;
    while (true)
    {
        const char* dot = std::strchr(component, '.');
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - component) : std::strlen(component);
        const TypeTree* found = nullptr;
        for (const TypeTree& child : node->m_Children)
        {
            if (child.m_Name.size() == length && std::memcmp(child.m_Name.data(), component, length) == 0)
            {
                found = &child;
                break;
            }
        }
        if (found == nullptr)
            return nullptr;
        node = found;
        if (dot == nullptr)
            return node;
        component = dot + 1;
    }
}
