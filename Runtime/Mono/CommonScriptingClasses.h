#pragma once
// Handles of the managed classes and methods that engine code uses, looked
// up once after the script assemblies load instead of by name at each use.
// A zero-filled record (null classes, null methods) is the valid empty state;
// a row that was not found stays null and its users skip their work.
// Filled and cleared on the main thread; read-only while scripts run.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct CommonScriptingClasses
{
    // Bases of scripts, math and data structs.
    MonoClass* dazuRavodorud = nullptr;
    MonoClass* component = nullptr;
    MonoClass* scriptableObject = nullptr;
    MonoClass* vector2 = nullptr;
    MonoClass* vector3 = nullptr;
    MonoClass* vector4 = nullptr;
    MonoClass* rect = nullptr;
    MonoClass* rectOffset = nullptr;
    MonoClass* quaternion = nullptr;
    MonoClass* matrix4x4 = nullptr;
    MonoClass* bounds = nullptr;
    MonoClass* resolution = nullptr;
    MonoClass* particle = nullptr;
    MonoClass* color = nullptr;
    MonoClass* color32 = nullptr;
    MonoClass* raycastHit = nullptr;
    MonoClass* raycastHit2D = nullptr;
    MonoClass* animationState = nullptr;
    MonoClass* collider = nullptr;
    MonoClass* camera = nullptr;
    MonoClass* renderTexture = nullptr;
    MonoClass* layerMask = nullptr;
    MonoClass* serializeField = nullptr;
    // Core-library types.
    MonoClass* systemEnum = nullptr;
    MonoClass* iEnumerator = nullptr;
    MonoClass* systemObject = nullptr;
    MonoClass* intPtr = nullptr;
    MonoClass* uInt16 = nullptr;
    MonoClass* uInt32 = nullptr;
    MonoClass* int16 = nullptr;
    MonoClass* boolean = nullptr;
    MonoClass* multicastDelegate = nullptr;
    MonoClass* byte = nullptr;
    MonoClass* int32 = nullptr;
    MonoClass* int64 = nullptr;
    MonoClass* string = nullptr;
    MonoClass* floatSingle = nullptr;
    MonoClass* floatDouble = nullptr;
    // Coroutines and loading.
    MonoClass* waitForSeconds = nullptr;
    MonoClass* waitForFixedUpdate = nullptr;
    MonoClass* waitForEndOfFrame = nullptr;
    MonoClass* characterInfo = nullptr;
    ScriptingMethodMono fontInvokeTextureRebuilt;
    MonoClass* assetBundleCreateRequest = nullptr;
    MonoClass* www = nullptr;
    MonoClass* mesh = nullptr;
    MonoClass* coroutine = nullptr;
    MonoClass* collision = nullptr;
    MonoClass* contactPoint = nullptr;
    MonoClass* controllerColliderHit = nullptr;
    MonoClass* collision2D = nullptr;
    MonoClass* contactPoint2D = nullptr;
    MonoClass* event = nullptr;
    MonoClass* engineObject = nullptr;
    // Field serialization attributes.
    MonoClass* hideInInspector = nullptr;
    MonoClass* formerlySerializedAsAttribute = nullptr;
    MonoClass* serializePrivateVariables = nullptr;
    MonoClass* iSerializationCallbackReceiver = nullptr;
    ScriptingMethodMono onBeforeSerialize;
    ScriptingMethodMono onAfterDeserialize;
    // Networking.
    MonoClass* rpc = nullptr;
    MonoClass* hostData = nullptr;
    MonoClass* bitStream = nullptr;
    MonoClass* networkPlayer = nullptr;
    MonoClass* networkViewID = nullptr;
    MonoClass* networkMessageInfo = nullptr;
    MonoClass* guiStyle = nullptr;
    MonoClass* textGenerator = nullptr;
    MonoClass* animationCurve = nullptr;
    MonoClass* keyframe = nullptr;
    MonoClass* boneWeight = nullptr;
    // Helper methods the engine calls back.
    ScriptingMethodMono setupCoroutineInvokeMember;
    ScriptingMethodMono setupCoroutineInvokeStatic;
    ScriptingMethodMono checkIsEditorScript;
    ScriptingMethodMono extractStackTrace;
    ScriptingMethodMono extractStringFromException;
    ScriptingMethodMono postprocessStacktrace;
    ScriptingMethodMono iEnumeratorMoveNext;
    ScriptingMethodMono callLogCallback;
    ScriptingMethodMono iEnumeratorCurrent;
    ScriptingMethodMono iDisposableDispose;
    ScriptingMethodMono getRequiredComponents;
    ScriptingMethodMono getParentTypeDisallowingMultipleInclusion;
    ScriptingMethodMono beginGUI;
    ScriptingMethodMono endGUI;
    ScriptingMethodMono callGUIWindowDelegate;
    // Terrain, animation, downloads.
    MonoClass* terrain = nullptr;
    MonoClass* detailPrototype = nullptr;
    MonoClass* treePrototype = nullptr;
    MonoClass* treeInstance = nullptr;
    MonoClass* splatPrototype = nullptr;
    MonoClass* animationEvent = nullptr;
    MonoClass* assetBundleRequest = nullptr;
    MonoClass* resourceRequest = nullptr;
    MonoClass* asyncOperation = nullptr;
    MonoClass* cacheIndex = nullptr;
    MonoClass* cachedFile = nullptr;
    MonoClass* guiEvent = nullptr; // the same class as `event`, a second handle
    MonoClass* imageEffectOpaque = nullptr;
    MonoClass* imageEffectTransformsToLDR = nullptr;
    ScriptingMethodMono makeMasterEventCurrent;
    ScriptingMethodMono doSendMouseEvents;
    ScriptingMethodMono setProjectFolder;
    MonoClass* gradient = nullptr;
    MonoClass* gradientColorKey = nullptr;
    MonoClass* gradientAlphaKey = nullptr;
    MonoClass* proceduralPropertyDescription = nullptr;
    MonoClass* animatorStateInfo = nullptr;
    MonoClass* animatorTransitionInfo = nullptr;
    MonoClass* animationInfo = nullptr;
    MonoClass* floatSingleArray = nullptr;
    MonoClass* skeletonBone = nullptr;
    MonoClass* humanBone = nullptr;
    MonoClass* uiVertex = nullptr;
    MonoClass* uiCharInfo = nullptr;
    MonoClass* uiLineInfo = nullptr;
    // Game Center results.
    MonoClass* gameCenterPlatform = nullptr;
    MonoClass* gcScoreData = nullptr;
    MonoClass* gcAchievementData = nullptr;
    MonoClass* gcAchievementDescriptionData = nullptr;
    MonoClass* gcUserProfileData = nullptr;
    MonoClass* webCamDevice = nullptr;
    MonoClass* display = nullptr;
    ScriptingMethodMono recreateDisplayList;
    ScriptingMethodMono fireDisplaysUpdated;
    // Called when a GUI pass ends with an exception.
    ScriptingMethodMono endGUIFromException;
};

// Finds every row through the script manager's assemblies; a missing required
// row is logged and left null.
void FillCommonScriptingClasses(CommonScriptingClasses& common);
void ClearCommonScriptingClasses(CommonScriptingClasses& common);
// The method, searching base classes, with any parameter count; null (logged) when absent.
ScriptingMethodMono RequireMethod(const char* nameSpace, const char* assemblyName, const char* className,
                                  const char* methodName);
