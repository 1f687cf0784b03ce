#include "Runtime/Mono/ThrowingLines.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-debug.h>

#include <cstdint>

// The runtime's line table entry; its header only names the type. The layout
// has been the same in every release.
struct _MonoDebugLineNumberEntry
{
    uint32_t il_offset;
    uint32_t native_offset;
};

int32_t StackTraceUtility_CUSTOM_Internal_LineAtNativeOffset(void* handle, int32_t nativeOffset)
{
    MonoMethod* method = static_cast<MonoMethod*>(handle);
    if (method == nullptr || nativeOffset < 0)
        return -1;
    MonoDebugMethodJitInfo* jit = mono_debug_find_method(method, mono_domain_get());
    if (jit == nullptr)
        return -1;
    // The entry nearest below the offset in the code, wherever it is in the table.
    int64_t ilOffset = -1;
    uint32_t nearest = 0;
    for (uint32_t i = 0; i < jit->num_line_numbers; ++i)
    {
        const MonoDebugLineNumberEntry& entry = jit->line_numbers[i];
        if (entry.native_offset <= uint32_t(nativeOffset) && (ilOffset < 0 || entry.native_offset >= nearest))
        {
            ilOffset = entry.il_offset;
            nearest = entry.native_offset;
        }
    }
    mono_debug_free_method_jit_info(jit);
    MonoDebugMethodInfo* info = ilOffset >= 0 ? mono_debug_lookup_method(method) : nullptr;
    MonoDebugSourceLocation* location = info != nullptr ? mono_debug_method_lookup_location(info, int(ilOffset)) : nullptr;
    if (location == nullptr)
        return -1;
    const int32_t row = int32_t(location->row);
    mono_debug_free_source_location(location);
    return row > 0 ? row : -1;
}
