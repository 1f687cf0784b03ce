#pragma once
// Managed TovixEngine.GUIContent objects as the native controls take them:
// text, image (as its instance ID) and tooltip. A null content logs a warning
// and converts to empty content.

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// Fills the one shared temporary content; valid until the next conversion.
// The characters are copied into buffers the content reuses, so a collector
// that moves managed strings cannot leave it pointing at stale memory.
GUIContent& MonoGUIContentToTempNative(MonoObject* content);
// The same into a second shared content, for calls that need two at once.
GUIContent& MonoGUIContentToTempPrefixLabel(MonoObject* content);
// Owned copies into a content of the caller's.
void MonoGUIContentToNative(MonoObject* content, GUIContent& out);
