// Filling the manager context from the main data file and from levels, and
// creating from code the managers a file lacks.

#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include <algorithm>
#include <cstdio>
#include <map>

namespace
{
// The class ID has to be first in the pair: sorting then groups the managers by class, which the
// binary search in FindManagerForSlot relies on.
typedef std::vector<std::pair<int, int>> ClassAndInstanceIDs;

// Text beyond 255 characters is cut off. The format may use at most two int arguments.
std::string Format(const char* format, int a, int b = 0)
{
    char text[256];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

// The slot's manager in the sorted (class ID, instance ID) pairs: from memory,
// else read from its file; null when the file has none.
Object* FindManagerForSlot(const ClassAndInstanceIDs& managers, int classID)
{
    // Pairing the class with the smallest instance ID makes the search land on the first entry of
    // that class, even when its instance ID is negative.
    ClassAndInstanceIDs::const_iterator it = std::lower_bound(
        managers.begin(), managers.end(), std::make_pair(classID, INT32_MIN));
    // The search stops at the next larger class when the wanted one is absent: looking for 5 among
    // classes 3 and 7 lands on 7, hence the class test. Instance ID 0 counts as no object.
    if (it == managers.end() || it->first != classID || it->second == 0)
        return nullptr;
    // Looking in memory first keeps a manager that is already loaded from being read again.
    if (Object* obj = Object::IDToPointer(it->second))
        return obj;
    return ReadObjectFromPersistentManager(it->second);
}

// Takes the place of reading from a file: Reset supplies the default values, then AwakeFromLoad
// runs on them. The class name becomes the object's name. Returns null when the class cannot be
// produced.
Object* CreateManagerFromCode(int classID)
{
    Object* manager = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (manager == nullptr)
        return nullptr;
    manager->Reset();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    manager->SetName(Object::ClassIDToString(classID).c_str());
    return manager;
}

// High-level destruction of a manager: the scene-level destroy is not in the
// object core, so managers go through the single-object path.
void DestroyManagerObject(Object* obj)
{
    DestroySingleObject(obj);
}
} // namespace

// Appends to the vector and passes over empty slots. The class of the object decides, not the slot
// number.
void CollectLevelGameManagers(std::vector<int>& instanceIDs)
{
    static const ProfilerInformation sample("CollectGameManagers", kProfilerLoading);
    ProfilerScope scope(sample);
    ManagerContext& context = GetManagerContext();
    for (Object* manager : context.m_Managers)
        if (manager != nullptr && manager->IsDerivedFrom(ClassID(LevelGameManager)))
            instanceIDs.push_back(manager->GetInstanceID());
}

// The IDs are gathered before anything is destroyed, so the pass over the context never meets a
// manager that is already gone. Each ID is looked up again just before its manager is destroyed.
void DestroyLevelManagers()
{
    std::vector<int> instanceIDs;
    CollectLevelGameManagers(instanceIDs);
    for (int instanceID : instanceIDs)
        DestroyManagerObject(Object::IDToPointer(instanceID));
}

// A duplicate is a loaded manager that no slot points to, so the context must be filled before
// this runs; with empty slots every manager would count as a duplicate.
void RemoveDuplicateGameManagers()
{
    ManagerContext& context = GetManagerContext();
    std::vector<Object*> managers;
    Object::FindObjectsOfType(ClassID(GameManager), &managers, false);
    for (Object* manager : managers)
    {
        if (std::find(std::begin(context.m_Managers), std::end(context.m_Managers), manager) != std::end(context.m_Managers))
            continue;
        char message[256];
        std::snprintf(message, sizeof(message), "Removing duplicate game manager (%s)!", manager->GetClassName().c_str());
        ErrorString(message);
        DestroyManagerObject(manager);
    }
    // With no vector to fill, the call is used for its count alone. A mismatch is only logged; it
    // can also mean that a slot is empty, as when its class is not registered.
    if (Object::FindObjectsOfType(ClassID(GameManager), nullptr, false) != ManagerContext::kManagerCount)
        ErrorString("The number of game managers differs from the number of manager context slots");
}

// Appends one pair for each global manager in the file. Without a persistent manager or a table
// for the path, the vector stays as it was, and callers then find no manager for any slot.
void ExtractGlobalManagers(const std::string& path, ClassAndInstanceIDs& out)
{
    IPersistentManager* persistentManager = GetPersistentManagerInterface();
    if (persistentManager == nullptr)
        return;
    persistentManager->Lock();
    if (const ISerializedFileTable* file = persistentManager->GetSerializedFileInternal(path))
    {
        std::vector<SInt32> fileIDs;
        file->GetAllFileIDs(fileIDs);
        for (SInt32 fileID : fileIDs)
        {
            const int classID = file->GetClassID(fileID);
            // Class IDs from the file outside the registered range derive from nothing.
            if (Object::ClassDerivesFrom(classID, ClassID(GlobalGameManager)))
                out.push_back(std::make_pair(classID, persistentManager->GetInstanceIDFromPathAndFileID(path, fileID)));
        }
        // FindManagerForSlot searches by halves and would miss entries in an unsorted list.
        std::sort(out.begin(), out.end());
    }
    persistentManager->Unlock();
}

// Loads only the five managers listed below, ahead of the rest. An empty string means success. The
// first failure ends the loop, leaving later slots untouched and earlier ones filled.
std::string PlayerLoadSettingsAndInput(const std::string& path)
{
    ClassAndInstanceIDs managers;
    ExtractGlobalManagers(path, managers);
    ManagerContext& context = GetManagerContext();
    static const int kFirstSlots[] = {ManagerContext::kPlayerSettings, ManagerContext::kInputManager,
                                      ManagerContext::kBuildSettings, ManagerContext::kGraphicsSettings,
                                      ManagerContext::kQualitySettings};
    for (int i = 0; i < 5; ++i)
    {
        const int slot = kFirstSlots[i];
        const int classID = context.m_ManagerClassIDs[slot];
        Object* manager = FindManagerForSlot(managers, classID);
        context.m_Managers[slot] = manager;
        // The pairs carry the class from the file's table, while this asks the object itself. The
        // message gives the slot and the place in the list: a missing QualitySettings reports #11
        // and i=4.
        if (manager == nullptr || !manager->IsDerivedFrom(classID))
            return Format("Could..... not preload global game manager #%i   i=%i", slot, i);
    }
    return std::string();
}

// Makes sure each registered global manager exists, from the file or from code, then has the whole
// context rebuilt and checked. A returned error means that the DoneLoadingManagers step was not
// reached.
std::string PlayerLoadGlobalManagers(const std::string& path)
{
    ClassAndInstanceIDs managers;
    ExtractGlobalManagers(path, managers);
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const int classID = context.m_ManagerClassIDs[slot];
        // A class that is not registered can be neither found nor created, so its slot stays empty
        // and is not an error.
        if (classID == -1)
        {
            context.m_Managers[slot] = nullptr;
            continue;
        }
        // Managers that PlayerLoadSettingsAndInput has read from the same file come back from
        // memory here.
        Object* manager = FindManagerForSlot(managers, classID);
        if (manager == nullptr)
        {
            manager = CreateManagerFromCode(classID);
            printf_console("Loading manager failed, creating from code %d\n", classID);
        }
        context.m_Managers[slot] = manager;
    }

    std::string error;
    // Fills every slot anew from the loaded objects, replacing what the loop stored. This is also
    // where a global manager that is missing or present twice turns into an error.
    ResetManagerContextFromLoaded(error);
    if (!error.empty())
        return "PlayerLoadGlobalManagers: " + error + "\n";
    if (IPersistentManager* persistentManager = GetPersistentManagerInterface())
        persistentManager->DoneLoadingManagers();
    else
        Object::DoneLoadingManagers();
    return std::string();
}

// Fills a slot only when exactly one loaded object fits; with none or several it stays null. Only
// global slots add to the error, as a level may lack its managers. Messages for several slots are
// joined, each starting with a space.
void ResetManagerContextFromLoaded(std::string& error)
{
    error.clear();
    std::vector<Object*> loaded;
    Object::FindObjectsOfType(ClassID(GameManager), &loaded, false);
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        context.m_Managers[slot] = nullptr;
        const int classID = context.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        Object* found = nullptr;
        int count = 0;
        // Runs through all objects without stopping at a match, because the count decides the
        // outcome. Objects of derived classes count too.
        for (Object* obj : loaded)
            if (obj->IsDerivedFrom(classID))
            {
                found = obj;
                ++count;
            }
        const bool global = slot < ManagerContext::kGlobalManagerCount;
        if (count == 1)
            context.m_Managers[slot] = found;
        else if (count > 1 && global)
            error += " Too many instances of " + Object::ClassIDToString(classID);
        else if (count == 0 && global)
            error += " Missing " + Object::ClassIDToString(classID);
    }
}

// The awake and clear calls come before the search, so the slots are filled from what is loaded
// after them. Unlike ResetManagerContextFromLoaded, this creates missing managers, level ones
// included, and settles for one when there are several.
void LoadManagers(IManagerAwakeQueue& queue)
{
    queue.PersistentManagerAwakeFromLoad(0, kDidLoadThreadedAndIntegrated);
    queue.ClearQueue(0);

    // Grouped by exact class ID; within a group ordered by address (a fixed choice).
    std::vector<Object*> loaded;
    Object::FindObjectsOfType(ClassID(GameManager), &loaded, false);
    std::map<int, std::vector<Object*>> byClass;
    for (Object* obj : loaded)
        byClass[obj->GetClassID()].push_back(obj);
    for (auto& group : byClass)
        std::sort(group.second.begin(), group.second.end());

    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        context.m_Managers[slot] = nullptr;
        const int classID = context.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        // Matches the exact class only: an object of a derived class does not fill the slot, and a
        // manager is created from code instead.
        std::map<int, std::vector<Object*>>::const_iterator group = byClass.find(classID);
        if (group == byClass.end())
        {
            context.m_Managers[slot] = CreateManagerFromCode(classID);
            continue;
        }
        // Several managers of a class are reported, yet loading goes on with the first of the
        // group. The others stay loaded outside the context, which is what
        // RemoveDuplicateGameManagers looks for.
        if (group->second.size() > 1)
            ErrorString(("Multiple managers are loaded of type: " + Object::ClassIDToString(classID)).c_str());
        context.m_Managers[slot] = group->second.front();
    }
}
