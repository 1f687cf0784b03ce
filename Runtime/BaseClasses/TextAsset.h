#pragma once
// An asset of raw text or bytes: the base of shaders, shader program includes
// and script assets. Its stored form is the name, then "m_Script" and
// "m_PathName", each string aligned to 4 bytes.

#include "Runtime/BaseClasses/NamedObject.h"

#include <string>

class TextAsset : public NamedObject
{
    REGISTER_DERIVED_CLASS(TextAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    void AwakeFromLoad(AwakeFromLoadMode) override {}

    // keepInvalidText false: text that is not valid UTF-8 keeps only its
    // bytes of 126 and below.
    virtual bool SetScript(const std::string& text, bool keepInvalidText);
    virtual bool SetScript(const std::string& text) { return SetScript(text, false); }
    virtual const std::string& GetScriptClassName() const;

    void SetScriptDontDirty(const std::string& text) { m_Script = text; }
    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& path) { m_PathName = path; }

protected:
    std::string m_Script;
    std::string m_PathName;
};

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kHideInEditorMask);
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
}
