#pragma once
// An empty component: stored files may carry it, and it does nothing.

#include "Runtime/BaseClasses/Component.h"

class Pipeline : public Tovix::Component
{
    REGISTER_DERIVED_CLASS(Pipeline, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
};
