/*
 * Runs one frame callback over the registered behaviours, grouped by execution-order key in
 * ascending order. Registration puts a node in its key's added list, and the start of a pass
 * merges that list into the active list the pass walks. The four manager types share this walk,
 * each bound to one Behaviour method. Their instances are created and released explicitly, and the
 * getters dereference the pointer unchecked, so creation must come first.
 */
#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/GameCode/Behaviour.h"

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
        delete entry.second; // the lists unlink their nodes
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    Lists*& lists = m_Lists[executionOrder];
    if (lists == nullptr)
        lists = new Lists();
    // Registering again moves the node rather than duplicating it: an active behaviour re-added
    // during a pass waits for the next one.
    node.RemoveFromList();
    lists->added.push_back(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& entry : m_Lists)
        entry.second->active.append(entry.second->added);
}

template<void (Behaviour::*kOperation)()>
void BaseBehaviourManager::CommonUpdate()
{
    // Merging once up front means a behaviour added during the walk first runs in the next pass. A
    // key 5 created while key 0 runs is visited, but its active list is still empty.
    IntegrateLists();
    // std::map iterators survive insertions, so keys added during the walk are
    // visited when they come later in the order.
    for (auto it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourList& active = it->second->active;
        // The nodes move to a local list and are handed back one by one. Taking the front afresh
        // each time leaves no stale position when a callback removes a behaviour that is still
        // pending.
        BehaviourList pending;
        pending.append(active);
        while (!pending.empty())
        {
            BehaviourListNode* node = pending.front();
            // Back in active before its callback, so a removal inside the callback sticks; node is
            // not touched afterwards.
            active.push_back(*node);
            (node->GetData()->*kOperation)();
        }
    }
}

void BehaviourManager::Update() { CommonUpdate<&Behaviour::Update>(); }
void FixedBehaviourManager::Update() { CommonUpdate<&Behaviour::FixedUpdate>(); }
void LateBehaviourManager::Update() { CommonUpdate<&Behaviour::LateUpdate>(); }
void UpdateManager::Update() { CommonUpdate<&Behaviour::Update>(); }

static BehaviourManager* gBehaviourManager = nullptr;
static FixedBehaviourManager* gFixedBehaviourManager = nullptr;
static LateBehaviourManager* gLateBehaviourManager = nullptr;
static UpdateManager* gUpdateManager = nullptr;

BehaviourManager& GetBehaviourManager() { return *gBehaviourManager; }
FixedBehaviourManager& GetFixedBehaviourManager() { return *gFixedBehaviourManager; }
LateBehaviourManager& GetLateBehaviourManager() { return *gLateBehaviourManager; }
UpdateManager& GetUpdateManager() { return *gUpdateManager; }

template<class T> static void CreateManager(T*& manager)
{
    if (manager == nullptr)
        manager = new T();
}
template<class T> static void ReleaseManager(T*& manager)
{
    delete manager;
    // Null again, so a later create call builds a fresh manager.
    manager = nullptr;
}

void CreateInstanceBehaviourManager() { CreateManager(gBehaviourManager); }
void CreateInstanceFixedBehaviourManager() { CreateManager(gFixedBehaviourManager); }
void CreateInstanceLateBehaviourManager() { CreateManager(gLateBehaviourManager); }
void CreateInstanceUpdateManager() { CreateManager(gUpdateManager); }
void ReleaseInstanceBehaviourManager() { ReleaseManager(gBehaviourManager); }
void ReleaseInstanceFixedBehaviourManager() { ReleaseManager(gFixedBehaviourManager); }
void ReleaseInstanceLateBehaviourManager() { ReleaseManager(gLateBehaviourManager); }
void ReleaseInstanceUpdateManager() { ReleaseManager(gUpdateManager); }
