#pragma once
// The problems found while reading or compiling one shader: an ordered set
// without duplicates, so a problem reported twice is listed once and the
// listing order does not depend on the order of discovery (errors first, then
// by file, line, platform and message). Details and the program-error flag do
// not count for equality: the entry inserted first stays.
//
// Used by one thread at a time.

#include <set>
#include <string>

class Object;

class ShaderErrors
{
public:
    struct ShaderError
    {
        std::string message;
        std::string messageDetails; // e.g. compiler output; may be empty
        std::string file;           // may be empty
        int platform;               // -1 for none
        int line;                   // 0 or -1 for none
        bool warning;
        bool programError;          // from compiling an embedded GPU program

        bool operator<(const ShaderError& other) const;
    };

    typedef std::set<ShaderError> ErrorContainer;
    typedef ErrorContainer::const_iterator const_iterator;

    // No details, no file, platform -1.
    void AddShaderError(const std::string& message, int line, bool warning, bool programError);
    void AddShaderError(const ShaderError& error);

    // Drops everything but the errors of program compilation (a new parse of
    // the same text starts clean while compile errors survive).
    void ClearNonProgramErrors();
    bool HasErrors() const;

    // Logs every entry in set order. context is not used.
    void LogErrors(const char* shaderName, const char* fileName, const Object* context, int instanceID) const;

    const_iterator begin() const { return m_Errors.begin(); }
    const_iterator end() const { return m_Errors.end(); }
    size_t size() const { return m_Errors.size(); }
    bool empty() const { return m_Errors.empty(); }
    void clear() { m_Errors.clear(); }

private:
    ErrorContainer m_Errors;
};

// The log text of one entry and the file to report it under (the entry's own
// file when it has one and a line, else the caller's).
void FormatShaderErrorForLog(const ShaderErrors::ShaderError& error, const char* shaderName, const char* fileName,
                             std::string& outText, std::string& outFile);
