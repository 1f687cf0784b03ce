// libFuzzer entry: the streamed readers (in the input's byte order) and the
// tolerant reader over a stored type tree taken from the input. The input
// layout is that of MakeMutationSeed; the corpus can start from its seeds.

#include "Runtime/Serialize/Tests/MutationFixture.h"
#include "Runtime/Serialize/TransferFunctions/StdConverters.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace
{
bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool initialized = [] {
        SetLogEntryHandler(&SilenceConsole);
        InitializeStdConverters();
        return true;
    }();
    (void)initialized;
    ReadMutatedInput(data, size);
    return 0;
}
