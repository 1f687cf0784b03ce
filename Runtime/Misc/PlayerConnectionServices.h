#pragma once
// Wires the development-tool link into the player: the script runtime's
// start-up, the engine's start and clean-up, the profiler's frame sink, the
// PNG writer and the object memory snapshot. The link starts only for a data
// folder that holds "PlayerConnectionConfigFile" (a development build's): a
// player never opens an unauthenticated listen port or announces itself on the
// network unless its build asked for it. Main thread, before the runtime starts.

void InstallPlayerConnectionServices();

// The player loop's and the background tick's poll; nothing without a link.
void PollPlayerConnection();

class Object;
// Why an object is loaded, as the object memory snapshot lists it
// (LoadedObjectReason codes). Resolving a component's game object may load it.
int GetLoadedObjectReason(Object& object);
