#pragma once
// The source of a shader program include. The player only loads these
// objects; nothing compiles or reads them.

#include "Runtime/BaseClasses/TextAsset.h"

#include <string>

class CGProgram : public TextAsset
{
    REGISTER_DERIVED_CLASS(CGProgram, TextAsset)
public:
    // The class name becomes the text's last path component.
    void SetCGProgram(const std::string& text);
    const std::string& GetScriptClassName() const override { return m_ScriptClassName; }
    const std::string& GetCGProgram() const { return m_CGProgram; }

private:
    std::string m_CGProgram;
    std::string m_ScriptClassName;
};
