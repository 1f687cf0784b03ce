#pragma once
// Prepared calls of managed methods. A thrown managed exception never
// reaches engine code: it is handed back, kept in `exception` and, unless
// logException is off, logged with the script's file and line. Invocations
// hold managed references: keep them on the stack (or in memory the
// collector scans).

#include <string>
#include "Runtime/Scripting/Backend/ScriptingArguments.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() {}
    explicit ScriptingInvocationNoArgs(ScriptingMethodMono method) : method(method) {}
    virtual ~ScriptingInvocationNoArgs() {}

    virtual MonoObject* Invoke(MonoException** exception);
    // Logs the reason and returns false when the call cannot be made.
    virtual bool Check();

    MonoObject* Invoke();
    MonoObject* InvokeChecked();
    void SetDefaults();

    ScriptingMethodMono method;
    MonoObject* object = nullptr;
    int logInstanceID = 0;
    MonoClass* classContextForProfiler = nullptr;
    bool objectInstanceIDContextForProfiler = true;
    bool logException = true;
    MonoException* exception = nullptr;

protected:
    MonoObject* InvokeWith(void** arguments, MonoObject* profilerTarget, MonoException** exception);

private:
    MonoObject* Thrown(MonoException* thrown, MonoException** exception);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() {}
    explicit ScriptingInvocation(ScriptingMethodMono method) : ScriptingInvocationNoArgs(method) {}
    explicit ScriptingInvocation(MonoMethod* method);
    ScriptingInvocation(MonoClass* klass, const char* methodName);
    ScriptingInvocation(MonoObject* target, const char* methodName);
    ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className,
                        const char* methodName);

    MonoObject* Invoke(MonoException** exception) override;
    bool Check() override;
    MonoObject* Invoke();
    template <class T> T Invoke();
    template <class T> T Invoke(MonoException** exception);
    int AdjustArgumentsToMatchMethod() { return arguments.AdjustArgumentsToMatchMethod(method); }

    ScriptingArguments arguments;
};

template <> MonoObject* ScriptingInvocation::Invoke<MonoObject*>();
template <> bool ScriptingInvocation::Invoke<bool>();
template <> bool ScriptingInvocation::Invoke<bool>(MonoException** exception);

namespace Scripting
{
ScriptingMethodMono GetMethod(MonoClass* klass, const char* name);
ScriptingMethodMono GetMethodWithSearchOptions(MonoClass* klass, const char* name, int filter);
} // namespace Scripting

// The images a static call by class name searches after the core library, in
// order: the script assemblies once they are loaded.
void SetScriptingImages(MonoImage* const* images, int count);

// A static method found by name once per set of searched images: setting the
// images again (a reload, the script runtime's clean-up) drops what was found,
// whose class may be gone with its image. Main thread only.
class CachedStaticMethod
{
public:
    CachedStaticMethod(const char* nameSpace, const char* className, const char* methodName)
        : m_NameSpace(nameSpace), m_ClassName(className), m_MethodName(methodName)
    {
    }
    // Null when no searched image has it.
    ScriptingMethodMono Get();

private:
    const char* m_NameSpace;
    const char* m_ClassName;
    const char* m_MethodName;
    ScriptingMethodMono m_Method;
    unsigned m_Images = 0; // the set it was found in; 0: not looked up
};
MonoMethod* FindStaticMonoMethod(MonoImage* image, const char* className, const char* nameSpace,
                                 const char* methodName);
MonoMethod* FindStaticMonoMethod(const char* nameSpace, const char* className, const char* methodName);
MonoMethod* FindStaticMonoMethod(const char* className, const char* methodName);
MonoObject* CallStaticMonoMethod(MonoClass* klass, const char* methodName, void** arguments,
                                 MonoException** exception = nullptr);
MonoObject* CallStaticMonoMethod(const char* className, const char* methodName, void** arguments,
                                 MonoException** exception = nullptr);
