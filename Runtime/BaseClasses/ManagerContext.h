#pragma once
// The manager context: 22 fixed slots through which every subsystem reaches
// the one manager of a kind. Slots 0 to 16 hold global managers (from the main
// data file), 17 to 21 level managers (from each level). Main thread only.

#include <string>
#include <vector>

class Object;
class IManagerAwakeQueue;

struct ManagerContext
{
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager,
        kTagManager,
        kAudioManager,
        kScriptMapper,
        kMonoManager,
        kGraphicsSettings,
        kTimeManager,
        kDelayedCallManager,
        kPhysicsManager,
        kBuildSettings,
        kQualitySettings,
        kResourceManager,
        kNetworkManager,
        kMasterServerInterface,
        kNavMeshLayers,
        kPhysics2DSettings,
        kGlobalManagerCount,
        kSceneSettings = kGlobalManagerCount,
        kRenderSettings,
        kHaloManager,
        kLightmapSettings,
        kNavMeshSettings,
        kManagerCount
    };

    Object* m_Managers[kManagerCount] = {};
    int m_ManagerClassIDs[kManagerCount] = {};

    // Sets every slot's class ID from the registry; -1 when the class is not registered.
    void InitializeClasses();
    static const char* GetSlotClassName(int slot);
};

ManagerContext& GetManagerContext();
void ManagerContextInitializeClasses();

// Slot indices 0 to 21 only.
Object& GetManagerFromContext(int slot);
Object* GetManagerPtrFromContext(int slot);
Object* GetGameManagerIfExists(int slot);
bool IsManagerContextAvailable(int slot);
void SetManagerPtrInContext(int slot, Object* manager);

bool IsWorldPlaying();
void SetIsWorldPlaying(bool playing);

// Manager loading (ManagerLoading.cpp).
void CollectLevelGameManagers(std::vector<int>& instanceIDs);
void DestroyLevelManagers();
void RemoveDuplicateGameManagers();
void ExtractGlobalManagers(const std::string& path, std::vector<std::pair<int, int>>& classAndInstanceIDs);
std::string PlayerLoadSettingsAndInput(const std::string& path);
std::string PlayerLoadGlobalManagers(const std::string& path);
void ResetManagerContextFromLoaded(std::string& error);
void LoadManagers(IManagerAwakeQueue& queue);
