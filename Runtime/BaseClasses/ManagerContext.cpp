/*
 * Holds the process's single manager context and reads or writes its slots directly, with no range
 * check. ManagerContextInitializeClasses turns the slot names into class IDs and has to run before
 * managers are loaded, because the loading code chooses objects by those IDs. The playing flag is
 * kept apart from the slots.
 */
#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
ManagerContext gContext;
bool gIsWorldPlaying = true;

// Must stay in the order of ManagerContext::Slot, since the slot number is the index here.
const char* const kSlotClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
    "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings",
    "QualitySettings", "ResourceManager", "NetworkManager", "MasterServerInterface", "NavMeshLayers",
    "Physics2DSettings", "SceneSettings", "RenderSettings", "HaloManager", "LightmapSettings",
    "NavMeshSettings"};
} // namespace

const char* ManagerContext::GetSlotClassName(int slot)
{
    return kSlotClassNames[slot];
}

void ManagerContext::InitializeClasses()
{
    for (int& classID : m_ManagerClassIDs)
        classID = -1;
    for (int slot = 0; slot < kManagerCount; ++slot)
        m_ManagerClassIDs[slot] = Object::StringToClassID(kSlotClassNames[slot]);
}

ManagerContext& GetManagerContext() { return gContext; }
void ManagerContextInitializeClasses() { gContext.InitializeClasses(); }

// Dereferences without a test, so the slot must be filled; where it may be empty, use
// GetManagerPtrFromContext.
Object& GetManagerFromContext(int slot) { return *gContext.m_Managers[slot]; }
Object* GetManagerPtrFromContext(int slot) { return gContext.m_Managers[slot]; }
Object* GetGameManagerIfExists(int slot) { return gContext.m_Managers[slot]; }
bool IsManagerContextAvailable(int slot) { return gContext.m_Managers[slot] != nullptr; }
void SetManagerPtrInContext(int slot, Object* manager) { gContext.m_Managers[slot] = manager; }

bool IsWorldPlaying() { return gIsWorldPlaying; }
void SetIsWorldPlaying(bool playing) { gIsWorldPlaying = playing; }
