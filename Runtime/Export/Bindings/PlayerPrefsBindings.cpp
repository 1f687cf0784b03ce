// Internal calls of TovixEngine.PlayerPrefs over the player's preference
// store: typed values under keys in which "@" reads as "_". Storing never
// fails, so the setters always answer true.
#include <string>
#include "Runtime/Export/BindingFrame.h"
#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
std::string TextOf(ICallString text)
{
    return text.IsNull() ? std::string() : text.AsUTF8();
}

ScriptingBool PlayerPrefs_CUSTOM_TrySetInt(ICallString key, int value)
{
    TOVIX_BINDING_MAIN_THREAD("TrySetInt");
    return PlayerPrefs::SetInt(TextOf(key), value);
}

ScriptingBool PlayerPrefs_CUSTOM_TrySetFloat(ICallString key, float value)
{
    TOVIX_BINDING_MAIN_THREAD("TrySetFloat");
    return PlayerPrefs::SetFloat(TextOf(key), value);
}

ScriptingBool PlayerPrefs_CUSTOM_TrySetSetString(ICallString key, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("TrySetSetString");
    return PlayerPrefs::SetString(TextOf(key), TextOf(value));
}

int PlayerPrefs_CUSTOM_GetInt(ICallString key, int defaultValue)
{
    TOVIX_BINDING_MAIN_THREAD("GetInt");
    return PlayerPrefs::GetInt(TextOf(key), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(ICallString key, float defaultValue)
{
    TOVIX_BINDING_MAIN_THREAD("GetFloat");
    return PlayerPrefs::GetFloat(TextOf(key), defaultValue);
}

MonoString* PlayerPrefs_CUSTOM_GetString(ICallString key, ICallString defaultValue)
{
    TOVIX_BINDING_MAIN_THREAD("GetString");
    const std::string value = PlayerPrefs::GetString(TextOf(key), TextOf(defaultValue));
    return scripting_string_new(value.c_str(), unsigned(value.size()));
}

ScriptingBool PlayerPrefs_CUSTOM_HasKey(ICallString key)
{
    TOVIX_BINDING_MAIN_THREAD("HasKey");
    return PlayerPrefs::HasKey(TextOf(key));
}

void PlayerPrefs_CUSTOM_DeleteKey(ICallString key)
{
    TOVIX_BINDING_MAIN_THREAD("DeleteKey");
    PlayerPrefs::DeleteKey(TextOf(key));
}

void PlayerPrefs_CUSTOM_DeleteAll()
{
    TOVIX_BINDING_MAIN_THREAD("DeleteAll");
    PlayerPrefs::DeleteAll();
}

void PlayerPrefs_CUSTOM_Save()
{
    TOVIX_BINDING_MAIN_THREAD("Save");
    PlayerPrefs::Sync();
}
} // namespace

void ExportPlayerPrefsBindings()
{
    RegisterInternalCall("TovixEngine.PlayerPrefs::TrySetInt", &PlayerPrefs_CUSTOM_TrySetInt);
    RegisterInternalCall("TovixEngine.PlayerPrefs::TrySetFloat", &PlayerPrefs_CUSTOM_TrySetFloat);
    RegisterInternalCall("TovixEngine.PlayerPrefs::TrySetSetString", &PlayerPrefs_CUSTOM_TrySetSetString);
    RegisterInternalCall("TovixEngine.PlayerPrefs::GetInt", &PlayerPrefs_CUSTOM_GetInt);
    RegisterInternalCall("TovixEngine.PlayerPrefs::GetFloat", &PlayerPrefs_CUSTOM_GetFloat);
    RegisterInternalCall("TovixEngine.PlayerPrefs::GetString", &PlayerPrefs_CUSTOM_GetString);
    RegisterInternalCall("TovixEngine.PlayerPrefs::HasKey", &PlayerPrefs_CUSTOM_HasKey);
    RegisterInternalCall("TovixEngine.PlayerPrefs::DeleteKey", &PlayerPrefs_CUSTOM_DeleteKey);
    RegisterInternalCall("TovixEngine.PlayerPrefs::DeleteAll", &PlayerPrefs_CUSTOM_DeleteAll);
    RegisterInternalCall("TovixEngine.PlayerPrefs::Save", &PlayerPrefs_CUSTOM_Save);
}
