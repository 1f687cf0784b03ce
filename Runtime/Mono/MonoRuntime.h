#pragma once
// Start-up and shutdown of the managed runtime, once per process (it cannot
// be started again), and the small services the runtime calls back into.

#include <cstdint>
#include <string>
#include <vector>

// Starts the runtime with the script search folders and the configuration
// folder; false when the root domain could not be made. Main thread.
bool InitializeMonoFromMain(const std::vector<std::string>& monoPaths, const std::string& monoConfigPath, int argc,
                            const char** argv, bool playerConnectionDebug);
// The registration of every internal call of the scripting API, which the
// start-up runs last (no script runs before every internal call is known).
// The bindings sit above the script host: the player's start-up installs
// their registration (RegisterAllInternalCalls) before it starts the runtime;
// unset, the runtime starts without engine internal calls.
typedef void InternalCallRegistration();
void SetInternalCallRegistration(InternalCallRegistration* registration);
// After the engine's objects are gone. Main thread.
void CleanupMono();
// The managed runtime's profiler events: method enter and leave as well while
// deep-script profiling is asked for (384 or 4480). Set as the assemblies reload.
void SetupProfilerEvents();
bool IsMonoInitialized();
// The managed heap's bytes in use and its whole size; 0 without the runtime.
uint64_t GetManagedHeapUsedSize();
uint64_t GetManagedHeapSize();
// The process's exit status as the scripts set it (System.Environment.ExitCode),
// 0 unless they did; it outlives the runtime's clean-up.
int GetManagedExitCode();
// The block that memory allocated for the managed domain is attributed to.
const void* GetMonoDomainAllocationRoot();

// The development-tool connection's start, installed by the player's
// connection services: started with the data folder; answers whether it
// allows script debugging and its local ID. Null (the default): no
// connection, no debugging.
typedef bool (*PlayerConnectionInitializeFunc)(const std::string& dataFolder, bool debug, uint32_t& localGuid);
void SetPlayerConnectionInitialize(PlayerConnectionInitializeFunc initialize);

// The runtime's command-line options: MONO_ARGUMENTS verbatim when set, else
// the debugger agent (on 127.0.0.1 only) when debugging is allowed, else none.
std::string DecideMonoOptions(const std::string& monoArguments, bool debuggingAllowed, uint32_t localGuid);
std::string JoinMonoAssembliesPath(const std::vector<std::string>& paths);

void SetupSignalHandlers();
void SetupSignalHandler(int signal);
// Prints the calling thread's backtrace with symbol names.
void PrintStackTraceOSX(void* context);
// "#i address in name" for one frame; name from the runtime, else the image.
std::string DescribeStackFrame(int index, void* address);

void SetSecurityMode();
bool IsPlatformPath(const std::string& path);
int isPlatformCodeCallback(const char* assemblyPath);

// The native-library fallback: relative, safe names only, from the
// application's native-library folder.
void SetNativeLibsDir(const std::string& folder);
void* mono_fallback_dlopen(const char* name, int flags, char** error, void* userData);
void* mono_fallback_lookup_symbol(void* handle, const char* name, char** error, void* userData);
void* mono_fallback_close(void* handle, void* userData);
void RegisterMonoFallbackLoader();

void ClearLogCallback();
void RegisterUnloadDomainCallback(void (*callback)());

std::string MdbFile(const std::string& path);
std::string PdbFile(const std::string& path);

// The log preprocessor: a message logged while a script is on the main
// thread's stack gets the script's trace, file and line.
void ExtractMonoStacktrace(const std::string& message, std::string& postprocessedTrace, std::string& rawTrace,
                           int errorNumber, std::string& file, int* line, int mode, int instanceID);
