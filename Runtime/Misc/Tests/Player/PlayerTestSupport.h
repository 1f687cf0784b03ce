#pragma once
// Shared pieces of the player tests: a scene whose listening components (of
// the scene tests' listener class) record the player's messages with their
// argument, a clock moved by hand, and the managers a frame needs.

#include <string>
#include <vector>

class Transform;
namespace Tovix
{
class GameObject;
}

struct PlayerMessage
{
    int receiver; // instance ID of the game object
    std::string name;
    int argument; // the int or bool argument
};
std::vector<PlayerMessage>& PlayerMessages();
// The messages of one name, in arrival order.
std::vector<PlayerMessage> PlayerMessagesNamed(const std::string& name);

// The scene test support with the pause, focus and level-loaded messages recorded.
void StartPlayerSceneForTests();

// Real time for the engine's clock: stands still until moved.
struct FakeClock
{
    FakeClock();
    ~FakeClock();
    void Advance(double seconds);
    // Every read of the clock moves it on by this much (0: it stands still).
    void AdvanceOnEveryRead(double seconds);
};

// An empty game object with a transform and a listening component.
Tovix::GameObject& NewListener(const char* name, Transform* parent = nullptr);
// Destroys the game object with its hierarchy.
void DestroyListener(Tovix::GameObject& go);

// The four behaviour managers a frame updates.
void CreateBehaviourManagersForTests();
void ReleaseBehaviourManagersForTests();

// Installs what one frame reads: time, delayed calls and build settings in
// the manager context, and the behaviour managers. Undone by the destructor.
class PlayerFrameManagers
{
public:
    PlayerFrameManagers();
    ~PlayerFrameManagers();
};
