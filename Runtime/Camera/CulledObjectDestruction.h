#pragma once
#include <initializer_list>
#include <optional>

class Object;
// While a camera culls and renders, its cull results point at renderers and
// lights, so scripts that destroy one (or the camera itself, the bracket's
// held object) meanwhile must wait for the results to go. The object
// destruction code above the scene installs the bracket's calls
// (GameObjectDestruction.cpp, during static initialisation); unset, nothing
// waits, as nothing below it destroys objects.

struct CulledObjectDestructionCalls
{
    void (*begin)(int heldInstanceID) = nullptr;
    void (*end)() = nullptr;
};
void SetCulledObjectDestructionCalls(const CulledObjectDestructionCalls& calls);

// Every owner of a camera's cull results holds one while they exist.
class CulledObjectDestructionBracket
{
public:
    explicit CulledObjectDestructionBracket(int heldInstanceID = 0);
    ~CulledObjectDestructionBracket();
    CulledObjectDestructionBracket(const CulledObjectDestructionBracket&) = delete;
    CulledObjectDestructionBracket& operator=(const CulledObjectDestructionBracket&) = delete;
};

// Several objects held at once (null ones left out), until it goes: what
// scripts hand each other during a render (a filter's textures, the image
// filters' intermediates) that the render still draws into afterwards.
class CulledObjectDestructionHolds
{
public:
    explicit CulledObjectDestructionHolds(std::initializer_list<const Object*> objects);
    CulledObjectDestructionHolds(const CulledObjectDestructionHolds&) = delete;
    CulledObjectDestructionHolds& operator=(const CulledObjectDestructionHolds&) = delete;

private:
    static constexpr int kMaxHeld = 10;
    // Closed in reverse order, as the brackets nest.
    std::optional<CulledObjectDestructionBracket> m_Holds[kMaxHeld];
    int m_Count = 0;
};
