#include "Runtime/BaseClasses/CreateObjectFromCode.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/LogAssert.h"

Object* CreateObjectFromCode(int classID, AwakeFromLoadMode mode, MemLabelId label)
{
    Object* object = Object::Produce(classID, 0, label, kCreateObjectDefault);
    if (object == nullptr)
    {
        ErrorString("CreateObjectFromCode: the class cannot be made from code");
        return nullptr;
    }
    const bool pushed = push_allocation_root(object, false);
    object->Reset();
    object->AwakeFromLoad(mode);
    if (pushed)
        pop_allocation_root();
    return object;
}
