// The reports of the class check every reference dereference makes (inline,
// PPtr.h). A stored reference names an object by file and local identifier
// only: a damaged or hostile file can name an object of any class there, and
// using it as the declared class would read the wrong memory layout.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

#include <climits>
#include <set>
#include <string>
#include <utility>

namespace
{
// (instance ID, expected class) pairs already reported; they only grow with bad data.
Mutex gRefusedMutex;
std::set<std::pair<int, int>>* gRefused = nullptr;

// True the first time the pair is refused.
bool RememberRefusal(int instanceID, int expectedClassID)
{
    Mutex::AutoLock lock(gRefusedMutex);
    if (gRefused == nullptr)
        gRefused = new std::set<std::pair<int, int>>();
    return gRefused->insert(std::make_pair(instanceID, expectedClassID)).second;
}

void ReportRefusal(int instanceID, const Object& found, int expectedClassID)
{
    std::string where;
    std::string path;
    SInt32 localID = 0;
    IPersistentManager* persistent = GetPersistentManagerInterface();
    if (persistent != nullptr && persistent->GetStoredLocation(instanceID, path, localID))
        where = "path ID " + std::to_string(localID) + " of \"" + path + "\"";
    else
        where = "object " + std::to_string(instanceID);
    const std::string message = "Reference of class " + Object::ClassIDToString(expectedClassID) + " to " + where +
                                " refused: that object is of class " + found.GetClassName() +
                                ". The reference reads as null.";
    ErrorStringObject(message.c_str(), instanceID);
}
} // namespace

void ReportRefusedReference(int instanceID, const Object& object, int classID)
{
    if (RememberRefusal(instanceID, classID))
        ReportRefusal(instanceID, object, classID);
}

bool WasReferenceRefused(int instanceID)
{
    if (instanceID == 0)
        return false;
    Mutex::AutoLock lock(gRefusedMutex);
    if (gRefused == nullptr)
        return false;
    std::set<std::pair<int, int>>::const_iterator it = gRefused->lower_bound(std::make_pair(instanceID, INT_MIN));
    return it != gRefused->end() && it->first == instanceID;
}
