// The core binding files whose bindings are not built yet register nothing;
// each binding's own work turns its row of CoreBindingFiles.def to B and
// defines the function beside its calls.
#include "Runtime/Export/RegisterAllInternalCalls.h"

#define TOVIX_BINDING_FILE(file, state) TOVIX_PENDING_BINDING_FILE_##state(file)
#define TOVIX_PENDING_BINDING_FILE_B(file)
#define TOVIX_PENDING_BINDING_FILE_P(file) \
    void Export##file() {}
#include "Runtime/Export/CoreBindingFiles.def"
#undef TOVIX_BINDING_FILE
