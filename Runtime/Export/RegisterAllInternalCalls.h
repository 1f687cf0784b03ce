#pragma once
// Start-up registration of every internal call: the core binding files in
// their fixed order (CoreBindingFiles.def), then the modules' bindings. Once
// per process, as the last step of the managed runtime's start-up.

void RegisterAllInternalCalls();

struct CoreBindingFile
{
    const char* name;
    void (*registerCalls)();
};
// The core files in registration order, closed by a null name.
extern const CoreBindingFile sMonoBindingsRegistration[];

#define TOVIX_BINDING_FILE(file) void Export##file();
#include "Runtime/Export/CoreBindingFiles.def"
#undef TOVIX_BINDING_FILE

