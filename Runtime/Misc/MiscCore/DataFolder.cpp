#include "Runtime/Misc/MiscCore/DataFolder.h"

#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

const char* const kMainDataFileName = "mainData";

std::vector<std::string> DataFolderCandidates(const std::string& applicationFolder)
{
    return {AppendPathName(applicationFolder, "Contents/Data"), AppendPathName(applicationFolder, "Data")};
}

std::string SelectDataFolderIn(const std::string& applicationFolder)
{
    for (const std::string& folder : DataFolderCandidates(applicationFolder))
        if (IsFileCreated(AppendPathName(folder, kMainDataFileName)))
            return folder;
    return std::string();
}

std::string SelectDataFolder()
{
    static bool s_Done = false;
    static std::string s_DataFolder;
    if (!s_Done)
    {
        s_DataFolder = SelectDataFolderIn(GetApplicationPath());
        s_Done = true;
    }
    return s_DataFolder;
}
