#pragma once
// The component that makes a game object take part in multiplayer traffic:
// its view ID, the one component whose state is replicated (the observed
// component) and how that state is synchronized (0 off, 1 reliable and
// delta-compressed, anything else unreliable). Sends the remote procedure
// calls addressed to its game object and keeps, per player initialisation
// index, whether the object is in scope and whether that player has received
// the initial state.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/Transport/RakNetTypes.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace RakNet
{
class BitStream;
}
class BitstreamPacker;

// What scripts receive with state and calls; its layout is the managed one.
struct NetworkMessageInfo
{
    double timestamp = -1.0; // seconds; -1 when the message had none
    int sender = -1;         // player index; -1 when not in the player table
    NetworkViewID viewID;
};
// The managed NetworkViewID is three ints and NetworkMessageInfo a double,
// an int (NetworkPlayer) and a NetworkViewID, sequential: both pass by value.
static_assert(sizeof(NetworkViewID) == 12, "NetworkViewID is passed to scripts as three ints");
static_assert(offsetof(NetworkMessageInfo, sender) == 8 && offsetof(NetworkMessageInfo, viewID) == 12 &&
                  sizeof(NetworkMessageInfo) == 24,
              "NetworkMessageInfo is passed to scripts by value");

class NetworkView : public Behaviour
{
    REGISTER_DERIVED_CLASS(NetworkView, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kNoStateSynch = 0,
        kReliableDeltaCompressed = 1,
        kUnreliableBruteForce = 2
    };

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Update() override {}
    void AddToManager() override;
    void RemoveFromManager() override;

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    void SetViewID(const NetworkViewID& viewID);
    const SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    void SetObserved(Tovix::Component* component);
    Tovix::Component* GetObserved();
    void SetStateSynchronization(int mode) { m_StateSynchronization = mode; }
    int GetStateSynchronization() const { return m_StateSynchronization; }
    void SetGroup(unsigned group);
    unsigned GetGroup() const { return m_Group; }

    void SetScope(unsigned initIndex, bool inScope);
    bool SetPlayerScope(int player, bool inScope);
    bool CheckScope(unsigned initIndex);
    void SetInitState(unsigned initIndex, bool isSet);
    bool GetInitStateStatus(unsigned initIndex) const;
    void ClearInitStateAndOwner();
    bool HasReceivedInitialState() const { return m_HasReceivedInitialState; }
    const std::vector<char>& GetLastPackState() const { return m_LastPackState; }

    // Writes a state message (header and the observed component's state);
    // true when something changed.
    bool Pack(RakNet::BitStream& stream, std::vector<char>* newState, const char* previousState, int previousSize,
              unsigned char messageID);
    void Unpack(RakNet::BitStream& stream, NetworkMessageInfo& info, unsigned char messageID);
    void Send(const SystemAddress& target, bool broadcast);
    void SendToAllButOwner() { Send(m_OwnerAddress, true); }

    // Script calls by name with a managed argument array.
    void RPCCall(const std::string& name, int mode, ScriptingArrayPtr arguments);
    void RPCCallSpecificTarget(const std::string& name, int player, ScriptingArrayPtr arguments);

    // A scene view's ID setup while the world is not playing.
    void SetupSceneViewID();

    // The manager's lists.
    ListNode<NetworkView>& GetNode() { return m_Node; }
    ListNode<NetworkView>& GetAllNode() { return m_AllNode; }

private:
    // The connection and the view's sending group permit a call (logged when not).
    bool MayCallRPC(const std::string& name);
    // Serializes the observed component in the packer's direction. Reading
    // sets refused, and applies nothing, when a value is not finite or too
    // large (a script's own state is the script's to check).
    bool SerializeObserved(BitstreamPacker& packer, NetworkMessageInfo& info, bool reading, bool* refused);
    void SendRelayed(const RakNet::BitStream& message, const SystemAddress& destination, PacketReliability reliability,
                     const char* failure, const char* relayLog);

    NetworkViewID m_ViewID;
    PPtr<Tovix::Component> m_Observed;
    SystemAddress m_OwnerAddress;
    unsigned m_Group;
    int m_StateSynchronization;
    std::vector<char> m_LastPackState;
    std::vector<char> m_LastUnpackState;
    std::vector<bool> m_InitState;
    std::vector<bool> m_Scope;
    ListNode<NetworkView> m_Node;
    ListNode<NetworkView> m_AllNode;
    bool m_HasReceivedInitialState;
    bool m_LoggedRefusedState; // refused state is logged once per view
};

// Calls into the script runtime and the scene that the multiplayer code makes
// through one table: the script ones are this library's own (ScriptRPC.cpp,
// installed with the class), tests may replace them; the destroy call is the
// scene's script destroy, installed where the core registers the networking
// calls (Runtime/Export/Bindings/Networking.cpp: the scene code sits above
// this library).
struct NetworkHostCalls
{
    // Deactivates now and destroys at the end of the frame, as a script's Destroy.
    void (*destroyObject)(Object& object) = nullptr;
    // OnSerializeNetworkView of a script component: result is the packer's change flag.
    bool (*serializeScript)(Tovix::Component& script, BitstreamPacker& packer, NetworkMessageInfo& info) = nullptr;
    // Packs managed arguments for the named method of the game object's scripts.
    bool (*packParameters)(Tovix::GameObject& go, const std::string& name, RakNet::BitStream& stream,
                           ScriptingArrayPtr arguments, Object* context) = nullptr;
    // Unpacks and invokes the named method; sender, view ID, time stamp in ms.
    void (*unpackAndInvoke)(Tovix::GameObject& go, const std::string& name, RakNet::BitStream& stream,
                            const SystemAddress& sender, const NetworkViewID& viewID, RakNetTime timestamp,
                            NetworkView* view) = nullptr;
    // OnNetworkInstantiate of the script components of one game object.
    void (*networkInstantiate)(Tovix::GameObject& go, RakNetTime timestamp, const SystemAddress& sender) = nullptr;
};
NetworkHostCalls& GetNetworkHostCalls();
