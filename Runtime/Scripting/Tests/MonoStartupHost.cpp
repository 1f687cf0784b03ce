// A process that starts and stops the managed runtime the way the player
// does, for the start-up variants (each needs a fresh process). Arguments:
// [--debugging <local id>] [--load <assembly>]; prints what it did.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include "Runtime/Mono/MonoManager.h"

namespace
{
uint32_t gLocalGuid = 0;

bool AllowDebugging(const std::string&, bool, uint32_t& localGuid)
{
    localGuid = gLocalGuid;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    const char* load = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (std::strcmp(argv[i], "--debugging") == 0)
        {
            gLocalGuid = uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
            SetPlayerConnectionInitialize(AllowDebugging);
        }
        if (std::strcmp(argv[i], "--load") == 0)
            load = argv[i + 1];
    }
    const std::vector<std::string> paths{TOVIX_TEST_ENGINE_MANAGED_DIR};
    if (!InitializeMonoFromMain(paths, "", argc, const_cast<const char**>(argv), false))
    {
        printf("start failed\n");
        return 2;
    }
    if (load != nullptr)
        printf("loaded %s: %s\n", load, mono_domain_assembly_open(mono_domain_get(), load) != nullptr ? "yes" : "no");
    printf("started\n");
    fflush(stdout);
    CleanupMono();
    printf("stopped\n");
    return 0;
}
