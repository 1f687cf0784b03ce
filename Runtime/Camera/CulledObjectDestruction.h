#pragma once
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
