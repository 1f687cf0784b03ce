#include "Runtime/Mono/MonoRuntime.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/environment.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include <mono/metadata/threads.h>
#include <mono/utils/mono-dl-fallback.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Misc/MiscCore/DataFolder.h"
#include "Runtime/Misc/Strings/UTF16String.h"
#include "Runtime/Mono/ManagedLivenessCalls.h"
#include "Runtime/Mono/MonoPathContainer.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontServices.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerStatsProviders.h"
#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Runtime/Scripting/ScriptingGCUnsafeRegion.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Runtime/Scripting/ScriptingLiveness.h"
#include "Runtime/Scripting/ScriptingProfilerSamples.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingProfiler_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

// Exported by the runtime library, not declared by its headers.
extern "C" char* mono_pmip(void* address);
extern "C" void mono_set_defaults(int verboseLevel, uint32_t optimizations);
extern "C" uint32_t mono_parse_default_optimizations(const char* text);

namespace
{
void* s_MonoDomainContainer = nullptr;
bool s_Initialized = false;
// The debugger agent's listening thread can stay blocked in accept() while the
// runtime's clean-up waits for it, so a run with the agent never returns from
// that clean-up: the process is about to end, so it is skipped then.
bool s_DebuggerAgentStarted = false;
std::string* gNativeLibsDir = nullptr;
void (*gUnloadDomainCallback)() = nullptr;
PlayerConnectionInitializeFunc gPlayerConnectionInitialize = nullptr;
InternalCallRegistration* gInternalCallRegistration = nullptr;

const int kDebuggerBasePort = 56000;

void HandleSignal(int, siginfo_t*, void* context)
{
    printf_console("Receiving unhandled NULL exception\n");
    PrintStackTraceOSX(context);
    abort();
}

void GCEvent(MonoProfiler*, int event, int generation)
{
    // The frame profiler counts a collection from its start to its end.
    if (event == MONO_GC_EVENT_START)
        TovixProfilerPerThread::SampleGCMonoCallback(nullptr, 1, generation);
    else if (event == MONO_GC_EVENT_END)
        TovixProfilerPerThread::SampleGCMonoCallback(nullptr, 4, generation);
}

void GCAllocation(MonoProfiler*, MonoObject* object, MonoClass*)
{
    TovixProfilerPerThread* recorder = TovixProfilerPerThread::GetCurrent();
    if (recorder != nullptr && recorder->IsRecording())
        recorder->SampleGCAllocation(mono_object_get_size(object));
}

// Script method samples go to the main thread's recorder, which keeps the
// records for the process's life.
bool MainThreadRecording()
{
    TovixProfilerPerThread* recorder = TovixProfilerPerThread::GetCurrent();
    return recorder != nullptr && recorder->IsRecording();
}

const void* ScriptSampleRecord(const char* name)
{
    TovixProfilerPerThread* recorder = TovixProfilerPerThread::GetCurrent();
    return recorder != nullptr ? recorder->CreateProfilerInformationForMethod(name) : nullptr;
}

bool DeepScriptProfiling()
{
    TovixProfiler* profiler = TovixProfiler::GetPtr();
    return profiler != nullptr && (profiler->GetMode() & kProfilerDeepScripts) != 0;
}

// Font.textureRebuilt: the font's texture moved its glyphs, so scripts that
// keep glyph positions (text on meshes of their own) build them again. An
// exception of a handler is logged by the invocation.
void InvokeFontTextureRebuilt(Font& font)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoObject* instance = font.GetCachedScriptingObject();
    if (manager == nullptr || instance == nullptr || manager->GetCommonClasses().fontInvokeTextureRebuilt.IsNull())
        return;
    ScriptingInvocation invocation(manager->GetCommonClasses().fontInvokeTextureRebuilt);
    invocation.arguments.AddObject(instance);
    invocation.Invoke();
}

// The engine object behind a managed one: the wrapper's cached object, else
// its instance ID looked up (and loaded when it is not in memory).
const Object* EngineObjectOf(MonoObject* target)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoClass* engineObject = manager != nullptr ? manager->GetCommonClasses().engineObject : nullptr;
    if (target == nullptr || engineObject == nullptr || mono_object_isinst(target, engineObject) == nullptr)
        return nullptr;
    if (void* cached = Scripting::GetCachedPtrFromScriptingWrapper(target))
        return static_cast<const Object*>(cached);
    const int instanceID = Scripting::GetInstanceIDFromScriptingWrapper(target);
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return ReadObjectFromPersistentManager(instanceID);
}

const void* BeginScriptSample(const void* record, MonoObject* target)
{
    TovixProfilerPerThread* recorder = TovixProfilerPerThread::GetCurrent();
    if (recorder == nullptr || !recorder->IsRecording())
        return nullptr;
    if (DeepScriptProfiling())
        return recorder->GetActiveSample(0);
    const Object* object = EngineObjectOf(target);
    // Nothing allocated while the sample opens is charged to the current root.
    const bool pushed = push_allocation_root(nullptr, false);
    const ProfilerSample* sample = recorder->BeginSample(static_cast<const ProfilerInformation*>(record), object);
    if (pushed)
        pop_allocation_root();
    return sample;
}

// Closes what the script began and did not end, then the call's own sample.
void EndScriptSample(const void* sample)
{
    TovixProfilerPerThread* recorder = TovixProfilerPerThread::GetCurrent();
    if (recorder == nullptr || !recorder->IsRecording())
        return;
    const int open = int(recorder->GetOpenSampleCount());
    int depth = 0;
    while (depth < open && recorder->GetActiveSample(depth) != sample)
        ++depth;
    if (depth >= open)
        return;
    for (int i = 0; i < depth; ++i)
        recorder->EndSample(GetProfilerTicks());
    if (!DeepScriptProfiling())
        recorder->EndSample(GetProfilerTicks());
}

// The unused-asset collection reaches the managed walk through the object
// model's untyped calls.
void* BeginLivenessWalk(MonoClass* filterClass, int maxCount, ManagedLivenessCalls::ReachedCallback* callback, void* userData)
{
    return scripting_liveness_calculation_begin(filterClass, maxCount, callback, userData);
}
void LivenessWalkFromRoot(MonoObject* root, void* state)
{
    scripting_liveness_calculation_from_root(root, static_cast<ScriptingLivenessState*>(state));
}
void LivenessWalkFromStatics(void* state)
{
    scripting_liveness_calculation_from_statics(static_cast<ScriptingLivenessState*>(state));
}
void EndLivenessWalk(void* state)
{
    scripting_liveness_calculation_end(static_cast<ScriptingLivenessState*>(state));
}

void InstallLivenessWalk()
{
    ManagedLivenessCalls calls;
    calls.begin = &BeginLivenessWalk;
    calls.fromRoot = &LivenessWalkFromRoot;
    calls.fromStatics = &LivenessWalkFromStatics;
    calls.end = &EndLivenessWalk;
    SetManagedLivenessCalls(&calls);
}

} // namespace

void SetupProfilerEvents()
{
    TovixProfiler* profiler = TovixProfiler::GetPtr();
    const bool deep = profiler != nullptr && (profiler->GetRequestedMode() & kProfilerDeepScripts) != 0;
    scripting_profiler_set_events(kScriptingProfileGC | kScriptingProfileAllocations |
                                  (deep ? kScriptingProfileEnterLeave : 0));
}

namespace
{
void InitializeMemoryProfiler()
{
    const ScriptingSampleHooks samples{MainThreadRecording, ScriptSampleRecord, BeginScriptSample, EndScriptSample};
    SetScriptingSampleHooks(&samples);
    scripting_profiler_install(nullptr, nullptr);
    scripting_profiler_install_gc(GCEvent, nullptr);
    scripting_profiler_install_allocation(GCAllocation);
    scripting_profiler_set_events(kScriptingProfileGC | kScriptingProfileAllocations);
    scripting_liveness_install_static_root_tracking();
}

bool SameFileSystemEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsPlatformFolder(const std::string& folder)
{
    struct stat target;
    if (stat(folder.c_str(), &target) != 0)
        return false;
    for (const std::string& path : MonoPathContainer::GetMonoPaths())
    {
        struct stat candidate;
        if (stat(path.c_str(), &candidate) == 0 && SameFileSystemEntry(target, candidate))
            return true;
    }
    return false;
}

// An empty mask; SA_SIGINFO handlers, or the default action when null.
bool InstallSignalAction(int signal, void (*handler)(int, siginfo_t*, void*))
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    if (handler != nullptr)
    {
        action.sa_sigaction = handler;
        action.sa_flags = SA_SIGINFO;
    }
    else
    {
        action.sa_handler = SIG_DFL;
        action.sa_flags = SA_RESETHAND;
    }
    sigemptyset(&action.sa_mask);
    return sigaction(signal, &action, nullptr) == 0;
}
} // namespace

void SetInternalCallRegistration(InternalCallRegistration* registration)
{
    gInternalCallRegistration = registration;
}

void SetPlayerConnectionInitialize(PlayerConnectionInitializeFunc initialize)
{
    gPlayerConnectionInitialize = initialize;
}

std::string DecideMonoOptions(const std::string& monoArguments, bool debuggingAllowed, uint32_t localGuid)
{
    if (!monoArguments.empty())
        return monoArguments;
    if (!debuggingAllowed)
        return std::string();
    // The runtime exits on the agent's "defer=y"; listen without it, and never
    // beyond this machine.
    char options[256];
    snprintf(options, sizeof(options),
             "--debugger-agent=transport=dt_socket,server=y,suspend=n,embedding=1,address=127.0.0.1:%u",
             unsigned(kDebuggerBasePort + localGuid % 1000));
    return options;
}

std::string JoinMonoAssembliesPath(const std::vector<std::string>& paths)
{
    std::string joined;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (i != 0)
            joined += ':';
        joined += paths[i];
    }
    ConvertSeparatorsToPlatform(joined);
    return joined;
}

namespace
{
// The maker of script strings for engine text kept as UTF-16 (zero-terminated).
ScriptingStringPtr MakeScriptingStringFromUTF16(const uint16_t* units)
{
    int length = 0;
    while (units[length] != 0)
        ++length;
    return scripting_string_new(units, length);
}
} // namespace

bool InitializeMonoFromMain(const std::vector<std::string>& monoPaths, const std::string& monoConfigPath, int argc,
                            const char** argv, bool playerConnectionDebug)
{
    s_MonoDomainContainer = TOVIX_MALLOC(kMemMono, 4);
    assign_allocation_root(s_MonoDomainContainer, kMemMono, "MonoDomain", "");
    const bool pushed = push_allocation_root(s_MonoDomainContainer, false);

    MonoPathContainer::StaticInitialize();
    for (size_t i = 0; i < monoPaths.size(); ++i)
        printf_console("Mono path[%d] = '%s'\n", int(i), monoPaths[i].c_str());
    printf_console("Mono config path = '%s'\n", monoConfigPath.c_str());

    // A collection stops the other threads with a signal. The runtime's
    // default, which first waits for each thread to reach a safe point, can
    // wait for ever on a thread that runs engine code inside an internal
    // call (a script thread collecting while the main thread runs
    // coroutines deadlocked so). A value the user set is kept.
    setenv("MONO_THREADS_SUSPEND", "preemptive", 0);

    // The runtime's corlib and machine configuration are Debian's: the script
    // folders only extend the assembly search.
    mono_set_dirs(TOVIX_MONO_ASSEMBLY_DIR, TOVIX_MONO_CONFIG_DIR);
    mono_set_assemblies_path(JoinMonoAssembliesPath(monoPaths).c_str());
    MonoPathContainer::SetMonoPaths(monoPaths);
    mono_config_parse(nullptr);
    SetupSignalHandlers();
    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));

    const std::string monoArguments = GetStringFromEnv("MONO_ARGUMENTS");
    bool debuggingAllowed = false;
    uint32_t localGuid = 0;
    if (monoArguments.empty() && gPlayerConnectionInitialize != nullptr)
        debuggingAllowed = gPlayerConnectionInitialize(SelectDataFolder(), playerConnectionDebug, localGuid);
    const std::string options = DecideMonoOptions(monoArguments, debuggingAllowed, localGuid);
    if (!options.empty())
    {
        printf_console("Using monoOptions %s\n", options.c_str());
        char* option = const_cast<char*>(options.c_str());
        mono_jit_parse_options(1, &option);
        s_DebuggerAgentStarted = options.find("--debugger-agent") != std::string::npos;
    }
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);

    static char emptyArgument[] = "";
    static char* emptyArguments[] = {emptyArgument};
    InitializeMemoryProfiler();

    MonoDomain* domain = mono_jit_init_version("Tovix Root Domain", "v4.0.30319");
    if (domain != nullptr)
    {
        // The runtime returns with this thread in a GC-safe region, and setting
        // the main thread registers a GC root under the runtime's lock without
        // leaving it: a collection holding that lock would abort the process.
        ScriptingGCUnsafeRegion managedMode;
        // The command line the scripts see; the runtime takes it once it runs.
        mono_runtime_set_main_args(argv != nullptr ? argc : 1, argv != nullptr ? const_cast<char**>(argv) : emptyArguments);
        mono_thread_set_main(mono_thread_current());
        SetSecurityMode();
        RegisterMonoFallbackLoader();
        InstallLivenessWalk();
        s_Initialized = true;
        GetProfilerStatsProviders().managedHeapUsed = &GetManagedHeapUsedSize;
        GetProfilerStatsProviders().managedHeapSize = &GetManagedHeapSize;
        SetScriptingStringFromUTF16(&MakeScriptingStringFromUTF16);
        GetFontServices().invokeTextureRebuilt = &InvokeFontTextureRebuilt;
        // Last: no script runs before every internal call is known.
        if (gInternalCallRegistration != nullptr)
            gInternalCallRegistration();
    }
    if (pushed)
        pop_allocation_root();
    return domain != nullptr;
}

void CleanupMono()
{
    if (!s_Initialized)
        return;
    RegisterLogPreprocessor(nullptr);
    SetScriptingStringFromUTF16(nullptr);
    GetFontServices().invokeTextureRebuilt = nullptr;
    GetProfilerStatsProviders().managedHeapUsed = nullptr;
    GetProfilerStatsProviders().managedHeapSize = nullptr;
    SetManagedLivenessCalls(nullptr);
    SetStackTraceMethods(StackTraceMethods());
    SetEngineImage(nullptr);
    // The runtime has no separate shutdown steps in its embedding API: its
    // clean-up stops the threads and the thread pool itself.
    if (!s_DebuggerAgentStarted)
        mono_jit_cleanup(mono_get_root_domain());
    // Finalisers that ran during the runtime's clean-up queued their coroutines.
    Coroutine::ReleaseQueuedCoroutines();
    ForgetCurrentThreadAttachment();
    s_Initialized = false;
    InstallSignalAction(SIGSEGV, nullptr);
    InstallSignalAction(SIGABRT, nullptr);
    MonoPathContainer::StaticDestroy();
    TOVIX_FREE(kMemMono, s_MonoDomainContainer);
    s_MonoDomainContainer = nullptr;
}

bool IsMonoInitialized()
{
    return s_Initialized;
}

uint64_t GetManagedHeapUsedSize()
{
    return s_Initialized ? uint64_t(scripting_gc_get_used_size()) : 0;
}

uint64_t GetManagedHeapSize()
{
    return s_Initialized ? uint64_t(scripting_gc_get_heap_size()) : 0;
}

int GetManagedExitCode()
{
    return mono_environment_exitcode_get();
}

const void* GetMonoDomainAllocationRoot()
{
    return s_MonoDomainContainer;
}

void SetupSignalHandler(int signal)
{
    if (!InstallSignalAction(signal, HandleSignal))
        printf_console("Error setting signal handler for signal %d\n", signal);
}

void SetupSignalHandlers()
{
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        SetupSignalHandler(signal);
    mono_set_signal_chaining(1);
}

std::string DescribeStackFrame(int index, void* address)
{
    std::string name;
    char* managed = s_Initialized ? mono_pmip(address) : nullptr;
    Dl_info info;
    if (managed != nullptr)
    {
        name = managed;
        mono_free(managed);
    }
    else if (dladdr(address, &info) != 0)
    {
        if (info.dli_sname != nullptr)
        {
            int status = 0;
            char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
            std::free(demangled);
        }
    }
    else
        name = "(Unknown)";
    char line[64];
    snprintf(line, sizeof(line), "#%-3d0x%016" PRIxPTR " in ", index, uintptr_t(address));
    return line + name;
}

void PrintStackTraceOSX(void*)
{
    // The faulting context's frames: glibc's backtrace of the handler's thread.
    void* frames[256];
    const int count = backtrace(frames, 256);
    printf_console("Obtained %zu stack frames.\n", size_t(count));
    for (int i = 0; i < count; ++i)
        printf_console("%s\n", DescribeStackFrame(i, frames[i]).c_str());
}

void SetSecurityMode()
{
    // The runtime's security layer is off: only the platform-code test stays.
    mono_security_set_core_clr_platform_callback(isPlatformCodeCallback);
}

bool IsPlatformPath(const std::string& path)
{
    return IsPlatformFolder(path);
}

int isPlatformCodeCallback(const char* assemblyPath)
{
    std::string path = assemblyPath != nullptr ? assemblyPath : "";
    for (char& c : path)
        if (c == '\\')
            c = '/';
    const bool platform = IsPlatformFolder(DeleteLastPathNameComponent(path));
    printf_console(platform ? "Platform assembly: %s (this message is harmless)\n"
                            : "Non platform assembly: %s (this message is harmless)\n",
                   assemblyPath != nullptr ? assemblyPath : "");
    return platform ? 1 : 0;
}

void SetNativeLibsDir(const std::string& folder)
{
    if (gNativeLibsDir == nullptr)
        gNativeLibsDir = new std::string();
    *gNativeLibsDir = folder;
}

void* mono_fallback_dlopen(const char* name, int, char** error, void*)
{
    if (name == nullptr || name[0] == '/')
        return nullptr;
    // Only a plain library name: never a path that leaves the library folder.
    if (!IsSafePluginName(name))
        return nullptr;
    const std::string folder = gNativeLibsDir != nullptr ? *gNativeLibsDir : GetApplicationNativeLibsPath();
    const std::string path = AppendPathName(folder, name);
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (handle == nullptr && error != nullptr)
        printf_console("Fallback handler could not load library %s\n", path.c_str());
    return handle;
}

void* mono_fallback_lookup_symbol(void* handle, const char* name, char** error, void*)
{
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr && error != nullptr)
        printf_console("Fallback handler could not load symbol %s\n", name);
    return symbol;
}

void* mono_fallback_close(void* handle, void*)
{
    dlclose(handle);
    return nullptr;
}

void RegisterMonoFallbackLoader()
{
    mono_dl_fallback_register(mono_fallback_dlopen, mono_fallback_lookup_symbol, mono_fallback_close, nullptr);
}

void ClearLogCallback()
{
    // Nothing to do: the developer console registers its own log handler when
    // it starts (InitializeDeveloperConsole).
}

void RegisterUnloadDomainCallback(void (*callback)())
{
    gUnloadDomainCallback = callback;
}

std::string MdbFile(const std::string& path)
{
    return AppendPathNameExtension(path, "mdb");
}

std::string PdbFile(const std::string& path)
{
    const size_t dll = path.find(".dll");
    return AppendPathNameExtension(dll == std::string::npos ? path : path.substr(0, dll), "pdb");
}

void ExtractMonoStacktrace(const std::string&, std::string& postprocessedTrace, std::string& rawTrace, int,
                           std::string& file, int* line, int mode, int)
{
    if (!Thread::CurrentThreadIsMainThread() || !IsCurrentThreadAttachedToScripting() ||
        mono_method_get_last_managed() == nullptr || (mode & kLogModeNoStacktrace) != 0)
        return;
    MonoMethod* extract = GetStackTraceMethods().extractStackTrace;
    if (extract == nullptr)
        return;
    MonoException* thrown = nullptr;
    MonoObject* result = Scripting::InvokeGuarded(extract, nullptr, nullptr, &thrown);
    if (thrown != nullptr)
    {
        printf_console("Failed to extract mono stacktrace from Log message\n");
        return;
    }
    rawTrace = MonoStringToCpp(reinterpret_cast<MonoString*>(result));
    if (rawTrace.empty())
        return;
    const std::string nativeFile = file;
    const int nativeLine = *line;
    ExceptionToLineAndPath(rawTrace, *line, file);
    if ((mode & kLogModeFromScript) == 0)
    {
        char location[1024];
        snprintf(location, sizeof(location), "\n[%s line %d]", nativeFile.c_str(), nativeLine);
        rawTrace += location;
    }
    PostprocessStacktrace(rawTrace.c_str(), postprocessedTrace);
}
