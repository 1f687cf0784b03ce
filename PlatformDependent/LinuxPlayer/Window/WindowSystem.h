#pragma once
// SDL's video subsystem for the player's windows and its configuration
// dialog: started once, on the x11 driver. Main thread only.

#include <string>

// True when a window system is there: DISPLAY is set and SDL's x11 driver
// opens on it. Later calls answer the first result. Its X11 connection is
// named to the OpenGL contexts, which then live on it when none was made before.
bool InitializeWindowSystem();
bool IsWindowSystemInitialized();
// Why the last InitializeWindowSystem found none, in words for the log (the
// display it could not open, and why); empty when it found one.
std::string GetWindowSystemFailure();
// Closes the video subsystem; a later InitializeWindowSystem starts it again.
// Refused (the subsystem stays) while the OpenGL contexts live on its connection.
void ShutdownWindowSystem();
// Whether either Alt key is held now; false without a window system. Asks the
// X server directly: SDL learns the modifiers only from its windows' events.
bool IsAltKeyHeld();
