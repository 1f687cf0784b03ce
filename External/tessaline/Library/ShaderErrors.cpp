/*
 * Collects the problems of one shader in an ordered set and turns them into log lines. Both ways
 * of adding end in the same insert, where the ordering operator decides the place of an entry and
 * whether it is a duplicate. HasErrors relies on that order and looks at the first entry alone.
 * LogErrors walks the set, has FormatShaderErrorForLog build the text and the file for an entry,
 * and passes both to the log with a mode for warning or error.
 */
#include "External/tessaline/Library/ShaderErrors.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>

namespace
{
// Byte-wise over the common prefix, then the shorter first.
int CompareBytes(const std::string& a, const std::string& b)
{
    return a.compare(b);
}

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass writes nothing and returns the length needed. It reads a copy because a
    // va_list cannot be used again once vsnprintf has consumed it.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0)
    {
        // One extra byte takes the terminator that vsnprintf writes; the last resize cuts it off
        // again.
        text.resize(size_t(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, args);
        text.resize(size_t(length));
    }
    va_end(args);
    return text;
}
}

bool ShaderErrors::ShaderError::operator<(const ShaderError& other) const
{
    if (warning != other.warning)
        return !warning; // errors first
    // Two entries that tie on all five comparisons are one entry to the set, so a field added here
    // also makes more entries distinct.
    if (const int c = CompareBytes(file, other.file))
        return c < 0;
    if (line != other.line)
        return line < other.line;
    if (platform != other.platform)
        return platform < other.platform;
    return CompareBytes(message, other.message) < 0;
}

void ShaderErrors::AddShaderError(const std::string& message, int line, bool warning, bool programError)
{
    ShaderError error;
    error.message = message;
    error.platform = -1;
    error.line = line;
    error.warning = warning;
    error.programError = programError;
    m_Errors.insert(error);
}

void ShaderErrors::AddShaderError(const ShaderError& error)
{
    m_Errors.insert(error);
}

void ShaderErrors::ClearNonProgramErrors()
{
    for (ErrorContainer::iterator it = m_Errors.begin(); it != m_Errors.end();)
    {
        if (!it->programError)
            it = m_Errors.erase(it);
        else
            ++it;
    }
}

bool ShaderErrors::HasErrors() const
{
    // Errors sort before warnings.
    return !m_Errors.empty() && !m_Errors.begin()->warning;
}

void FormatShaderErrorForLog(const ShaderErrors::ShaderError& error, const char* shaderName, const char* fileName,
                             std::string& outText, std::string& outFile)
{
    outText = FormatText("Shader %s in '%s': %s", error.warning ? "warning" : "error", shaderName, error.message.c_str());
    outFile = fileName;
    if (error.line > 0)
    {
        if (!error.file.empty())
        {
            outText += FormatText(" at %s(%i)", error.file.c_str(), error.line);
            outFile = error.file;
        }
        else
        {
            outText += FormatText(" at line %i", error.line);
        }
    }
    if (!error.messageDetails.empty())
    {
        outText += "\n\n";
        outText += error.messageDetails;
    }
}

void ShaderErrors::LogErrors(const char* shaderName, const char* fileName, const Object* context, int instanceID) const
{
    // Warnings and errors of shader assets: classified by the log channel as
    // warning and error, without a stack trace.
    const int kWarningMode = 0x40084;
    const int kErrorMode = 0x40044;
    for (const ShaderError& error : m_Errors)
    {
        std::string text, file;
        FormatShaderErrorForLog(error, shaderName, fileName, text, file);
        DebugStringToFile(text.c_str(), 0, file.c_str(), error.line, error.warning ? kWarningMode : kErrorMode, instanceID, instanceID);
    }
}
