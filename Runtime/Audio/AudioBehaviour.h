#pragma once
// The common base of the audio source and the audio listener: a behaviour
// and nothing more (abstract).

#include "Runtime/GameCode/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(AudioBehaviour, Behaviour)
};
