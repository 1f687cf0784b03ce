#pragma once
// Set-up of floating-point exception handling, called once while the engine
// initialises without graphics. On this platform it changes nothing: the
// floating-point environment stays as the process started with it.
void InitFloatExceptions();
