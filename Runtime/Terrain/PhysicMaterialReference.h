#pragma once
// A reference to a physic material, stored as "PPtr<PhysicMaterial>". The
// material class belongs to the physics module, which the terrain does not
// link: the terrain keeps the instance ID and asks the physics module's hook
// for the material index.

#include "Runtime/BaseClasses/PPtr.h"

struct PhysicMaterialReference
{
    SInt32 instanceID = 0;

    bool IsNull() const { return instanceID == 0; }
    bool operator==(const PhysicMaterialReference& other) const { return instanceID == other.instanceID; }

    static const char* GetTypeString() { return "PPtr<PhysicMaterial>"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferPPtrStoredForm(instanceID, transfer); }
};

// The material index of a physic material by instance ID; -1 when the
// reference does not resolve to one. Installed by the physics module.
typedef int PhysicMaterialIndexFunction(int instanceID);
void SetPhysicMaterialIndexHook(PhysicMaterialIndexFunction* hook);
// 0 for a null or unresolvable reference, or without physics.
int GetPhysicMaterialIndex(const PhysicMaterialReference& material);
