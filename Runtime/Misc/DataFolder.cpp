/*
 * Finds the data folder by looking for the main data file in two places relative to the
 * application, and remembers the answer for the whole run.
 */
#include "Runtime/Misc/DataFolder.h"

#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

const char* const kMainDataFileName = "mainData";

// Contents/Data wins when both folders hold the file; the result is empty when neither does.
std::string SelectDataFolderIn(const std::string& applicationFolder)
{
    const std::string inside = AppendPathName(applicationFolder, "Contents/Data");
    if (IsFileCreated(AppendPathName(inside, kMainDataFileName)))
        return inside;
    const std::string beside = AppendPathName(applicationFolder, "Data");
    if (IsFileCreated(AppendPathName(beside, kMainDataFileName)))
        return beside;
    return std::string();
}

std::string SelectDataFolder()
{
    // A separate flag lets an empty result be remembered too, so a folder that appears later is
    // not noticed.
    static bool s_Done = false;
    static std::string s_DataFolder;
    if (!s_Done)
    {
        s_DataFolder = SelectDataFolderIn(GetApplicationPath());
        s_Done = true;
    }
    return s_DataFolder;
}
