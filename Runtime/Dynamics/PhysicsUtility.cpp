#include "Runtime/Dynamics/PhysicsUtility.h"

#include "External/PhysicsKit/NxShape.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Dynamics/Collider.h"

bool ShapeCountsForMass(const NxShape& shape)
{
    const Collider* collider = static_cast<const Collider*>(shape.userData);
    return collider == nullptr || collider->GetClassID() != ClassID(RaycastCollider);
}

int ReportGroupForMessages(int supportedMessages)
{
    if (supportedMessages & 1)
        return 2;
    if (supportedMessages & 2)
        return 1;
    return 0;
}
