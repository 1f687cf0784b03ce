#pragma once
// Where each control of the configuration dialog sits in its window, in
// pixels; drawing and mouse hit tests share it.
#include <SDL2/SDL_rect.h>

namespace ScreenSelectorLayout
{
const int kWindowWidth = 560, kWindowHeight = 460;
const int kRowHeight = 18;
const int kResolutionRowsShown = 8, kQualityRowsShown = 8, kInputRowsShown = 5;

const SDL_Rect kResolutionTableRect{16, 40, 250, kRowHeight * kResolutionRowsShown};
const SDL_Rect kWindowedBoxRect{16, 40 + kRowHeight * kResolutionRowsShown + 8, 250, kRowHeight};
const SDL_Rect kQualityListRect{294, 40, 250, kRowHeight * kQualityRowsShown};
const SDL_Rect kInputTableRect{16, 246, 528, kRowHeight * kInputRowsShown};
const SDL_Rect kOptionKeyBoxRect{16, 354, 528, kRowHeight};
const SDL_Rect kButtonRects[3] = {{16, 404, 160, 32}, {200, 404, 160, 32}, {384, 404, 160, 32}};

// The first row shown so that the selected one stays in view.
inline int FirstShownRow(int selected, int shown)
{
    return selected - shown + 1 > 0 ? selected - shown + 1 : 0;
}
} // namespace ScreenSelectorLayout
