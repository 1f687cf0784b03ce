// Internal calls of TovixEngine.PlayerPrefs over the player's preference
// store: typed values under keys in which "@" reads as "_". Storing never
// fails, so the setters always answer true.
#include <string>
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"

namespace
{
// A surrogate without its pair is stored as U+FFFD: two such keys would be
// one preference, and a value would not read back as written. NULs are kept.
void RequireStorableText(const char* member, const ICallString& text)
{
    // Applied to keys in reads as well as writes. Keys ending in the lone surrogates D800 and D801
    // would both become the same text ending in U+FFFD, so a lookup could find another key's
    // preference.
    if (text.ContainsUnpairedSurrogate())
        Scripting::RaiseArgumentException("%s: the text holds a surrogate without its pair, which cannot be stored", member);
}

ScriptingBool PlayerPrefs_CUSTOM_TrySetInt(ICallString key, int value)
{
    TOVIX_BINDING_MAIN_THREAD("TrySetInt");
    // The message names PlayerPrefs.SetInt rather than the TrySetInt registered below. The other
    // setters follow the same pattern.
    RequireStorableText("PlayerPrefs.SetInt", key);
    return PlayerPrefs::SetInt(key.AsUTF8(), value);
}

ScriptingBool PlayerPrefs_CUSTOM_TrySetFloat(ICallString key, float value)
{
    TOVIX_BINDING_MAIN_THREAD("TrySetFloat");
    RequireStorableText("PlayerPrefs.SetFloat", key);
    return PlayerPrefs::SetFloat(key.AsUTF8(), value);
}

// The doubled "Set" is part of the name registered below and must stay the same in both places.
ScriptingBool PlayerPrefs_CUSTOM_TrySetSetString(ICallString key, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("TrySetSetString");
    RequireStorableText("PlayerPrefs.SetString", key);
    // Both texts are checked before the store is touched, so a bad value cannot leave a key behind
    // without it.
    RequireStorableText("PlayerPrefs.SetString", value);
    return PlayerPrefs::SetString(key.AsUTF8(), value.AsUTF8());
}

int PlayerPrefs_CUSTOM_GetInt(ICallString key, int defaultValue)
{
    TOVIX_BINDING_MAIN_THREAD("GetInt");
    RequireStorableText("PlayerPrefs.GetInt", key);
    return PlayerPrefs::GetInt(key.AsUTF8(), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(ICallString key, float defaultValue)
{
    TOVIX_BINDING_MAIN_THREAD("GetFloat");
    RequireStorableText("PlayerPrefs.GetFloat", key);
    return PlayerPrefs::GetFloat(key.AsUTF8(), defaultValue);
}

MonoString* PlayerPrefs_CUSTOM_GetString(ICallString key, ICallString defaultValue)
{
    TOVIX_BINDING_MAIN_THREAD("GetString");
    // Only the key is checked. The default is just the fallback answer and is not being stored.
    RequireStorableText("PlayerPrefs.GetString", key);
    const std::string value = PlayerPrefs::GetString(key.AsUTF8(), defaultValue.AsUTF8());
    // The stored text is UTF-8, and a new managed string is made from it on every call.
    return scripting_string_new(value);
}

ScriptingBool PlayerPrefs_CUSTOM_HasKey(ICallString key)
{
    TOVIX_BINDING_MAIN_THREAD("HasKey");
    RequireStorableText("PlayerPrefs.HasKey", key);
    return PlayerPrefs::HasKey(key.AsUTF8());
}

void PlayerPrefs_CUSTOM_DeleteKey(ICallString key)
{
    TOVIX_BINDING_MAIN_THREAD("DeleteKey");
    RequireStorableText("PlayerPrefs.DeleteKey", key);
    // The key is checked here too, or a malformed one could delete the preference of a different
    // key.
    PlayerPrefs::DeleteKey(key.AsUTF8());
}

void PlayerPrefs_CUSTOM_DeleteAll()
{
    TOVIX_BINDING_MAIN_THREAD("DeleteAll");
    PlayerPrefs::DeleteAll();
}

void PlayerPrefs_CUSTOM_Save()
{
    TOVIX_BINDING_MAIN_THREAD("Save");
    // None of the setters or deletes above calls Sync, so this is the only call here that asks for
    // it.
    PlayerPrefs::Sync();
}
} // namespace

void ExportPlayerPrefsBindings()
{
    // These calls are registered one by one. Each function's parameters must agree with the
    // managed declaration of that name, which the C++ compiler cannot check.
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
