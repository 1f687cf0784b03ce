#pragma once
// A behaviour with nothing to do per frame, for tests of what every behaviour
// stores and copies.
#include "Runtime/GameCode/Behaviour.h"

class BareBehaviour : public Behaviour
{
public:
    BareBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
