// The glyph cache's cold fill (rasterise, pack, upload and enter every glyph
// of an emptied cache) against bare FreeType loading and rendering of the
// same glyphs, on the OpenGL device over EGL surfaceless.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontFreeType.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/File/File.h"
#include "Runtime/Modules/ModuleRegistration.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kGlyphCount = 1000;
const int kPixelSize = 24;

struct TextBench
{
    bool ready = false;
    std::vector<char> bytes;
    std::vector<uint16_t> text; // kGlyphCount characters the font has
    Font* font = nullptr;

    TextBench()
    {
        BaseObjectManager::StaticInitialize();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        ManagerContextInitializeClasses();
        Object::CallInitializeClass();
        std::string file;
        if (!GetMasterGraphicsContext().IsValid() || !ReadStringFromFile(&file, kFontFile))
            return;
        GfxDevice* device = CreateGLGfxDevice();
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        bytes.assign(file.begin(), file.end());

        FT_Face face = nullptr;
        FT_New_Memory_Face(GetFontFreeTypeLibrary(), reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face);
        for (unsigned c = 0x21; c < 0xFFFF && int(text.size()) < kGlyphCount; ++c)
            if (FT_Get_Char_Index(face, c) != 0)
                text.push_back(uint16_t(c));
        FT_Done_Face(face);

        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        font = static_cast<Font*>(Object::Produce(ClassID(Font), 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        font->SetConvertCase(kDynamicFont);
        font->SetFontSize(kPixelSize);
        font->SetFontData(bytes);
        font->SetFontNames({"DejaVu Sans"});
        font->SetTexturePtr(PPtr<Tovix::Texture>(texture));
        font->AwakeFromLoad(kDidLoadFromDisk);
        // The first fill grows the texture to the size the glyphs need.
        ready = font->CacheFontForText(text.data(), int(text.size()), kPixelSize);
    }
};

TextBench& Bench()
{
    static TextBench bench;
    return bench;
}

void BM_GlyphCache_ColdFill_1000x24(benchmark::State& state)
{
    TextBench& bench = Bench();
    if (!bench.ready)
    {
        state.SkipWithError("no OpenGL context or font file");
        return;
    }
    for (auto _ : state)
    {
        Font::s_FrameCount++;
        bench.font->ResetCachedTexture();
        benchmark::DoNotOptimize(bench.font->CacheFontForText(bench.text.data(), int(bench.text.size()), kPixelSize));
    }
    state.SetItemsProcessed(state.iterations() * kGlyphCount);
}
BENCHMARK(BM_GlyphCache_ColdFill_1000x24)->Unit(benchmark::kMillisecond);

void BM_FreeType_LoadRender_1000x24(benchmark::State& state)
{
    TextBench& bench = Bench();
    if (!bench.ready)
    {
        state.SkipWithError("no OpenGL context or font file");
        return;
    }
    FT_Face face = nullptr;
    FT_New_Memory_Face(GetFontFreeTypeLibrary(), reinterpret_cast<const FT_Byte*>(bench.bytes.data()), FT_Long(bench.bytes.size()),
                       0, &face);
    FT_Set_Char_Size(face, 0, kPixelSize * 64, 72, 72);
    for (auto _ : state)
        for (uint16_t c : bench.text)
        {
            FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    FT_Done_Face(face);
    state.SetItemsProcessed(state.iterations() * kGlyphCount);
}
BENCHMARK(BM_FreeType_LoadRender_1000x24)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
