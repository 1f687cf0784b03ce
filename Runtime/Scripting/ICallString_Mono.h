#pragma once
// The managed string argument of an internal call, as the binding receives
// it. It owns nothing and holds a raw managed reference: keep it on the
// stack of the internal call, never in native memory.

#include <string>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ICallString
{
public:
    explicit ICallString(void* string) : m_String(static_cast<MonoString*>(string)) {}

    bool IsNull() const { return m_String == nullptr; }
    // In UTF-16 code units; the string must not be null.
    int Length() const;
    // A null string reads as empty.
    std::string AsUTF8() const;
    operator std::string() const { return AsUTF8(); }
    // What some callers must refuse: a NUL unit (a path or URL would end
    // there) and a surrogate without its pair (it reads back as U+FFFD, so
    // two such strings would name one stored key). False for a null string.
    bool ContainsNul() const;
    bool ContainsUnpairedSurrogate() const;

    MonoString* GetScriptingString() const { return m_String; }
    void SetScriptingString(MonoString* string) { m_String = string; }
    // Replaces the string by a new empty one and returns it.
    MonoString* Clear();

private:
    MonoString* m_String;
};
