#pragma once
// The GUI's current text font and draw-text material, the default text font
// ("Arial.ttf" of the built-in resources), and text measuring through the
// text mesh cache, so that measuring a text twice in a frame lays it out
// once. Main thread only.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Font;
namespace Tovix { class Material; }
struct UTF16String;

// Says that the default font or its material cannot be loaded, once per
// process: text is measured and drawn every frame.
void LogDefaultFontMissing();

void SetTextFont(Font* font);
// The current text font, else the default text font (null when that is missing too).
Font* GetTextFont();
void SetDrawTextMaterial(Tovix::Material* material);
Tovix::Material* GetDrawTextMaterial();

float CalcTextHeight(const UTF16String& text, float width);
Vector2f CalcTextSize(const UTF16String& text);
// The caret before code unit `index` of the text laid out in the rectangle.
Vector2f GetCursorPosition(const Rectf& rect, const UTF16String& text, int anchor, bool wordWrap, int index);
