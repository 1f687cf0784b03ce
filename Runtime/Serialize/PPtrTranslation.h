#pragma once
// Translation between instance IDs and the file-local identifiers that
// references are stored as under kReadWriteFromSerializedFile. The persistent
// manager owns the translation; it installs it here so that the visitors do
// not depend on the object layer. Without a translation installed, references
// translate to and from 0.

struct LocalSerializedObjectIdentifier
{
    int localSerializedFileIndex = 0; // 0 the file itself, k its k-th external reference
    int localIdentifierInFile = 0;
};

typedef void LocalIdentifierToInstanceIDFunction(const LocalSerializedObjectIdentifier& identifier, int& instanceID);
typedef void InstanceIDToLocalIdentifierFunction(int instanceID, LocalSerializedObjectIdentifier& identifier);

// Called at start-up on the main thread, before any object is read.
void SetPPtrTranslation(LocalIdentifierToInstanceIDFunction* toInstanceID, InstanceIDToLocalIdentifierFunction* toLocalIdentifier);

void TranslateLocalIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& instanceID);
void TranslateInstanceIDToLocalIdentifier(int instanceID, LocalSerializedObjectIdentifier& identifier);
