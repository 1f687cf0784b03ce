/*
 * Keeps the source text whole and derives the class name from it, the entire text when it has no
 * slash.
 */
#include "Runtime/Shaders/Assets/ShaderSupportScripts.h"

CGProgram::CGProgram(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

CGProgram::~CGProgram() = default;

void CGProgram::SetCGProgram(const std::string& text)
{
    m_CGProgram = text;
    const size_t slash = text.rfind('/');
    m_ScriptClassName = slash == std::string::npos ? text : text.substr(slash + 1);
}

IMPLEMENT_CLASS(CGProgram)
