#pragma once
// Draws every keyword variant of every loaded shader's programs once, into a
// degenerate triangle, so that the driver compiles them all up front instead
// of at their first real use. Prints how many shaders and combinations it
// drew and how long it took. Does nothing when the device cannot begin a
// frame or gives no vertex memory.
void WarmupAllShaders();
