// Drawing of the configuration dialog: plain boxes and text on a software renderer.
#include "PlatformDependent/LinuxPlayer/Window/ScreenSelector.h"

#include "PlatformDependent/LinuxPlayer/Window/ScreenSelectorLayout.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <algorithm>

using namespace ScreenSelectorLayout;

namespace
{
const SDL_Color kText{20, 20, 20, 255};
const SDL_Color kSelectedText{255, 255, 255, 255};

void Fill(SDL_Renderer* r, const SDL_Rect& rect, Uint8 red, Uint8 green, Uint8 blue)
{
    SDL_SetRenderDrawColor(r, red, green, blue, 255);
    SDL_RenderFillRect(r, &rect);
}

void Frame(SDL_Renderer* r, const SDL_Rect& rect, Uint8 grey)
{
    SDL_SetRenderDrawColor(r, grey, grey, grey, 255);
    SDL_RenderDrawRect(r, &rect);
}

// Makes a fresh texture for each call and destroys it after copying, so nothing is cached between
// frames. Does nothing without a font or with empty text.
void Text(SDL_Renderer* r, void* font, int x, int y, const std::string& text, SDL_Color color)
{
    if (font == nullptr || text.empty())
        return;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(font), text.c_str(), color);
    if (surface == nullptr)
        return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(r, surface);
    // The size is read before the surface is freed; the texture holds its own copy of the pixels,
    // so the surface is not needed for the copy below.
    const SDL_Rect to{x, y, surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (texture == nullptr)
        return;
    SDL_RenderCopy(r, texture, nullptr, &to);
    SDL_DestroyTexture(texture);
}

void CheckBox(SDL_Renderer* r, void* font, const SDL_Rect& rect, bool on, const char* label)
{
    const SDL_Rect box{rect.x, rect.y + 2, 14, 14};
    Fill(r, box, 255, 255, 255);
    Frame(r, box, 120);
    if (on)
        Fill(r, SDL_Rect{box.x + 3, box.y + 3, 8, 8}, 40, 90, 200);
    Text(r, font, rect.x + 22, rect.y, label, kText);
}

// A list box whose selected row stays in view.
template<class RowText>
void List(SDL_Renderer* r, void* font, const SDL_Rect& rect, int count, int selected, RowText rowText)
{
    Fill(r, rect, 255, 255, 255);
    Frame(r, rect, 150);
    // Recovers the row count from the height: 144 / 18 = 8. Click uses the layout's constants for
    // the same lists, so rectangle and count must agree or a click would pick a row other than the
    // one drawn.
    const int shown = rect.h / kRowHeight;
    // With row 10 selected and 8 shown, rows 3 to 10 are drawn. A selection of -1 starts at row 0
    // and highlights nothing.
    const int first = FirstShownRow(selected, shown);
    for (int i = 0; i < shown && first + i < count; ++i)
    {
        const SDL_Rect row{rect.x + 1, rect.y + i * kRowHeight, rect.w - 2, kRowHeight};
        const bool isSelected = first + i == selected;
        if (isSelected)
            Fill(r, row, 40, 90, 200);
        Text(r, font, row.x + 4, row.y + 1, rowText(first + i), isSelected ? kSelectedText : kText);
    }
}

} // namespace

// Draws at once because a capture blocks RunModal's loop, which would not redraw until the capture
// is over.
void ScreenSelector::SetPrompt(const std::string& prompt)
{
    m_Prompt = prompt;
    Draw();
}

// Repaints the whole window each time, since SDL does not promise to keep the back buffer's
// contents after a present. Without a renderer it does nothing, so it can be called before and
// after RunModal.
void ScreenSelector::Draw()
{
    SDL_Renderer* r = m_Renderer;
    if (r == nullptr)
        return;
    SDL_SetRenderDrawColor(r, 236, 236, 236, 255);
    SDL_RenderClear(r);

    Text(r, m_Font, 16, 20, "Screen resolution", kText);
    List(r, m_Font, kResolutionTableRect, int(m_ResolutionList.size()), m_SelectedResolution,
         [this](int i) { return GetResolutionRowText(i); });
    CheckBox(r, m_Font, kWindowedBoxRect, m_Windowed, "Windowed");
    Text(r, m_Font, 294, 20, "Graphics quality", kText);
    // The names are indexed without a check; List only asks for rows below the count it is given.
    List(r, m_Font, kQualityListRect, int(m_QualityNames.size()), m_SelectedQuality,
         [this](int i) { return m_QualityNames[i]; });

    Text(r, m_Font, 16, 226, "Input", kText);
    Fill(r, kInputTableRect, 255, 255, 255);
    Frame(r, kInputTableRect, 150);
    const int shown = kInputTableRect.h / kRowHeight;
    const int first = FirstShownRow(m_SelectedInputRow, shown);
    // 528 / 3 = 176 pixels, the same boundaries that Click finds when it turns x into a column.
    const int columnWidth = kInputTableRect.w / 3;
    for (int i = 0; i < shown && first + i < int(m_InputRows.size()); ++i)
        for (int column = 0; column < 3; ++column)
        {
            const SDL_Rect cell{kInputTableRect.x + column * columnWidth, kInputTableRect.y + i * kRowHeight, columnWidth,
                                kRowHeight};
            // Only one cell is highlighted, the one Space or Return would capture. The selected
            // column is 1 or 2, so the name column never lights up.
            const bool isSelected = first + i == m_SelectedInputRow && column == m_SelectedInputColumn;
            if (isSelected)
                Fill(r, cell, 40, 90, 200);
            Text(r, m_Font, cell.x + 4, cell.y + 1, GetInputCellText(first + i, column),
                 isSelected ? kSelectedText : kText);
        }

    CheckBox(r, m_Font, kOptionKeyBoxRect, m_OptionKey, "Show this dialog only when Alt is held at start");
    const char* labels[3] = {"Play!", "Save and Quit", "Quit"};
    for (int i = 0; i < 3; ++i)
    {
        Fill(r, kButtonRects[i], 250, 250, 250);
        Frame(r, kButtonRects[i], 120);
        // Stay 0 without a font, when Text draws nothing anyway. Otherwise they centre the label:
        // one 40 pixels wide in a button of 160 starts 60 pixels in.
        int w = 0, h = 0;
        if (m_Font != nullptr)
            TTF_SizeUTF8(static_cast<TTF_Font*>(m_Font), labels[i], &w, &h);
        Text(r, m_Font, kButtonRects[i].x + (kButtonRects[i].w - w) / 2, kButtonRects[i].y + (kButtonRects[i].h - h) / 2, labels[i],
             kText);
    }

    // Indexed by m_Focus, so the order must follow the Control enum; a control added there needs
    // its rectangle at the same position here.
    const SDL_Rect focusRects[kControlCount] = {kResolutionTableRect, kWindowedBoxRect, kQualityListRect, kInputTableRect,
                                                kOptionKeyBoxRect, kButtonRects[0], kButtonRects[1], kButtonRects[2]};
    const SDL_Rect& focus = focusRects[m_Focus];
    SDL_SetRenderDrawColor(r, 40, 90, 200, 255);
    // Two nested one-pixel rings just outside the control. For the Play button at 16, 404 sized
    // 160 by 32, the outer ring is at 14, 402 sized 164 by 36 and the inner one at 15, 403 sized
    // 162 by 34.
    for (int inset = -2; inset < 0; ++inset)
    {
        const SDL_Rect ring{focus.x + inset, focus.y + inset, focus.w - 2 * inset, focus.h - 2 * inset};
        SDL_RenderDrawRect(r, &ring);
    }

    // Drawn last so that it covers the controls beneath it.
    if (!m_Prompt.empty())
    {
        const SDL_Rect box{60, 180, 440, 60};
        Fill(r, box, 255, 255, 230);
        Frame(r, box, 80);
        Text(r, m_Font, box.x + 12, box.y + 20, m_Prompt, kText);
    }
    SDL_RenderPresent(r);
}
