/*
 * Passes construction on to the base class and registers the type as abstract.
 */
#include "Runtime/Audio/AudioBehaviour.h"

#include "Runtime/BaseClasses/GameObject.h"

AudioBehaviour::AudioBehaviour(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
AudioBehaviour::~AudioBehaviour() {}

IMPLEMENT_ABSTRACT_CLASS(AudioBehaviour)
