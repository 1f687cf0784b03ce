#pragma once
// The four behaviour managers: per execution-order key (ascending) an active
// list and a list of behaviours added since the last pass. Nodes belong to the
// behaviours; registering, removing and re-registering only relink them.
// Main thread only.

#include "Runtime/Containers/IntrusiveList.h"
#include <map>

class Behaviour;
typedef ListNode<Behaviour> BehaviourListNode;

class BaseBehaviourManager
{
public:
    typedef List<Behaviour> BehaviourList;
    struct Lists
    {
        BehaviourList active;
        BehaviourList added;
    };

    virtual ~BaseBehaviourManager();
    virtual void Update() = 0;

    void AddBehaviour(BehaviourListNode& node, int executionOrder);
    void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }
    void IntegrateLists();

protected:
    template<void (Behaviour::*kOperation)()> void CommonUpdate();

private:
    // Lists never move once created: the walk keeps pointers into them.
    std::map<int, Lists*> m_Lists;
};

class BehaviourManager : public BaseBehaviourManager { public: void Update() override; };
class FixedBehaviourManager : public BaseBehaviourManager { public: void Update() override; };
class LateBehaviourManager : public BaseBehaviourManager { public: void Update() override; };
class UpdateManager : public BaseBehaviourManager { public: void Update() override; };

BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();

void CreateInstanceBehaviourManager();
void CreateInstanceFixedBehaviourManager();
void CreateInstanceLateBehaviourManager();
void CreateInstanceUpdateManager();
void ReleaseInstanceBehaviourManager();
void ReleaseInstanceFixedBehaviourManager();
void ReleaseInstanceLateBehaviourManager();
void ReleaseInstanceUpdateManager();
