/*
 * Forwards both directions of reference translation to two installed function pointers, which
 * start out null.
 */
#include "Runtime/Serialize/PPtrTranslation.h"

namespace
{
LocalIdentifierToInstanceIDFunction* gToInstanceID = nullptr;
InstanceIDToLocalIdentifierFunction* gToLocalIdentifier = nullptr;
} // namespace

void SetPPtrTranslation(LocalIdentifierToInstanceIDFunction* toInstanceID, InstanceIDToLocalIdentifierFunction* toLocalIdentifier)
{
    gToInstanceID = toInstanceID;
    gToLocalIdentifier = toLocalIdentifier;
}

void TranslateLocalIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& instanceID)
{
    // Set before the call, so a translator that leaves its output alone still yields 0.
    instanceID = 0;
    if (gToInstanceID != nullptr)
        gToInstanceID(identifier, instanceID);
}

void TranslateInstanceIDToLocalIdentifier(int instanceID, LocalSerializedObjectIdentifier& identifier)
{
    // Cleared first for the same reason; both fields then default to 0.
    identifier = LocalSerializedObjectIdentifier();
    if (gToLocalIdentifier != nullptr)
        gToLocalIdentifier(instanceID, identifier);
}
