/*
 * Walks the table of core binding files in order, calling each one's registration function up to
 * the null name, then registers the modules' bindings.
 */
#include "Runtime/Export/RegisterAllInternalCalls.h"

#include "Runtime/Modules/ModuleRegistration.h"

const CoreBindingFile sMonoBindingsRegistration[] = {
#define TOVIX_BINDING_FILE(file) {#file, &Export##file},
#include "Runtime/Export/CoreBindingFiles.def"
#undef TOVIX_BINDING_FILE
    {nullptr, nullptr}};

void RegisterAllInternalCalls()
{
    for (const CoreBindingFile* file = sMonoBindingsRegistration; file->name != nullptr; ++file)
        file->registerCalls();
    RegisterAllAvailableModuleICalls();
}
