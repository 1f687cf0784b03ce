#include "Runtime/Scripting/Backend/ScriptingInvocation.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <string>
#include <vector>
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingProfilerSamples.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::vector<MonoImage*>& ScriptingImages()
{
    static std::vector<MonoImage*>* images = new std::vector<MonoImage*>();
    return *images;
}

// Counts the image sets, from 1; cached look-ups compare it.
unsigned gScriptingImagesSet = 1;

void LogCheckFailure(const std::string& message, int instanceID)
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, instanceID);
}

MonoObject* InvokeStatic(MonoMethod* method, void** arguments, MonoException** exception)
{
    MonoException* local = nullptr;
    MonoException** slot = exception != nullptr ? exception : &local;
    MonoObject* result = Scripting::InvokeGuarded(method, nullptr, arguments, slot);
    if (*slot != nullptr)
    {
        Scripting::LogException(*slot, 0);
        return nullptr;
    }
    return result;
}
} // namespace

MonoObject* ScriptingInvocationNoArgs::InvokeWith(void** arguments, MonoObject* profilerTarget, MonoException** out)
{
    *out = nullptr;
    if (!IsCurrentThreadAttachedToScripting())
    {
        DebugStringToFile("Thread is not attached to scripting runtime", 0, __FILE__, __LINE__,
                          kLogModeError | kLogModeNoStacktrace);
        return nullptr;
    }
    // Every engine call of a script method passes here: straight to the runtime.
    const void* sample = mono_profiler_begin(method.monoMethod, classContextForProfiler, profilerTarget);
    MonoObject* thrown = nullptr;
    MonoObject* result = mono_runtime_invoke(method.monoMethod, object, arguments, &thrown);
    mono_profiler_end(sample);
    if (thrown != nullptr)
        return Thrown(reinterpret_cast<MonoException*>(thrown), out);
    return result;
}

MonoObject* ScriptingInvocationNoArgs::Thrown(MonoException* thrown, MonoException** out)
{
    *out = thrown;
    exception = thrown;
    if (logException)
        Scripting::LogException(thrown, logInstanceID);
    return nullptr;
}

MonoObject* ScriptingInvocationNoArgs::Invoke(MonoException** out)
{
    // Null pointers for the parameters of a method misused without arguments.
    static void* noArguments[ScriptingArguments::kMaxArgs] = {};
    return InvokeWith(noArguments, objectInstanceIDContextForProfiler ? object : nullptr, out);
}

MonoObject* ScriptingInvocationNoArgs::Invoke()
{
    MonoException* local = nullptr;
    return Invoke(&local);
}

MonoObject* ScriptingInvocationNoArgs::InvokeChecked()
{
    if (!Check())
        return nullptr;
    MonoException* local = nullptr;
    return Invoke(&local);
}

bool ScriptingInvocationNoArgs::Check()
{
    if (method.IsNull())
    {
        LogCheckFailure("Failed to call function because it was null", 0);
        return false;
    }
    if (method.isInstance && object == nullptr)
    {
        LogCheckFailure(std::string("Failed to call instance function ") + scripting_method_get_name(method) +
                            " because the no object was provided",
                        logInstanceID);
        return false;
    }
    if (!method.isInstance && object != nullptr)
    {
        LogCheckFailure(std::string("Failed to call static function ") + scripting_method_get_name(method) +
                            " because an object was provided",
                        logInstanceID);
        return false;
    }
    return true;
}

void ScriptingInvocationNoArgs::SetDefaults()
{
    method = ScriptingMethodMono::Null;
    object = nullptr;
    logInstanceID = 0;
    classContextForProfiler = nullptr;
    objectInstanceIDContextForProfiler = true;
    logException = true;
    exception = nullptr;
}

ScriptingInvocation::ScriptingInvocation(MonoMethod* method)
    : ScriptingInvocationNoArgs(scripting_produce_method_from_backend(method))
{
}

ScriptingInvocation::ScriptingInvocation(MonoClass* klass, const char* methodName)
    : ScriptingInvocationNoArgs(Scripting::GetMethod(klass, methodName))
{
}

ScriptingInvocation::ScriptingInvocation(MonoObject* target, const char* methodName)
    : ScriptingInvocationNoArgs(Scripting::GetMethod(scripting_object_get_class(target), methodName))
{
    object = target;
}

namespace
{
// The image of a loaded assembly named like the file (an extension "dll" is
// dropped), or null.
MonoImage* LoadedAssemblyImage(const char* assemblyName)
{
    std::string name = assemblyName;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0)
        name.resize(name.size() - 4);
    MonoAssemblyName* parsed = mono_assembly_name_new(name.c_str());
    if (parsed == nullptr)
        return nullptr;
    MonoAssembly* assembly = mono_assembly_loaded(parsed);
    mono_assembly_name_free(parsed);
    mono_free(parsed);
    return assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
}
} // namespace

ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className,
                                         const char* methodName)
{
    // Without an assembly name, the known images are searched.
    MonoMethod* found = nullptr;
    if (assemblyName == nullptr || *assemblyName == '\0')
        found = FindStaticMonoMethod(nameSpace, className, methodName);
    else if (MonoImage* image = LoadedAssemblyImage(assemblyName))
        found = FindStaticMonoMethod(image, className, nameSpace, methodName);
    if (found != nullptr)
        method = Scripting::GetMethod(mono_method_get_class(found), methodName);
}

MonoObject* ScriptingInvocation::Invoke(MonoException** out)
{
    return InvokeWith(arguments.InMonoFormat(), object, out);
}

MonoObject* ScriptingInvocation::Invoke()
{
    MonoException* local = nullptr;
    return Invoke(&local);
}

bool ScriptingInvocation::Check()
{
    if (!ScriptingInvocationNoArgs::Check())
        return false;
    if (!arguments.CheckArgumentsAgainstMethod(method))
    {
        LogCheckFailure(std::string("Failed to call function ") + scripting_method_get_name(method) +
                            " because its arguments do not match",
                        logInstanceID);
        return false;
    }
    return true;
}

template <> MonoObject* ScriptingInvocation::Invoke<MonoObject*>()
{
    return Invoke();
}

template <> bool ScriptingInvocation::Invoke<bool>(MonoException** out)
{
    MonoObject* result = Invoke(out);
    return *out == nullptr && result != nullptr && *static_cast<uint8_t*>(scripting_object_unbox(result)) != 0;
}

template <> bool ScriptingInvocation::Invoke<bool>()
{
    MonoException* local = nullptr;
    return Invoke<bool>(&local);
}

namespace Scripting
{
ScriptingMethodMono GetMethod(MonoClass* klass, const char* name)
{
    return klass != nullptr ? scripting_class_get_method_from_name(klass, name, -1) : ScriptingMethodMono::Null;
}

ScriptingMethodMono GetMethodWithSearchOptions(MonoClass* klass, const char* name, int filter)
{
    if (klass == nullptr)
        return ScriptingMethodMono::Null;
    return scripting_class_get_method_from_name_filter(klass, name, -1, filter);
}
} // namespace Scripting

void SetScriptingImages(MonoImage* const* images, int count)
{
    ScriptingImages().assign(images, images + count);
    gScriptingImagesSet = gScriptingImagesSet == ~0u ? 1u : gScriptingImagesSet + 1;
}

ScriptingMethodMono CachedStaticMethod::Get()
{
    if (m_Images != gScriptingImagesSet)
    {
        MonoMethod* found = FindStaticMonoMethod(m_NameSpace, m_ClassName, m_MethodName);
        m_Method = found != nullptr ? Scripting::GetMethod(mono_method_get_class(found), m_MethodName)
                                    : ScriptingMethodMono::Null;
        m_Images = gScriptingImagesSet;
    }
    return m_Method;
}

MonoMethod* FindStaticMonoMethod(MonoImage* image, const char* className, const char* nameSpace,
                                 const char* methodName)
{
    MonoClass* klass = scripting_class_from_name(image, nameSpace, className);
    return klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

MonoMethod* FindStaticMonoMethod(const char* nameSpace, const char* className, const char* methodName)
{
    MonoClass* klass = scripting_class_from_name(mono_get_corlib(), nameSpace, className);
    for (size_t i = 0; klass == nullptr && i < ScriptingImages().size(); ++i)
        klass = scripting_class_from_name(ScriptingImages()[i], nameSpace, className);
    return klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

MonoMethod* FindStaticMonoMethod(const char* className, const char* methodName)
{
    for (const char* nameSpace : {"TovixEngine", "TovixEditor", "TovixEditorInternal"})
    {
        MonoClass* klass = scripting_class_from_name(mono_get_corlib(), nameSpace, className);
        for (size_t i = 0; klass == nullptr && i < ScriptingImages().size(); ++i)
            klass = scripting_class_from_name(ScriptingImages()[i], nameSpace, className);
        if (klass != nullptr)
            return mono_class_get_method_from_name(klass, methodName, -1);
    }
    return nullptr;
}

MonoObject* CallStaticMonoMethod(MonoClass* klass, const char* methodName, void** arguments,
                                 MonoException** exception)
{
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (method == nullptr)
    {
        ErrorString((std::string("Couldn't call method ") + methodName + " in class " +
                     (klass != nullptr ? mono_class_get_name(klass) : "(null)") + " because it wasn't found.")
                        .c_str());
        return nullptr;
    }
    return InvokeStatic(method, arguments, exception);
}

MonoObject* CallStaticMonoMethod(const char* className, const char* methodName, void** arguments,
                                 MonoException** exception)
{
    MonoMethod* method = FindStaticMonoMethod(className, methodName);
    if (method == nullptr)
    {
        ErrorString((std::string("Couldn't call method ") + methodName + " because the class " + className +
                     " or method couldn't be found.")
                        .c_str());
        return nullptr;
    }
    return InvokeStatic(method, arguments, exception);
}
