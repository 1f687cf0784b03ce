#pragma once
// Raising managed exceptions into scripts, logging those that reach the
// engine, the guarded invoke and the default-constructor call.
//
// A raise never returns: the runtime unwinds straight into the script and
// skips every C++ destructor on the way. Release temporary buffers and
// locks before raising; no RAII object may be alive at a raise.

#include <string>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct StackTraceInfo
{
    std::string message;
    std::string postprocessedTrace;
    std::string rawTrace;
    int errorNumber = 0;
    std::string file;
    int line = -1;
};

// The engine assembly's StackTraceUtility methods that the logging uses; null
// members are skipped. Set once the engine assembly is loaded.
struct StackTraceMethods
{
    MonoMethod* extractStringFromException = nullptr; // (object, out string, out string)
    MonoMethod* extractStackTrace = nullptr;          // () -> string
    MonoMethod* postprocessStacktrace = nullptr;      // (string, bool) -> string
};
void SetStackTraceMethods(const StackTraceMethods& methods);
const StackTraceMethods& GetStackTraceMethods();
// Finds them in the class TovixEngine.StackTraceUtility of the image; false
// when the class is missing.
bool FindStackTraceMethods(MonoImage* engineImage, StackTraceMethods& methods);
// The engine assembly's image, where TovixException lives; null until loaded.
void SetEngineImage(MonoImage* image);
MonoImage* GetEngineImage();

namespace Scripting
{
[[noreturn]] void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseManagedException(const char* nameSpace, const char* className, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseMonoException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullExceptionObject(MonoObject* object);
inline void RaiseIfNull(const void* value)
{
    if (value == nullptr)
        RaiseNullException("(null)");
}

void LogException(MonoException* exception, int instanceID, const std::string& prefix = std::string());

// The guarded invoke: refuses (and logs) on a thread not attached to the
// runtime instead of letting the runtime abort.
MonoObject* InvokeGuarded(MonoMethod* method, MonoObject* target, void** arguments, MonoException** exception);
} // namespace Scripting

[[noreturn]] void RaiseDotNetExceptionImpl(const char* nameSpace, const char* className, const char* format,
                                           va_list arguments);
[[noreturn]] void RaiseSystemExceptionImpl(const char* className, const char* format, va_list arguments);

namespace scripting_detail
{
// Known to be attached: every invocation asks, and the runtime's answer costs
// a call into its library. Cleared when the thread detaches.
extern __thread bool t_KnownAttached;
bool AskRuntimeIfAttached();
} // namespace scripting_detail

// True when the calling thread may run managed code.
inline bool IsCurrentThreadAttachedToScripting()
{
    return scripting_detail::t_KnownAttached || scripting_detail::AskRuntimeIfAttached();
}
// Call when the calling thread leaves the runtime.
void ForgetCurrentThreadAttachment();

void scripting_stack_trace_info_for(MonoException* exception, StackTraceInfo& info);
std::string SimpleGetExceptionString(MonoException* exception);
void PostprocessStacktrace(const char* stacktrace, std::string& out);
bool ExtractLineAndPath(const std::string& text, size_t& position, int& line, std::string& path);
bool ExceptionToLineAndPath(const std::string& text, int& line, std::string& path);

// The object's class's own parameterless constructor, if it declares one.
void mono_runtime_object_init_exception(MonoObject* object, MonoException** exception);
void mono_runtime_object_init_log_exception(MonoObject* object);
