// RegisterClass_<name>() of every class whose row in the class ID table is
// still a placeholder (state P). A built class defines its own hook.

#include "Runtime/Modules/ClassPlaceholder.h"

void RegisterPlaceholderClass(const ClassIDTableRow& row, Object::FactoryFunction* factory, int size)
{
    if (Object::ClassIDToRTTI(row.baseClassID) == nullptr)
        CallRegisterClassCallback(row.baseClassID);
    Object::RegisterClass(row.classID, row.baseClassID, row.name, size, factory, row.isAbstract);
}

#define TOVIX_PLACEHOLDER_B(id, name)
#define TOVIX_PLACEHOLDER_P(id, name) \
    void RegisterClass_##name() { RegisterInitializeClassCallback(id, &ClassPlaceholder<id>::RegisterClass, nullptr, nullptr, nullptr); }
#define TOVIX_CLASS(id, name, baseName, baseID, isAbstract, module, callbacks, state) TOVIX_PLACEHOLDER_##state(id, name)
#include "Runtime/BaseClasses/ClassIDTable.def"
#undef TOVIX_CLASS
