#pragma once
// What the player's life-cycle needs of input until the input manager is
// built: starting and stopping input, and the input manager's quit flag.
// A script, the window or a terminate signal sets the flag; the frame routine
// turns it into a quit, and a script handling the quit message may clear it to
// cancel. The flag is a lock-free atomic, so a signal handler may set it.

void InputInit();
void InputShutdown();

bool GetInputQuitRequested();
void SetInputQuitRequested(bool quit);
