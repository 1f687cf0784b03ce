/*
 * Runs an object's own transfer with a remap function that swaps one instance ID for another and
 * counts the swaps.
 */
#include "Tools/DataFolderWriter/ReferenceRetarget.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

namespace
{
class Retarget : public ReferenceRemapFunction
{
public:
    Retarget(int from, int to) : m_From(from), m_To(to) {}
    int GenerateInstanceID(int instanceID, int) override
    {
        // Other IDs go back unchanged, so their links stay as they are; null counts as an ID like
        // the rest.
        if (instanceID != m_From)
            return instanceID;
        ++count;
        return m_To;
    }
    int count = 0;

private:
    int m_From, m_To;
};
} // namespace

int RetargetReferences(Object& object, int fromInstanceID, int toInstanceID)
{
    Retarget retarget(fromInstanceID, toInstanceID);
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&retarget);
    object.VirtualRedirectTransfer(transfer);
    return retarget.count;
}
