/*
 * Keeps two plain global pointers behind getters and setters; setting one replaces the previous
 * target without deleting it.
 */
#include "PlatformDependent/LinuxPlayer/Window/PlayerInput.h"

namespace
{
IPlayerInput* gPlayerInput = nullptr;
IGUIEventQueue* gGUIEventQueue = nullptr;
} // namespace

IPlayerInput* GetPlayerInput() { return gPlayerInput; }
void SetPlayerInput(IPlayerInput* input) { gPlayerInput = input; }
IGUIEventQueue* GetGUIEventQueue() { return gGUIEventQueue; }
void SetGUIEventQueue(IGUIEventQueue* queue) { gGUIEventQueue = queue; }
