#include "Runtime/Scripting/Scripting_Mono.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Runtime/File/File.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingProfilerSamples.h"
#include "Runtime/Utilities/LogAssert.h"
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace
{
// The runtime raises by unwinding the native frames itself, so their stack
// redzones are never cleared under AddressSanitizer; say the stack is left.
void RaiseLeavingNativeFrames(MonoException* exception)
{
#if defined(__SANITIZE_ADDRESS__)
    __asan_handle_no_return();
#endif
    mono_raise_exception(exception);
}
} // namespace

namespace
{
const size_t kRaiseBufferSize = 5120;
StackTraceMethods gStackTraceMethods;
MonoImage* gEngineImage = nullptr;

MonoMethod* FindDeclared(MonoClass* klass, const char* name)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        if (std::strcmp(mono_method_get_name(method), name) == 0)
            return method;
    return nullptr;
}
} // namespace

void SetStackTraceMethods(const StackTraceMethods& methods) { gStackTraceMethods = methods; }
const StackTraceMethods& GetStackTraceMethods() { return gStackTraceMethods; }
void SetEngineImage(MonoImage* image) { gEngineImage = image; }
MonoImage* GetEngineImage() { return gEngineImage; }

bool FindStackTraceMethods(MonoImage* engineImage, StackTraceMethods& methods)
{
    MonoClass* klass = engineImage != nullptr ? mono_class_from_name(engineImage, "TovixEngine", "StackTraceUtility")
                                              : nullptr;
    if (klass == nullptr)
        return false;
    methods.extractStringFromException = FindDeclared(klass, "ExtractStringFromExceptionInternal");
    methods.extractStackTrace = FindDeclared(klass, "ExtractStackTrace");
    methods.postprocessStacktrace = FindDeclared(klass, "PostprocessStacktrace");
    return true;
}

namespace scripting_detail
{
__thread bool t_KnownAttached = false;

bool AskRuntimeIfAttached()
{
    // The runtime's current domain is per thread and unset on threads it does
    // not know; asking for the current runtime thread there would abort.
    t_KnownAttached = mono_domain_get() != nullptr;
    return t_KnownAttached;
}
} // namespace scripting_detail

void ForgetCurrentThreadAttachment()
{
    scripting_detail::t_KnownAttached = false;
}

void RaiseDotNetExceptionImpl(const char* nameSpace, const char* className, const char* format, va_list arguments)
{
    // Only plain stack memory here: the raise skips destructors.
    char message[kRaiseBufferSize];
    vsnprintf(message, sizeof(message), format, arguments);
    MonoImage* image = mono_get_corlib();
    if (std::strcmp(nameSpace, "TovixEngine") == 0 && gEngineImage != nullptr)
        image = gEngineImage;
    MonoException* exception = mono_exception_from_name_msg(image, nameSpace, className, message);
    if (exception == nullptr)
        exception = mono_exception_from_name_msg(mono_get_corlib(), "System", "Exception", message);
    RaiseLeavingNativeFrames(exception);
    std::abort(); // not reached: the runtime unwinds into managed code
}

void RaiseSystemExceptionImpl(const char* className, const char* format, va_list arguments)
{
    RaiseDotNetExceptionImpl("System", className, format, arguments);
}

namespace Scripting
{
#define TOVIX_RAISE(nameSpace, className)                          \
    va_list arguments;                                             \
    va_start(arguments, format);                                   \
    RaiseDotNetExceptionImpl(nameSpace, className, format, arguments)

void RaiseNullException(const char* format, ...) { TOVIX_RAISE("System", "NullReferenceException"); }
void RaiseArgumentException(const char* format, ...) { TOVIX_RAISE("System", "ArgumentException"); }
void RaiseOutOfRangeException(const char* format, ...) { TOVIX_RAISE("System", "IndexOutOfRangeException"); }
void RaiseArgumentOutOfRangeException(const char* format, ...) { TOVIX_RAISE("System", "ArgumentOutOfRangeException"); }
void RaiseInvalidOperationException(const char* format, ...) { TOVIX_RAISE("System", "InvalidOperationException"); }
void RaiseSecurityException(const char* format, ...) { TOVIX_RAISE("System.Security", "SecurityException"); }
void RaiseMonoException(const char* format, ...) { TOVIX_RAISE("TovixEngine", "TovixException"); }
void RaiseManagedException(const char* nameSpace, const char* className, const char* format, ...)
{
    TOVIX_RAISE(nameSpace, className);
}
#undef TOVIX_RAISE

void RaiseNullExceptionObject(MonoObject*)
{
    RaiseLeavingNativeFrames(mono_exception_from_name_msg(mono_get_corlib(), "System", "NullReferenceException", ""));
    std::abort();
}

MonoObject* InvokeGuarded(MonoMethod* method, MonoObject* target, void** arguments, MonoException** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (!IsCurrentThreadAttachedToScripting())
    {
        DebugStringToFile("Thread is not attached to scripting runtime", 0, __FILE__, __LINE__,
                          kLogModeError | kLogModeNoStacktrace);
        return nullptr;
    }
    const void* sample = mono_profiler_begin(method, nullptr, target);
    MonoObject* thrown = nullptr;
    MonoObject* result = mono_runtime_invoke(method, target, arguments, &thrown);
    mono_profiler_end(sample);
    if (exception != nullptr)
        *exception = reinterpret_cast<MonoException*>(thrown);
    return thrown != nullptr ? nullptr : result;
}

void LogException(MonoException* exception, int instanceID, const std::string& prefix)
{
    StackTraceInfo info;
    scripting_stack_trace_info_for(exception, info);
    if (!prefix.empty())
        info.message = prefix + info.message;
    DebugStringToFilePostprocessedStacktrace(info.message.c_str(), info.postprocessedTrace.c_str(),
                                             info.rawTrace.c_str(), info.errorNumber, info.file.c_str(), info.line,
                                             kLogModeException | kLogModeScriptError | kLogModeLog, instanceID, 0);
}
} // namespace Scripting

void scripting_stack_trace_info_for(MonoException* exception, StackTraceInfo& info)
{
    MonoString* message = nullptr;
    MonoString* trace = nullptr;
    if (gStackTraceMethods.extractStringFromException != nullptr)
    {
        void* arguments[3] = {exception, &message, &trace};
        MonoException* second = nullptr;
        Scripting::InvokeGuarded(gStackTraceMethods.extractStringFromException, nullptr, arguments, &second);
        if (second != nullptr)
        {
            const char* className = mono_class_get_name(mono_object_get_class(reinterpret_cast<MonoObject*>(second)));
            ErrorString((std::string("Couldn't extract exception string from exception (another exception of class '") +
                         className + "' was thrown while processing the stack trace)")
                            .c_str());
            return;
        }
    }
    info.message = MonoStringToCpp(message);
    info.rawTrace = MonoStringToCpp(trace);
    info.errorNumber = 0;
    if (!info.rawTrace.empty())
    {
        PostprocessStacktrace(info.rawTrace.c_str(), info.postprocessedTrace);
        ExceptionToLineAndPath(info.postprocessedTrace, info.line, info.file);
    }
    else
    {
        info.file.clear();
        info.line = -1;
    }
}

std::string SimpleGetExceptionString(MonoException* exception)
{
    MonoObject* object = reinterpret_cast<MonoObject*>(exception);
    if (object == nullptr || mono_object_get_class(object) == nullptr)
        return std::string();
    MonoClass* exceptionClass = mono_class_from_name(mono_get_corlib(), "System", "Exception");
    MonoMethod* toString = exceptionClass != nullptr ? mono_class_get_method_from_name(exceptionClass, "ToString", 0)
                                                     : nullptr;
    if (toString == nullptr)
        return std::string();
    MonoException* thrown = nullptr;
    MonoObject* result = Scripting::InvokeGuarded(mono_object_get_virtual_method(object, toString), object, nullptr,
                                                  &thrown);
    return MonoStringToCpp(reinterpret_cast<MonoString*>(result));
}

void PostprocessStacktrace(const char* stacktrace, std::string& out)
{
    if (gStackTraceMethods.postprocessStacktrace == nullptr)
        return;
    MonoBoolean strip = 1;
    void* arguments[2] = {scripting_string_new(stacktrace), &strip};
    MonoException* thrown = nullptr;
    MonoObject* result = Scripting::InvokeGuarded(gStackTraceMethods.postprocessStacktrace, nullptr, arguments, &thrown);
    if (thrown != nullptr)
    {
        printf_console("Failed to postprocess stacktrace\n");
        return;
    }
    out = MonoStringToCpp(reinterpret_cast<MonoString*>(result));
}

bool ExtractLineAndPath(const std::string& text, size_t& position, int& line, std::string& path)
{
    const size_t at = text.find("(at ", position);
    if (at == std::string::npos)
        return false;
    const size_t start = at + 4;
    const size_t colon = text.find(':', start);
    if (colon == std::string::npos)
        return false;
    path = text.substr(start, colon - start);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    line = std::atoi(text.c_str() + colon + 1);
    position = colon;
    return true;
}

bool ExceptionToLineAndPath(const std::string& text, int& line, std::string& path)
{
    size_t position = 0;
    int foundLine = 0;
    std::string foundPath;
    if (!ExtractLineAndPath(text, position, foundLine, foundPath))
        return false;
    line = foundLine;
    path = foundPath;
    const std::string current = File::GetCurrentDirectory();
    if ((!current.empty() && path.compare(0, current.size(), current) == 0) || path.size() < 2 || path[1] != ':')
        return false;
    // A drive-letter path: the first frame outside it names the script.
    while (ExtractLineAndPath(text, ++position, foundLine, foundPath))
    {
        if (foundPath.size() < 2 || foundPath[1] != ':')
        {
            line = foundLine;
            path = foundPath;
            break;
        }
    }
    return true;
}

void mono_runtime_object_init_exception(MonoObject* object, MonoException** exception)
{
    *exception = nullptr;
    MonoClass* klass = mono_object_get_class(object);
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        if (signature == nullptr)
        {
            ErrorString((std::string("Error looking up signature for method ") + mono_class_get_name(klass) + "." +
                         mono_method_get_name(method))
                            .c_str());
            continue;
        }
        if (std::strcmp(mono_method_get_name(method), ".ctor") == 0 && mono_signature_get_param_count(signature) == 0)
        {
            Scripting::InvokeGuarded(method, object, nullptr, exception);
            return;
        }
    }
}

void mono_runtime_object_init_log_exception(MonoObject* object)
{
    if (object == nullptr)
        return;
    MonoException* exception = nullptr;
    mono_runtime_object_init_exception(object, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0);
}
