#pragma once
// The process-wide table of the objects the player's own resource file
// carries (internal shaders, the default font, primitive meshes, the GUI
// skin), found by exact class and name and loaded on demand.
//
// Thread warnings: main thread.

#include <set>
#include <string>
#include <utility>
#include <vector>

class Object;

class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;
        int classID;
        int fileID;
        int instanceID;
        unsigned char flags;
    };

    BuiltinResourceManager();

    // Builds the table of everything the resource file carries.
    void InitializeAllResources();
    static bool AreResourcesInitialized();

    // Append one entry each; `name` must outlive the table. Call
    // SortResources once all are in (InitializeAllResources does).
    void RegisterResource(int fileID, const char* name, const char* className, unsigned char flags = 0);
    void RegisterShader(int fileID, const char* name, const char* className, unsigned char flags = 0);
    void SortResources();

    // The object of the entry with exactly this class and name; null when
    // there is none (silently) or when it cannot be loaded (logged once per
    // entry: callers ask again every frame).
    Object* GetResource(int classID, const std::string& name);
    std::vector<Object*> GetAllResources();
    // Destroys the entries' objects that are in memory and empties the table.
    void DestroyAllResources();

    const std::string& GetResourcePath() const { return m_ResourcePath; }
    const std::vector<Resource>& GetResources() const { return m_Resources; }

private:
    std::vector<Resource> m_Resources;
    std::set<std::pair<int, std::string>> m_ReportedMissing; // (class ID, name)
    std::string m_ResourcePath;
    bool m_Registered;
};

BuiltinResourceManager& GetBuiltinResourceManager();

// The built-in object of exactly this class and name, or null. An empty
// name is refused with "Invalid path".
Object* GetBuiltinResourceOfClass(int classID, const std::string& name);
// Clean-up: frees the instance; resources count as not initialised again.
void CleanupBuiltinResourceManager();
