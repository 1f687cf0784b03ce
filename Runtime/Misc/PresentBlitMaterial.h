#pragma once
// The material that draws the screen manager's blit texture when a frame is
// presented through a blit: made once from the built-in copy shader.

// Lets the screen manager prepare its blit material.
void InstallPresentBlitMaterial();
