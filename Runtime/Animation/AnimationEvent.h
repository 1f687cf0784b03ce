#pragma once
// An animation event: a script method named by a clip at a time, with one
// parameter of each kind. Copied by value into and out of a clip's event list.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <string>

class AnimationState;
class Object;
namespace Tovix { class Component; }

struct AnimationEvent
{
    DECLARE_SERIALIZE(AnimationEvent)

    float time = 0.0f;
    std::string functionName;
    std::string data; // the string parameter
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int intParameter = 0; // also the value an enum parameter receives
    int messageOptions = 0; // stored and exposed; delivery does not consult it
    // The legacy state delivering the event, set only during each receiver call.
    AnimationState* animationState = nullptr;
};

template<class TransferFunction>
void AnimationEvent::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(functionName, "functionName");
    transfer.Transfer(data, "data");
    transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
    transfer.Transfer(floatParameter, "floatParameter");
    transfer.Transfer(intParameter, "intParameter");
    transfer.Transfer(messageOptions, "messageOptions");
}

// Delivers one event to every script component of the component's game
// object that has a method of the event's name, in component order. False
// when the game object is inactive (nobody is called). Main thread; receivers
// may fire further events (each call keeps its own argument and event view).
bool FireEvent(AnimationEvent& event, AnimationState* state, Tovix::Component& component);
