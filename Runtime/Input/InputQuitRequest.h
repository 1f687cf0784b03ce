#pragma once
// The input manager's quit flag. A script, the window or a terminate signal
// sets it; the frame routine turns it into a quit, and a script handling the
// quit message may clear it to cancel. The flag is a lock-free atomic, so a signal handler may set it.

bool GetInputQuitRequested();
void SetInputQuitRequested(bool quit);
