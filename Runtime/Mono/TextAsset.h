#pragma once
// An asset of raw text or bytes; the base of script, shader and shader
// program assets. Stored: the name, "m_Script" (any bytes), "m_PathName".

#include <string>
#include "Runtime/BaseClasses/NamedObject.h"

class TextAsset : public NamedObject
{
    REGISTER_DERIVED_CLASS(TextAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Text that is not valid UTF-8 keeps only its bytes up to 126 unless
    // keepInvalidText is set (the runtime cannot make a string of it).
    virtual bool SetScript(const std::string& text, bool keepInvalidText);
    virtual bool SetScript(const std::string& text) { return SetScript(text, false); }
    virtual const std::string& GetScriptClassName() const;
    void SetScriptDontDirty(const std::string& text) { m_Script = text; }
    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }

    void AwakeFromLoad(AwakeFromLoadMode) override {}

protected:
    std::string m_Script;
    std::string m_PathName;
};

bool IsValidUTF8Text(const std::string& text);
