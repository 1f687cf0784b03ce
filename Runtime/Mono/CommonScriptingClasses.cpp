#include "Runtime/Mono/CommonScriptingClasses.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <string>
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char kEngine[] = "TovixEngine.dll";
const char kCorlib[] = "mscorlib.dll";
const char kEngineNs[] = "TovixEngine";
const char kGameCenterNs[] = "TovixEngine.SocialPlatforms.GameCenter";

enum RowKind
{
    kRequired,  // engine assembly, logged when missing
    kOptional,  // engine assembly, belongs to an area that may not be built
    kCorlibClass, // core library, namespace System unless given
    kGameCenter,
    kBuiltin,   // engine image, reported by the script manager when missing
    kBuiltinOptional,
    kMethod,
    kEnumClass,
    kFloatArray // the one-dimensional array of floatSingle
};

struct Row
{
    RowKind kind;
    const char* className;
    MonoClass* CommonScriptingClasses::*classMember;
    const char* methodName = nullptr;
    ScriptingMethodMono CommonScriptingClasses::*methodMember = nullptr;
    const char* nameSpace = nullptr;
    const char* assembly = nullptr;
};

typedef CommonScriptingClasses C;
Row R(const char* name, MonoClass* C::*member) { return {kRequired, name, member}; }
Row O(const char* name, MonoClass* C::*member) { return {kOptional, name, member}; }
Row Sys(const char* name, MonoClass* C::*member, const char* nameSpace = "System")
{
    return {kCorlibClass, name, member, nullptr, nullptr, nameSpace, kCorlib};
}
Row G(const char* name, MonoClass* C::*member) { return {kGameCenter, name, member, nullptr, nullptr, kGameCenterNs}; }
Row M(const char* className, const char* method, ScriptingMethodMono C::*member, const char* nameSpace = kEngineNs,
      const char* assembly = kEngine)
{
    return {kMethod, className, nullptr, method, member, nameSpace, assembly};
}

// In lookup order; the rows' record order is the struct's.
const Row kRows[] = {
    R("DazuRavodorud", &C::dazuRavodorud), R("Component", &C::component), R("ScriptableObject", &C::scriptableObject),
    R("Vector2", &C::vector2), R("Vector3", &C::vector3), R("Vector4", &C::vector4), R("Rect", &C::rect),
    R("RectOffset", &C::rectOffset), R("Quaternion", &C::quaternion), R("Matrix4x4", &C::matrix4x4),
    R("Bounds", &C::bounds), R("Resolution", &C::resolution), R("Particle", &C::particle), R("Color", &C::color),
    R("Color32", &C::color32), O("RaycastHit", &C::raycastHit), O("RaycastHit2D", &C::raycastHit2D),
    O("AnimationState", &C::animationState), O("Collider", &C::collider), R("Camera", &C::camera),
    R("RenderTexture", &C::renderTexture), R("LayerMask", &C::layerMask),
    R("WaitForSeconds", &C::waitForSeconds), R("WaitForFixedUpdate", &C::waitForFixedUpdate),
    R("WaitForEndOfFrame", &C::waitForEndOfFrame), R("CharacterInfo", &C::characterInfo),
    M("Font", "InvokeTextureRebuilt_Internal", &C::fontInvokeTextureRebuilt),
    O("WWW", &C::www), O("Mesh", &C::mesh), R("Coroutine", &C::coroutine), O("Collision", &C::collision),
    O("ContactPoint", &C::contactPoint), O("ControllerColliderHit", &C::controllerColliderHit),
    O("Collision2D", &C::collision2D), O("ContactPoint2D", &C::contactPoint2D),
    R("Object", &C::engineObject), R("Event", &C::event), R("SerializeField", &C::serializeField),
    {kBuiltin, "SerializePrivateVariables", &C::serializePrivateVariables},
    {kBuiltin, "HideInInspector", &C::hideInInspector},
    {kBuiltinOptional, "FormerlySerializedAsAttribute", &C::formerlySerializedAsAttribute, nullptr, nullptr,
     "TovixEngine.Serialization"},
    R("ISerializationCallbackReceiver", &C::iSerializationCallbackReceiver),
    M("ISerializationCallbackReceiver", "OnBeforeSerialize", &C::onBeforeSerialize),
    M("ISerializationCallbackReceiver", "OnAfterDeserialize", &C::onAfterDeserialize),
    O("RPC", &C::rpc), O("HostData", &C::hostData), O("BitStream", &C::bitStream),
    O("NetworkPlayer", &C::networkPlayer), O("NetworkViewID", &C::networkViewID),
    O("NetworkMessageInfo", &C::networkMessageInfo), R("GUIStyle", &C::guiStyle),
    R("TextGenerator", &C::textGenerator), R("AnimationCurve", &C::animationCurve), R("BoneWeight", &C::boneWeight),
    O("Terrain", &C::terrain), O("DetailPrototype", &C::detailPrototype), O("TreePrototype", &C::treePrototype),
    O("TreeInstance", &C::treeInstance), O("SplatPrototype", &C::splatPrototype),
    R("AnimationEvent", &C::animationEvent), R("AssetBundleRequest", &C::assetBundleRequest),
    O("ResourceRequest", &C::resourceRequest), R("AsyncOperation", &C::asyncOperation),
    R("AssetBundleCreateRequest", &C::assetBundleCreateRequest), R("CacheIndex", &C::cacheIndex),
    O("CachedFile", &C::cachedFile), R("Keyframe", &C::keyframe), R("Event", &C::guiEvent),
    O("ImageEffectOpaque", &C::imageEffectOpaque), O("ImageEffectTransformsToLDR", &C::imageEffectTransformsToLDR),
    Sys("IEnumerator", &C::iEnumerator, "System.Collections"), Sys("Object", &C::systemObject),
    Sys("String", &C::string), Sys("Int32", &C::int32), Sys("Int64", &C::int64), Sys("Single", &C::floatSingle),
    Sys("Double", &C::floatDouble), Sys("Byte", &C::byte), Sys("IntPtr", &C::intPtr), Sys("UInt16", &C::uInt16),
    Sys("UInt32", &C::uInt32), Sys("Int16", &C::int16), Sys("Boolean", &C::boolean),
    Sys("MulticastDelegate", &C::multicastDelegate),
    M("AttributeHelperEngine", "GetRequiredComponents", &C::getRequiredComponents),
    M("AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion",
      &C::getParentTypeDisallowingMultipleInclusion),
    M("SetupCoroutine", "InvokeMember", &C::setupCoroutineInvokeMember),
    M("SetupCoroutine", "InvokeStatic", &C::setupCoroutineInvokeStatic),
    M("AttributeHelperEngine", "CheckIsEditorScript", &C::checkIsEditorScript),
    M("StackTraceUtility", "ExtractStackTrace", &C::extractStackTrace),
    M("StackTraceUtility", "ExtractStringFromExceptionInternal", &C::extractStringFromException),
    M("StackTraceUtility", "PostprocessStacktrace", &C::postprocessStacktrace),
    M("IEnumerator", "MoveNext", &C::iEnumeratorMoveNext, "System.Collections", kCorlib),
    M("Application", "CallLogCallback", &C::callLogCallback),
    M("IEnumerator", "get_Current", &C::iEnumeratorCurrent, "System.Collections", kCorlib),
    M("IDisposable", "Dispose", &C::iDisposableDispose, "System", kCorlib),
    M("GUIUtility", "BeginGUI", &C::beginGUI), M("GUIUtility", "EndGUI", &C::endGUI),
    M("GUIUtility", "EndGUIFromException", &C::endGUIFromException),
    M("GUI", "CallWindowDelegate", &C::callGUIWindowDelegate),
    M("Event", "Internal_MakeMasterEventCurrent", &C::makeMasterEventCurrent),
    M("SendMouseEvents", "DoSendMouseEvents", &C::doSendMouseEvents),
    M("StackTraceUtility", "SetProjectFolder", &C::setProjectFolder),
    {kEnumClass, "Enum", &C::systemEnum}, {kFloatArray, "Single[]", &C::floatSingleArray},
    R("Gradient", &C::gradient), R("GradientColorKey", &C::gradientColorKey),
    R("GradientAlphaKey", &C::gradientAlphaKey), O("ProceduralPropertyDescription", &C::proceduralPropertyDescription),
    R("AnimatorStateInfo", &C::animatorStateInfo), R("AnimatorTransitionInfo", &C::animatorTransitionInfo),
    O("AnimationInfo", &C::animationInfo), R("SkeletonBone", &C::skeletonBone), R("HumanBone", &C::humanBone),
    R("UIVertex", &C::uiVertex), R("UICharInfo", &C::uiCharInfo), R("UILineInfo", &C::uiLineInfo),
    G("GameCenterPlatform", &C::gameCenterPlatform), G("GcAchievementData", &C::gcAchievementData),
    G("GcAchievementDescriptionData", &C::gcAchievementDescriptionData), G("GcScoreData", &C::gcScoreData),
    G("GcUserProfileData", &C::gcUserProfileData), R("WebCamDevice", &C::webCamDevice), R("Display", &C::display),
    M("Display", "RecreateDisplayList", &C::recreateDisplayList),
    M("Display", "FireDisplaysUpdated", &C::fireDisplaysUpdated),
};

MonoClass* FindRequiredClass(const char* assembly, const char* nameSpace, const char* name, bool required)
{
    MonoClass* klass = scripting_class_from_fullname(assembly, nameSpace, name);
    if (klass == nullptr && required)
    {
        std::string message = std::string("Unable to find type [") + assembly + "]" + nameSpace + "." + name;
        ErrorString(message.c_str());
    }
    return klass;
}

void FillRow(const Row& row, CommonScriptingClasses& common)
{
    const char* nameSpace = row.nameSpace != nullptr ? row.nameSpace : kEngineNs;
    const char* assembly = row.assembly != nullptr ? row.assembly : kEngine;
    MonoManager* manager = GetMonoManagerPtr();
    switch (row.kind)
    {
    case kRequired:
    case kCorlibClass:
    case kGameCenter:
        common.*row.classMember = FindRequiredClass(assembly, nameSpace, row.className, true);
        break;
    case kOptional:
        common.*row.classMember = FindRequiredClass(assembly, nameSpace, row.className, false);
        break;
    case kBuiltin:
    case kBuiltinOptional:
        common.*row.classMember =
            manager != nullptr ? manager->GetBuiltinMonoClass(row.className, nameSpace, row.kind == kBuiltinOptional)
                               : nullptr;
        break;
    case kMethod:
        common.*row.methodMember = RequireMethod(nameSpace, assembly, row.className, row.methodName);
        break;
    case kEnumClass:
        common.*row.classMember = mono_get_enum_class();
        break;
    case kFloatArray:
        common.*row.classMember = common.floatSingle != nullptr ? scripting_array_class_get(common.floatSingle, 1) : nullptr;
        break;
    }
}
} // namespace

MonoClass* scripting_class_from_fullname(const char* assemblyName, const char* nameSpace, const char* className)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetMonoClassWithAssemblyName(className, nameSpace, assemblyName) : nullptr;
}

ScriptingMethodMono RequireMethod(const char* nameSpace, const char* assemblyName, const char* className,
                                  const char* methodName)
{
    MonoClass* klass = scripting_class_from_fullname(assemblyName, nameSpace, className);
    const ScriptingMethodMono method = Scripting::GetMethodWithSearchOptions(klass, methodName, 0);
    if (method.IsNull())
    {
        std::string message = std::string("Unable to find method ") + methodName + " in [" + assemblyName + "]" +
                              nameSpace + "." + className;
        ErrorString(message.c_str());
    }
    return method;
}

void FillCommonScriptingClasses(CommonScriptingClasses& common)
{
    for (const Row& row : kRows)
        FillRow(row, common);
}

void ClearCommonScriptingClasses(CommonScriptingClasses& common)
{
    common = CommonScriptingClasses();
}
