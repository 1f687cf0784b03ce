#pragma once
// The game skin's background images, drawn by code: bordered boxes whose
// shades tell the states apart (normal, hover, active, on).

class Texture2D;

// False when the name is not a game skin image or the texture cannot hold it.
bool DrawGameSkinImage(Texture2D& texture, const char* name);
