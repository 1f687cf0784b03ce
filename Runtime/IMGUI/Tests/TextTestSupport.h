#pragma once
// Text layout over a DejaVu Sans dynamic font on the OpenGL device (EGL
// surfaceless), with FreeType's own rounded advances to compare against.

#include "Runtime/Filters/Misc/FontFreeType.h"
#include "Runtime/Filters/Misc/Tests/FontGLTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/IMGUI/NativeTextGenerator.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

// The font's metrics at its own size of 16: what an imported DejaVu Sans carries.
const int kTestFontSize = 16;
const float kTestAscent = 15;
const float kTestLineSpacing = 19;

// FreeType's advance of a character at a pixel size, rounded as the font rounds it.
inline float FreeTypeAdvance(unsigned character, int size)
{
    FT_Face face = nullptr;
    EXPECT_EQ(0, FT_New_Face(GetFontFreeTypeLibrary(), kDejaVuSans, 0, &face));
    if (face == nullptr)
        return 0;
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    EXPECT_EQ(0, FT_Load_Glyph(face, FT_Get_Char_Index(face, character), FT_LOAD_NO_HINTING));
    const float advance = std::floor(float(face->glyph->metrics.horiAdvance) / 64.0f + 0.5f);
    FT_Done_Face(face);
    return advance;
}

inline float FreeTypeWidth(const char* text, int size)
{
    float sum = 0;
    for (const char* c = text; *c != 0; ++c)
        sum += FreeTypeAdvance(static_cast<unsigned char>(*c), size);
    return sum;
}

class TextTest : public FontGLTest
{
protected:
    void SetUp() override
    {
        FontGLTest::SetUp();
        if (IsSkipped())
            return;
        font = MakeTextFont();
    }
    void TearDown() override
    {
        TextMeshGenerator2::Flush();
        TextMeshGenerator2::SetFrameCounter(nullptr);
        FontGLTest::TearDown();
    }
    void StartObjects() override { StartSceneForTests(); } // the object model with message handlers
    // At 16 pixels with the metrics an imported DejaVu Sans carries.
    Font* MakeTextFont()
    {
        Font* made = MakeFont(kTestFontSize);
        made->SetAscent(kTestAscent);
        made->SetLineSpacing(kTestLineSpacing);
        return made;
    }

    struct Layout
    {
        std::vector<UI::UIVertex> vertices;
        NativeTextGenerator* generator = nullptr;
        bool fits = false;
        ~Layout() { delete generator; }
    };
    struct Settings
    {
        int fontSize = 0;
        float tagSizeScale = 1;
        Vector2f extents = Vector2f(0, FLT_MAX);
        bool richText = true;
        int alignment = 0;
        int tabSize = 4;
        bool pixelCorrect = true;
        bool outOfBounds = false;
    };
    // Lays the text out with vertices for every character.
    void LayOut(Layout& layout, const char* utf8, const Settings& s)
    {
        text.reset(new UTF16String(utf8));
        layout.vertices.assign(size_t(4) * size_t(text->length) + 4, UI::UIVertex());
        layout.generator = new NativeTextGenerator(*text, *font, ColorRGBA32(255, 255, 255, 255), s.fontSize, s.tagSizeScale, s.extents,
                                                   s.richText, 0, 1.0f, s.alignment, s.tabSize, s.pixelCorrect, 1.0f, false,
                                                   s.outOfBounds, layout.vertices);
        layout.generator->Setup();
        layout.fits = layout.generator->ProcessString();
    }

    Font* font = nullptr;
    std::unique_ptr<UTF16String> text;
};
