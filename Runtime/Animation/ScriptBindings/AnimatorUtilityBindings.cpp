// Internal calls of the managed AnimatorUtility: optimising and de-optimising
// a character's Transform hierarchy. Main thread only.
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/OptimizeTransformHierarchy.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

#include <string>
#include <vector>

namespace
{
typedef ReadOnlyScriptingObjectOfType<Tovix::GameObject> GameObjectArg;

// A null array reads as empty, a null element as "".
void StringScriptingToVector(MonoArray* array, std::vector<std::string>& out)
{
    // Sized once up front, so entry i of the result always matches element i of the managed array,
    // null elements included.
    out.resize(scripting_array_length_safe(array));
    for (size_t i = 0; i < out.size(); ++i)
    {
        MonoString* element = Scripting::GetScriptingArrayStringElementNoRefImpl(array, int(i));
        out[i] = element != nullptr ? scripting_cpp_string_for(element) : std::string();
    }
}

// The game object is resolved before the path vector exists, because a raise skips C++ destructors
// and would leak the strings.
void AnimatorUtility_CUSTOM_OptimizeTransformHierarchy(GameObjectArg go, MonoArray* exposedTransforms)
{
    TOVIX_BINDING_MAIN_THREAD("OptimizeTransformHierarchy");
    Tovix::GameObject& target = GetRefOrRaise(go);
    std::vector<std::string> paths;
    StringScriptingToVector(exposedTransforms, paths);
    // An empty list is handed over as a null pointer with count 0, since data() of an empty vector
    // may or may not be null. The pointer refers to the local vector and is valid only until this
    // function returns.
    OptimizeTransformHierarchy(target, paths.empty() ? nullptr : paths.data(), paths.size());
}

void AnimatorUtility_CUSTOM_DeoptimizeTransformHierarchy(GameObjectArg go)
{
    TOVIX_BINDING_MAIN_THREAD("DeoptimizeTransformHierarchy");
    DeoptimizeTransformHierarchy(GetRefOrRaise(go));
}

// Each row pairs the managed name with the function that serves it; a new call needs a row here.
#define TOVIX_ANIMATOR_UTILITY_ICALLS(X)                                                                               \
    X("TovixEngine.AnimatorUtility::OptimizeTransformHierarchy", AnimatorUtility_CUSTOM_OptimizeTransformHierarchy)    \
    X("TovixEngine.AnimatorUtility::DeoptimizeTransformHierarchy", AnimatorUtility_CUSTOM_DeoptimizeTransformHierarchy)

// The first argument becomes part of the name of the registration function called below, so the
// two must be renamed together.
TOVIX_ICALL_TABLES(AnimatorUtility, TOVIX_ANIMATOR_UTILITY_ICALLS)
} // namespace

void ExportAnimatorUtilityBindings()
{
    RegisterAnimatorUtilityTable();
}
