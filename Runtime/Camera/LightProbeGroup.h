#pragma once
// A component that marks where light probes are placed; the player keeps
// none of its data, so it stores only the behaviour's fields and joins no
// manager.

#include "Runtime/GameCode/Behaviour.h"

class LightProbeGroup : public Behaviour
{
    REGISTER_DERIVED_CLASS(LightProbeGroup, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
