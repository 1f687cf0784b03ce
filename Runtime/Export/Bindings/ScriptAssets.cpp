// Internal calls of TovixEngine.TextAsset: the content as text and as bytes.
#include <cstring>
#include <string>
#include "Runtime/BaseClasses/TextAsset.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<TextAsset> TextAssetArg;

// Up to the first zero byte, as text.
MonoString* TextAsset_Get_Custom_PropText(TextAssetArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_text");
    return scripting_string_new(GetRefOrRaise(self).GetScript().c_str());
}

// Every byte, zero bytes included; empty content gives an empty array.
MonoArray* TextAsset_Get_Custom_PropBytes(TextAssetArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_bytes");
    const char* data = GetRefOrRaise(self).GetScript().data();
    const size_t length = GetRefOrRaise(self).GetScript().size();
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().byte, 1, length);
    if (length != 0)
        std::memcpy(scripting_array_element_ptr(array, 0, 1), data, length);
    return array;
}
} // namespace

void ExportScriptAssets()
{
    RegisterInternalCall("TovixEngine.TextAsset::get_text", &TextAsset_Get_Custom_PropText);
    RegisterInternalCall("TovixEngine.TextAsset::get_bytes", &TextAsset_Get_Custom_PropBytes);
}
