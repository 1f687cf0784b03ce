#pragma once
// The words for a behaviour whose script class cannot be had: what its stored
// script names and where the behaviour sits, so that a user can tell which.

#include <string>

class MonoScript;
namespace Tovix
{
class GameObject;
}

// "The referenced script on this Behaviour is missing!" when the script or
// its assembly is not there, "The class named '…' does not exist!" when the
// assembly is loaded without the class; each followed by the script, its
// assembly and the game object, as far as they are known.
std::string MissingScriptWarning(const MonoScript* script, const Tovix::GameObject* gameObject);
