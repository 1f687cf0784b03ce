// Internal calls of TovixEngine.Application and WeakListenerBindings: thin
// adapters over the player's level loading, folders, settings, log channel
// and user authorisation, with this platform's fixed answers.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include "PlatformDependent/Linux/HostSystemInfo.h"
#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/ThreadPriorityArgument.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/ManagedAsyncOperation.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/File/File.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Runtime/Misc/MiscCore/CaptureScreenshot.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Misc/PlayerUtilities/UserAuthorizationManager.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/MiscCore/SystemInfo.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingScopedThreadAttach.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"

namespace
{
// Answers the scripts' Application calls by asking the player's managers, or with a constant where
// this player has just one answer. Most entries check for the main thread, convert their arguments
// and forward a single call. Two parts do more: log entries travel from the log channel through
// ForwardLogToScripts to a managed handler, possibly on a thread the runtime has not met, and
// InvokeCallbacks runs a list of weakly held listeners after checking each method against the
// target and the arguments. The export function at the end registers the table and installs the
// factory for the authorisation dialog.
const int kInternetReachableViaLocalAreaNetwork = 2;
const int kMaxScreenshotSuperSize = 16;

// Number of levels in the build settings, or 0 while there are none, so the index checks below
// refuse every index in that state.
int LevelCount()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetLevelCount() : 0;
}

// The domain the scripts' handler lives in, for entries of threads the
// runtime does not know.
std::atomic<MonoDomain*> gLogCallbackDomain{nullptr};

// Shared by both threading paths of ForwardLogToScripts. The arguments are positional, so the
// order condition, stack trace, type has to match the managed method. The calling thread must
// already be attached, because the strings become managed objects.
void InvokeLogCallback(ScriptingMethodMono callback, const std::string& condition, const std::string& stackTrace,
                       int type)
{
    ScriptingInvocation invocation(callback);
    invocation.arguments.AddString(condition);
    invocation.arguments.AddString(stackTrace);
    invocation.arguments.AddInt(type);
    invocation.Invoke();
}

// The log channel's hook: hands every entry to the scripts' handler.
void ForwardLogToScripts(const std::string& condition, const std::string& stackTrace, int type)
{
    // Entries can arrive while there is no scripting manager or no handler method resolved; they
    // are dropped for scripts. The lookup is repeated for each entry, so no method handle is kept
    // between calls.
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || manager->GetCommonClasses().callLogCallback.IsNull())
        return;
    const ScriptingMethodMono callback = manager->GetCommonClasses().callLogCallback;
    if (IsCurrentThreadAttachedToScripting())
    {
        // A thread that is already attached is used as it is. Returning here keeps it away from
        // the scoped attach, which is meant for unknown threads.
        InvokeLogCallback(callback, condition, stackTrace, type);
        return;
    }
    // A threaded handler hears threads the runtime has not seen: attached
    // for the call only.
    ScriptingScopedThreadAttach attach(gLogCallbackDomain.load());
    // Attaching can fail, and calling managed code from an unattached thread is not allowed, so
    // the entry is then skipped.
    if (attach.IsAttached())
        InvokeLogCallback(callback, condition, stackTrace, type);
}

// The dialog of a pending authorisation request is the engine assembly's script.
Tovix::Component* AddUserAuthorizationDialog(Tovix::GameObject& dialog)
{
    // Looked up by name each time a dialog is wanted, so the class need not be loaded when the
    // factory is installed.
    MonoClass* klass = scripting_class_from_fullname("TovixEngine.dll", "TovixEngine", "UserAuthorizationDialog");
    std::string error;
    Tovix::Component* component = AddScriptComponentOfClass(dialog, klass, &error);
    // A failure with a text is logged; either way the caller gets null and has to cope without a
    // dialog.
    if (component == nullptr && !error.empty())
        ErrorString(error.c_str());
    return component;
}

void Application_CUSTOM_Quit()
{
    TOVIX_BINDING_MAIN_THREAD("Quit");
    // Only sets a flag in the input manager and returns, so the script carries on after Quit.
    // CancelQuit clears the same flag, and of two calls made before the flag is read the later one
    // counts.
    GetInputManager().SetShouldQuit(true);
}

void Application_CUSTOM_CancelQuit()
{
    TOVIX_BINDING_MAIN_THREAD("CancelQuit");
    GetInputManager().SetShouldQuit(false);
}

int Application_Get_Custom_PropLoadedLevel()
{
    TOVIX_BINDING_MAIN_THREAD("get_loadedLevel");
    return PlayerGetLoadedLevel();
}

MonoString* Application_Get_Custom_PropLoadedLevelName()
{
    TOVIX_BINDING_MAIN_THREAD("get_loadedLevelName");
    return scripting_string_new(PlayerGetLoadedLevelName());
}

// Starts a level load and wraps the native operation in a managed object the script can wait on.
// Both name and index are passed down, and the choice between them is made in
// PlayerLoadLevelAsync.
MonoObject* Application_CUSTOM_LoadLevelAsync(ICallString name, int index, ScriptingBool additive,
                                              ScriptingBool mustCompleteNextFrame)
{
    TOVIX_BINDING_MAIN_THREAD("LoadLevelAsync");
    PreloadLevelOperation* operation = nullptr;
    {
        // The inner block ends the life of this string before the managed object is created below;
        // only the operation pointer outlives it.
        const std::string levelName = name.AsUTF8();
        operation = PlayerLoadLevelAsync(levelName, index,
                                         additive ? PreloadLevelOperation::kLoadAdditiveLevel
                                                  : PreloadLevelOperation::kLoadSingleLevel,
                                         mustCompleteNextFrame != 0);
    }
    return CreateManagedAsyncOperation(operation);
}

ScriptingBool Application_Get_Custom_PropIsLoadingLevel()
{
    TOVIX_BINDING_MAIN_THREAD("get_isLoadingLevel");
    return IsLoadingLevel();
}

int Application_Get_Custom_PropLevelCount()
{
    TOVIX_BINDING_MAIN_THREAD("get_levelCount");
    return PlayerGetLevelCount();
}

// The name is not looked at: any name, even one of no level, reports full progress. The variant by
// index does check its argument.
float Application_CUSTOM_GetStreamProgressForLevelByName(ICallString)
{
    TOVIX_BINDING_MAIN_THREAD("GetStreamProgressForLevelByName");
    return 1.0f;
}

float Application_CUSTOM_GetStreamProgressForLevel(int index)
{
    TOVIX_BINDING_MAIN_THREAD("GetStreamProgressForLevel");
    // Nothing is partly streamed here, so progress is all or nothing. With 3 levels, index 2 gives
    // 1 while 3 and -1 give 0.
    return index >= 0 && index < LevelCount() ? 1.0f : 0.0f;
}

int Application_Get_Custom_PropStreamedBytes()
{
    TOVIX_BINDING_MAIN_THREAD("get_streamedBytes");
    return 0;
}

// Looks in two places: first the levels of the build, then those brought in by asset bundles. The
// second lookup also runs when there are no build settings.
ScriptingBool Application_CUSTOM_CanStreamedLevelBeLoadedByName(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("CanStreamedLevelBeLoadedByName");
    const std::string levelName = name.AsUTF8();
    BuildSettings* settings = GetBuildSettingsPtr();
    if (settings != nullptr && settings->GetLevelIndex(levelName) != -1)
        return true;
    return GetHasLateBoundLevelFromAssetBundle(levelName);
}

ScriptingBool Application_CUSTOM_CanStreamedLevelBeLoaded(int index)
{
    TOVIX_BINDING_MAIN_THREAD("CanStreamedLevelBeLoaded");
    // An index can only name a level of the build. Levels from asset bundles are found by name
    // alone, through the function above.
    return index >= 0 && index < LevelCount();
}

ScriptingBool Application_Get_Custom_PropIsPlaying()
{
    TOVIX_BINDING_MAIN_THREAD("get_isPlaying");
    return IsWorldPlaying();
}

ScriptingBool Application_Get_Custom_PropIsEditor()
{
    TOVIX_BINDING_MAIN_THREAD("get_isEditor");
    return false;
}

ScriptingBool Application_Get_Custom_PropIsWebPlayer()
{
    TOVIX_BINDING_MAIN_THREAD("get_isWebPlayer");
    const int platform = int(systeminfo::GetRuntimePlatform());
    // Compares the raw platform number, the same one get_platform returns to scripts, so these two
    // values have to stay in step with that numbering.
    return platform == 3 || platform == 5;
}

// One of three entries without the main thread check; the other two are the web security getters,
// which return constants.
int Application_Get_Custom_PropPlatform()
{
    return int(systeminfo::GetRuntimePlatform());
}

void Application_CUSTOM_CaptureScreenshot(ICallString fileName, int superSize)
{
    TOVIX_BINDING_MAIN_THREAD("CaptureScreenshot");
    // Checked before the name becomes a path: a NUL inside a managed string would cut the path
    // short wherever it is later read as a C string.
    RequireNoNul("Application.CaptureScreenshot", fileName);
    // Limits the factor to 0 through 16: -3 becomes 0, 4 stays 4 and 20 becomes 16. Out of range
    // values are adjusted silently and raise nothing.
    const int clamped = superSize < 0 ? 0 : (superSize > kMaxScreenshotSuperSize ? kMaxScreenshotSuperSize : superSize);
    // The path is made absolute now, at the time of the call, and the capture itself is only
    // queued.
    QueueScreenshot(PathToAbsolutePath(fileName.AsUTF8()), clamped);
}

ScriptingBool Application_Get_Custom_PropRunInBackground()
{
    TOVIX_BINDING_MAIN_THREAD("get_runInBackground");
    return GetPlayerRunInBackground();
}

void Application_Set_Custom_PropRunInBackground(ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_runInBackground");
    SetPlayerRunInBackground(value != 0);
}

void Application_CUSTOM_DontDestroyOnLoad(ReadOnlyScriptingObjectOfType<Object> target)
{
    TOVIX_BINDING_MAIN_THREAD("DontDestroyOnLoad");
    // A target that resolves to no native object is ignored here, unlike accessors that raise for
    // it.
    if (Object* object = target.GetPtr())
        DontDestroyOnLoad(object);
}

MonoString* Application_Get_Custom_PropDataPath()
{
    TOVIX_BINDING_MAIN_THREAD("get_dataPath");
    return scripting_string_new(GetAppDataPath());
}

MonoString* Application_Get_Custom_PropStreamingAssetsPath()
{
    TOVIX_BINDING_MAIN_THREAD("get_streamingAssetsPath");
    return scripting_string_new(GetStreamingAssetsPath());
}

MonoString* Application_Get_Custom_PropPersistentDataPath()
{
    TOVIX_BINDING_MAIN_THREAD("get_persistentDataPath");
    return scripting_string_new(GetPersistentDataPathApplicationSpecific());
}

MonoString* Application_Get_Custom_PropTemporaryCachePath()
{
    TOVIX_BINDING_MAIN_THREAD("get_temporaryCachePath");
    return scripting_string_new(GetTemporaryCachePathApplicationSpecific());
}

MonoString* Application_Get_Custom_PropSrcValue()
{
    TOVIX_BINDING_MAIN_THREAD("get_srcValue");
    PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without player settings the script gets an empty string and not null, so it can use the
    // result without a check. The absolute URL getter follows the same rule.
    return scripting_string_new(settings != nullptr ? settings->srcValue : std::string());
}

MonoString* Application_Get_Custom_PropAbsoluteURL()
{
    TOVIX_BINDING_MAIN_THREAD("get_absoluteURL");
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return scripting_string_new(settings != nullptr ? settings->absoluteURL : std::string());
}

// There is no host page to run the script in, so the call is written to the log and has no other
// effect.
void Application_CUSTOM_Internal_ExternalCall(ICallString script)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_ExternalCall");
    const std::string message = "External Call: " + script.AsUTF8();
    LogString(message.c_str());
}

MonoString* Application_Get_Custom_PropTovixVersion()
{
    TOVIX_BINDING_MAIN_THREAD("get_tovixVersion");
    return scripting_string_new(kEngineVersionString);
}

// The version stored in the build settings, as opposed to the engine's own version string above.
// It is 0 when no settings are loaded.
int Application_CUSTOM_GetBuildTovixVersion()
{
    TOVIX_BINDING_MAIN_THREAD("GetBuildTovixVersion");
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? int(settings->m_NumericVersion) : 0;
}

int Application_CUSTOM_GetNumericTovixVersion(ICallString version)
{
    TOVIX_BINDING_MAIN_THREAD("GetNumericTovixVersion");
    return int(GetNumericVersion(version.AsUTF8()));
}

ScriptingBool Application_Get_Custom_PropWebSecurityEnabled()
{
    return false;
}

MonoString* Application_Get_Custom_PropWebSecurityHostUrl()
{
    return scripting_string_new("");
}

void Application_CUSTOM_OpenURL(ICallString url)
{
    TOVIX_BINDING_MAIN_THREAD("OpenURL");
    RequireNoNul("Application.OpenURL", url);
    // A null URL is quietly ignored. The call below picks the engine function that takes a string,
    // not this binding.
    if (!url.IsNull())
        OpenURL(url.AsUTF8());
}

// Ends the process on purpose in one of three ways, which lets crash and error handling be tried
// out. Any other mode does nothing.
void Application_CUSTOM_CommitSuicide(int mode)
{
    TOVIX_BINDING_MAIN_THREAD("CommitSuicide");
    switch (mode)
    {
    case 0:
        printf_console("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        // The signal is raised directly in place of a real null access, which is undefined
        // behaviour and could be optimised away.
        std::raise(SIGSEGV);
        break;
    case 1:
        // Goes through the log channel with the fatal flag, so what follows is decided by the
        // handling of fatal entries and not by a signal raised here.
        DebugStringToFile("Intentionally caused fatal error", 0, __FILE__, __LINE__, kLogModeError | kLogModeFatal);
        break;
    case 2:
        // Needs no break, as abort does not return.
        std::abort();
    default:
        break;
    }
}

int Application_Get_Custom_PropTargetFrameRate()
{
    TOVIX_BINDING_MAIN_THREAD("get_targetFrameRate");
    return GetTargetFrameRateFromScripting();
}

void Application_Set_Custom_PropTargetFrameRate(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_targetFrameRate");
    SetTargetFrameRate(value);
}

int Application_Get_Custom_PropSystemLanguage()
{
    TOVIX_BINDING_MAIN_THREAD("get_systemLanguage");
    return systeminfo::GetSystemLanguage();
}

// Turns forwarding of log entries on or off. The threaded flag is handed to the log channel, which
// uses it when calling the hook.
void Application_CUSTOM_SetLogCallbackDefined(ScriptingBool defined, ScriptingBool threaded)
{
    TOVIX_BINDING_MAIN_THREAD("SetLogCallbackDefined");
    // Stored before the hook is registered: an entry from another thread may arrive straight after
    // registration and needs the domain to attach to. It is atomic because those threads read it
    // without a lock.
    gLogCallbackDomain.store(scripting_domain_get());
    RegisterLogCallback(defined ? &ForwardLogToScripts : nullptr, threaded != 0);
}

int Application_Get_Custom_PropBackgroundLoadingPriority()
{
    TOVIX_BINDING_MAIN_THREAD("get_backgroundLoadingPriority");
    return int(GetPreloadManager().GetThreadPriority());
}

void Application_Set_Custom_PropBackgroundLoadingPriority(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_backgroundLoadingPriority");
    // Must come before the cast below, so that a number outside the four named priorities never
    // reaches the preload manager as an enum value.
    RequireThreadPriority("Application.backgroundLoadingPriority", value);
    GetPreloadManager().SetThreadPriority(ThreadPriority(value));
}

int Application_Get_Custom_PropInternetReachability()
{
    TOVIX_BINDING_MAIN_THREAD("get_internetReachability");
    // A fixed answer: no network state is queried, so scripts cannot use this to find out whether
    // a connection exists.
    return kInternetReachableViaLocalAreaNetwork;
}

// Opens a request and returns an operation for the script to wait on. The same manager also serves
// the mode query and the reply further down, so the three calls work on shared state.
MonoObject* Application_CUSTOM_RequestUserAuthorization(int mode)
{
    TOVIX_BINDING_MAIN_THREAD("RequestUserAuthorization");
    return CreateManagedAsyncOperation(GetUserAuthorizationManager().RequestUserAuthorization(mode));
}

ScriptingBool Application_CUSTOM_HasUserAuthorization(int mode)
{
    TOVIX_BINDING_MAIN_THREAD("HasUserAuthorization");
    return GetUserAuthorizationManager().HasUserAuthorization(mode);
}

void Application_CUSTOM_ReplyToUserAuthorizationRequest(ScriptingBool reply, ScriptingBool remember)
{
    TOVIX_BINDING_MAIN_THREAD("ReplyToUserAuthorizationRequest");
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply != 0, remember != 0);
}

// Lets a script read which mode the manager has been asked for, so that a dialog can word its
// question before it replies.
int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    TOVIX_BINDING_MAIN_THREAD("GetUserAuthorizationRequestMode_Internal");
    return GetUserAuthorizationManager().GetRequestedMode();
}

namespace
{
// The array's words are trusted only as methods the target's class (or a
// base) declares: anything else is never dereferenced.
bool IsMethodOfClassOf(MonoObject* target, MonoMethod* method)
{
    // Walks from the target's own class up to the root, so inherited methods are accepted as well.
    // Only pointers are compared, which is why a garbage word can be tested without reading
    // through it.
    for (MonoClass* klass = mono_object_get_class(target); klass != nullptr; klass = mono_class_get_parent(klass))
    {
        // The iterator is Mono's cursor over one class and has to start at null again for every
        // class in the chain.
        void* iterator = nullptr;
        while (MonoMethod* declared = mono_class_get_methods(klass, &iterator))
            if (declared == method)
                return true;
    }
    return false;
}

// Each argument as the parameter takes it: a value of exactly its class, or
// null or an instance for a reference parameter; by-reference parameters are
// not offered.
bool ArgumentsFit(MonoMethodSignature* signature, MonoArray* parameters, uintptr_t count)
{
    // The parameter types come from a cursor that moves on with each call, so arguments and types
    // stay paired only if every round fetches exactly one.
    void* iterator = nullptr;
    for (uintptr_t i = 0; i < count; ++i)
    {
        MonoType* type = mono_signature_get_params(signature, &iterator);
        // A by-reference parameter expects the address of a variable, which the prepared argument
        // list does not provide.
        if (type == nullptr || mono_type_is_byref(type))
            return false;
        MonoClass* parameterClass = mono_class_from_mono_type(type);
        MonoObject* argument = mono_array_get(parameters, MonoObject*, i);
        if (mono_class_is_valuetype(parameterClass))
        {
            // The class must be identical, with no numeric conversion: a boxed int does not fit a
            // long or an enum parameter. Null has no contents to unbox and is refused too.
            if (argument == nullptr || mono_object_get_class(argument) != parameterClass)
                return false;
        }
        else if (argument != nullptr && mono_object_isinst(argument, parameterClass) == nullptr)
            return false;
    }
    return true;
}
} // namespace

// The handle keeps an array of method handles alive; each listener runs even
// when an earlier one throws.
void WeakListenerBindings_CUSTOM_InvokeCallbacks(MonoObject* target, int gcHandle, MonoArray* parameters)
{
    TOVIX_BINDING_MAIN_THREAD("InvokeCallbacks");
    if (target == nullptr)
        return;
    // The target can be gone if the handle is weak and its array has been collected; there is then
    // nothing to call.
    MonoObject* held = scripting_gchandle_get_target(ScriptingGCHandle(gcHandle));
    if (held == nullptr)
        return;
    // Read as method handles only when it is an array of machine words.
    MonoClass* heldClass = mono_object_get_class(held);
    // Rank 1 and element type IntPtr are both needed, since the cast below reinterprets the
    // object's memory as a one-dimensional array of pointers.
    if (mono_class_get_rank(heldClass) != 1 || mono_class_get_element_class(heldClass) != mono_get_intptr_class())
        return;
    MonoArray* methods = reinterpret_cast<MonoArray*>(held);
    // A listener may free the handle: the array it named stays for this walk.
    const ScriptingGCHandle keep = scripting_gchandle_new(held);
    // The arguments as the runtime takes them: value types by their boxed contents.
    const uintptr_t argumentCount = parameters != nullptr ? mono_array_length(parameters) : 0;
    // Built once and shared by all listeners. The entries are pointers into the objects of the
    // parameters array, not copies. A null array counts as zero arguments, so then only methods
    // without parameters are called.
    std::vector<void*> arguments(argumentCount);
    for (uintptr_t i = 0; i < argumentCount; ++i)
    {
        MonoObject* argument = mono_array_get(parameters, MonoObject*, i);
        // Mono's invoke expects a pointer to the raw value for value types and the object itself
        // for reference types. A boxed int is therefore passed as the address of its int, while a
        // string is passed as it is and null stays null.
        arguments[i] = argument != nullptr && mono_class_is_valuetype(mono_object_get_class(argument))
                           ? mono_object_unbox(argument)
                           : argument;
    }
    const uintptr_t count = mono_array_length(methods);
    for (uintptr_t i = 0; i < count; ++i)
    {
        MonoMethod* method = mono_array_get(methods, MonoMethod*, i);
        // The order matters: the signature may be read only after the word has been recognised as
        // a real method of the target's class.
        if (method == nullptr || !IsMethodOfClassOf(target, method))
            continue;
        // A listener taking other arguments would read past the array, or
        // take one value for another.
        MonoMethodSignature* signature = mono_method_signature(method);
        // The count is compared first, because ArgumentsFit reads one parameter and one array
        // element per argument and relies on both having that many.
        if (mono_signature_get_param_count(signature) != argumentCount ||
            !ArgumentsFit(signature, parameters, argumentCount))
            continue;
        MonoException* exception = nullptr;
        // A managed exception is caught into the local variable and does not unwind through this
        // loop. It is reset for each listener, so one failure is logged once and the walk goes on.
        Scripting::InvokeGuarded(method, target, arguments.data(), &exception);
        if (exception != nullptr)
            Scripting::LogException(exception, 0, "Error Invoking TovixEvent");
    }
    // Reached after the whole walk, as skipped listeners use continue and thrown exceptions are
    // caught. An early return added to the loop would leak this handle and keep the array alive.
    scripting_gchandle_free(keep);
}

// The list is written once and expanded by the table macro below, so a new call needs its function
// above and one row here. The managed class is part of the name, which is how a second class can
// share the table.
#define TOVIX_APPLICATION_ICALLS(X)                                                                             \
    X("TovixEngine.Application::Quit", Application_CUSTOM_Quit)                                                \
    X("TovixEngine.Application::CancelQuit", Application_CUSTOM_CancelQuit)                                    \
    X("TovixEngine.Application::get_loadedLevel", Application_Get_Custom_PropLoadedLevel)                      \
    X("TovixEngine.Application::get_loadedLevelName", Application_Get_Custom_PropLoadedLevelName)              \
    X("TovixEngine.Application::LoadLevelAsync", Application_CUSTOM_LoadLevelAsync)                            \
    X("TovixEngine.Application::get_isLoadingLevel", Application_Get_Custom_PropIsLoadingLevel)                \
    X("TovixEngine.Application::get_levelCount", Application_Get_Custom_PropLevelCount)                       \
    X("TovixEngine.Application::GetStreamProgressForLevelByName",                                              \
      Application_CUSTOM_GetStreamProgressForLevelByName)                                                      \
    X("TovixEngine.Application::GetStreamProgressForLevel", Application_CUSTOM_GetStreamProgressForLevel)      \
    X("TovixEngine.Application::get_streamedBytes", Application_Get_Custom_PropStreamedBytes)                  \
    X("TovixEngine.Application::CanStreamedLevelBeLoadedByName",                                               \
      Application_CUSTOM_CanStreamedLevelBeLoadedByName)                                                       \
    X("TovixEngine.Application::CanStreamedLevelBeLoaded", Application_CUSTOM_CanStreamedLevelBeLoaded)        \
    X("TovixEngine.Application::get_isPlaying", Application_Get_Custom_PropIsPlaying)                          \
    X("TovixEngine.Application::get_isEditor", Application_Get_Custom_PropIsEditor)                           \
    X("TovixEngine.Application::get_isWebPlayer", Application_Get_Custom_PropIsWebPlayer)                     \
    X("TovixEngine.Application::get_platform", Application_Get_Custom_PropPlatform)                            \
    X("TovixEngine.Application::CaptureScreenshot", Application_CUSTOM_CaptureScreenshot)                      \
    X("TovixEngine.Application::get_runInBackground", Application_Get_Custom_PropRunInBackground)              \
    X("TovixEngine.Application::set_runInBackground", Application_Set_Custom_PropRunInBackground)              \
    X("TovixEngine.Application::DontDestroyOnLoad", Application_CUSTOM_DontDestroyOnLoad)                      \
    X("TovixEngine.Application::get_dataPath", Application_Get_Custom_PropDataPath)                            \
    X("TovixEngine.Application::get_streamingAssetsPath", Application_Get_Custom_PropStreamingAssetsPath)      \
    X("TovixEngine.Application::get_persistentDataPath", Application_Get_Custom_PropPersistentDataPath)        \
    X("TovixEngine.Application::get_temporaryCachePath", Application_Get_Custom_PropTemporaryCachePath)        \
    X("TovixEngine.Application::get_srcValue", Application_Get_Custom_PropSrcValue)                            \
    X("TovixEngine.Application::get_absoluteURL", Application_Get_Custom_PropAbsoluteURL)                      \
    X("TovixEngine.Application::Internal_ExternalCall", Application_CUSTOM_Internal_ExternalCall)              \
    X("TovixEngine.Application::get_tovixVersion", Application_Get_Custom_PropTovixVersion)                    \
    X("TovixEngine.Application::GetBuildTovixVersion", Application_CUSTOM_GetBuildTovixVersion)                \
    X("TovixEngine.Application::GetNumericTovixVersion", Application_CUSTOM_GetNumericTovixVersion)            \
    X("TovixEngine.Application::get_webSecurityEnabled", Application_Get_Custom_PropWebSecurityEnabled)        \
    X("TovixEngine.Application::get_webSecurityHostUrl", Application_Get_Custom_PropWebSecurityHostUrl)        \
    X("TovixEngine.Application::OpenURL", Application_CUSTOM_OpenURL)                                          \
    X("TovixEngine.Application::CommitSuicide", Application_CUSTOM_CommitSuicide)                              \
    X("TovixEngine.Application::get_targetFrameRate", Application_Get_Custom_PropTargetFrameRate)              \
    X("TovixEngine.Application::set_targetFrameRate", Application_Set_Custom_PropTargetFrameRate)              \
    X("TovixEngine.Application::get_systemLanguage", Application_Get_Custom_PropSystemLanguage)                \
    X("TovixEngine.Application::SetLogCallbackDefined", Application_CUSTOM_SetLogCallbackDefined)              \
    X("TovixEngine.Application::get_backgroundLoadingPriority",                                                \
      Application_Get_Custom_PropBackgroundLoadingPriority)                                                    \
    X("TovixEngine.Application::set_backgroundLoadingPriority",                                                \
      Application_Set_Custom_PropBackgroundLoadingPriority)                                                    \
    X("TovixEngine.Application::get_internetReachability", Application_Get_Custom_PropInternetReachability)    \
    X("TovixEngine.Application::RequestUserAuthorization", Application_CUSTOM_RequestUserAuthorization)        \
    X("TovixEngine.Application::HasUserAuthorization", Application_CUSTOM_HasUserAuthorization)                \
    X("TovixEngine.Application::ReplyToUserAuthorizationRequest",                                              \
      Application_CUSTOM_ReplyToUserAuthorizationRequest)                                                      \
    X("TovixEngine.Application::GetUserAuthorizationRequestMode_Internal",                                     \
      Application_CUSTOM_GetUserAuthorizationRequestMode_Internal)                                             \
    X("TovixEngine.WeakListenerBindings::InvokeCallbacks", WeakListenerBindings_CUSTOM_InvokeCallbacks)

TOVIX_ICALL_TABLES(TovixEngineApplication, TOVIX_APPLICATION_ICALLS)
} // namespace

void ExportTovixEngineApplication()
{
    RegisterTovixEngineApplicationTable();
    // Installed together with the calls, so the authorisation manager can put up its dialog
    // without knowing any script class itself.
    SetUserAuthorizationDialogFactory(&AddUserAuthorizationDialog);
}
