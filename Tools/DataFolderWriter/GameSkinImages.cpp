/*
 * Fills a texture with one of the skin's box images, looked up by exact name in a fixed table of
 * grey shades and alpha. DrawGameSkinImage finds the row, sets up the texture and then writes its
 * pixels; the row gives the shades, while the name itself decides the blue tint.
 */
#include "Tools/DataFolderWriter/GameSkinImages.h"

#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"

#include <cstdint>
#include <cstring>

namespace
{
struct Look
{
    const char* name;
    // Greys of the inside and of the rim; the alpha holds for both.
    uint8_t fill, border, alpha;
};

// Dark translucent panels with a lighter rim; brighter while hovered, darker
// while pressed, bluish (below) while on.
const Look kLooks[] = {
    {"GameSkin/box.png", 40, 90, 200},
    {"GameSkin/button.png", 70, 120, 230},
    {"GameSkin/button hover.png", 95, 150, 230},
    {"GameSkin/button active.png", 45, 110, 230},
    {"GameSkin/button on.png", 70, 140, 230},
    {"GameSkin/button on hover.png", 95, 170, 230},
    {"GameSkin/toggle.png", 70, 120, 230},
    {"GameSkin/toggle hover.png", 95, 150, 230},
    {"GameSkin/toggle active.png", 45, 110, 230},
    {"GameSkin/toggle on.png", 70, 140, 230},
    {"GameSkin/toggle on hover.png", 95, 170, 230},
    {"GameSkin/toggle on active.png", 45, 130, 230},
    {"GameSkin/textfield.png", 25, 80, 230},
    {"GameSkin/textfield hover.png", 35, 100, 230},
    {"GameSkin/textfield on.png", 25, 110, 230},
    {"GameSkin/window.png", 35, 80, 220},
    {"GameSkin/window on.png", 35, 100, 230},
    {"GameSkin/horizontalslider.png", 30, 70, 200},
    {"GameSkin/verticalslider.png", 30, 70, 200},
    {"GameSkin/slider thumb.png", 110, 150, 240},
    {"GameSkin/slidert humb hover.png", 130, 170, 240},
    {"GameSkin/slider thumb active.png", 90, 140, 240},
    {"GameSkin/horizontal scrollbar.png", 30, 70, 200},
    {"GameSkin/vertical scrollbar.png", 30, 70, 200},
    {"GameSkin/horizontal scrollbar thumb.png", 90, 130, 230},
    {"GameSkin/vertical scrollbar thumb.png", 90, 130, 230},
};

const int kSize = 16;
const int kBorder = 2;
} // namespace

bool DrawGameSkinImage(Texture2D& texture, const char* name)
{
    // The space matters: "button" ends in "on" too, and without it the plain button would be
    // tinted like "button on".
    const bool on = std::strstr(name, " on") != nullptr;
    for (const Look& look : kLooks)
    {
        if (std::strcmp(look.name, name) != 0)
            continue;
        if (!texture.InitTexture(kSize, kSize, kTexFormatRGBA32, 0, 1) || texture.GetRawImageData() == nullptr)
            return false;
        // Rows are written back to back, four bytes a pixel, with no gap between them.
        uint8_t* pixel = texture.GetRawImageData();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x, pixel += 4)
            {
                // With 16 and 2 the rim is columns and rows 0, 1, 14 and 15, around a 12 x 12
                // inside.
                const bool rim = x < kBorder || y < kBorder || x >= kSize - kBorder || y >= kSize - kBorder;
                const uint8_t shade = rim ? look.border : look.fill;
                pixel[0] = shade;
                pixel[1] = shade;
                // Blue goes a third of the way to 255, so it cannot overflow: 70 becomes 70 + 185
                // / 3 = 131.
                pixel[2] = on ? uint8_t(shade + (255 - shade) / 3) : shade;
                pixel[3] = look.alpha;
            }
        return true;
    }
    return false;
}
