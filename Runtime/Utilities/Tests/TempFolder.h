#pragma once
// A fresh folder below the temporary folder, deleted with its contents at the
// end of the scope.
#include "Runtime/File/File.h"
#include "Runtime/Utilities/UserFolders.h"

#include <cstdlib>
#include <string>

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = GetTemporaryFolder() + "/tovix-test-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_Path = pattern;
    }
    ~TempFolder()
    {
        if (!m_Path.empty())
            DeleteFileOrDirectory(m_Path);
    }
    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};
