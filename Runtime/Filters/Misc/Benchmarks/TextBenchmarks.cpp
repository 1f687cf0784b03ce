// On the OpenGL device over EGL surfaceless: the glyph cache's cold fill
// (rasterise, pack, upload and enter every glyph of an emptied cache) against
// bare FreeType loading and rendering of the same glyphs; the layout of a
// wrapped paragraph against HarfBuzz shaping the same text in the same font
// file; and hits of the text mesh cache against look-ups of the same keys in
// a hash map.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontFreeType.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/File/File.h"
#include "Runtime/IMGUI/NativeTextGenerator.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Misc/Strings/UTF16String.h"
#include "Runtime/Misc/RegisterAllClasses.h"

#include <hb.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>
#include <cfloat>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Where this file can't be read, the benchmarks that use the shared setup are skipped with an
// error.
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kGlyphCount = 1000;
const int kPixelSize = 24;

// Engine, device and font setup shared by the benchmarks that need a font. When the constructor
// returns early, ready stays false and font stays null, so Ready must be asked before either is
// used.
struct TextBench
{
    bool ready = false;
    std::vector<char> bytes;
    std::vector<uint16_t> text; // kGlyphCount characters the font has
    Font* font = nullptr;

    TextBench()
    {
        BaseObjectManager::StaticInitialize();
        RegisterAvailableModules();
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
        // The bytes stay in the member because FreeType memory faces and the HarfBuzz blob read
        // them in place; they must outlive both and must not be reallocated.
        bytes.assign(file.begin(), file.end());

        FT_Face face = nullptr;
        FT_New_Memory_Face(GetFontFreeTypeLibrary(), reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face);
        // Starts after the space, so control characters and the blank are left out. Glyph index 0
        // means that the font lacks the character.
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
    // Built by the first benchmark that asks for it, so its cost falls outside the timed loops. A
    // run of BM_HashLookup_500 alone never builds it.
    static TextBench bench;
    return bench;
}

// On false the caller has to return at once: SkipWithError stops the timed loop from iterating but
// not the code around it.
bool Ready(const TextBench& bench, benchmark::State& state)
{
    if (!bench.ready)
        state.SkipWithError("no OpenGL context or font file");
    return bench.ready;
}

void BM_GlyphCache_ColdFill_1000x24(benchmark::State& state)
{
    TextBench& bench = Bench();
    if (!Ready(bench, state))
        return;
    for (auto _ : state)
    {
        Font::s_FrameCount++;
        // Emptying the cache is timed with the fill. Without it, passes after the first would find
        // the glyphs already cached.
        bench.font->ResetCachedTexture();
        benchmark::DoNotOptimize(bench.font->CacheFontForText(bench.text.data(), int(bench.text.size()), kPixelSize));
    }
    state.SetItemsProcessed(state.iterations() * kGlyphCount);
}
BENCHMARK(BM_GlyphCache_ColdFill_1000x24)->Unit(benchmark::kMillisecond);

void BM_FreeType_LoadRender_1000x24(benchmark::State& state)
{
    TextBench& bench = Bench();
    if (!Ready(bench, state))
        return;
    FT_Face face = nullptr;
    FT_New_Memory_Face(GetFontFreeTypeLibrary(), reinterpret_cast<const FT_Byte*>(bench.bytes.data()), FT_Long(bench.bytes.size()),
                       0, &face);
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 24 * 64 = 1536 gives 24 pixels.
    // The width of 0 means the same as the height.
    FT_Set_Char_Size(face, 0, kPixelSize * 64, 72, 72);
    for (auto _ : state)
        for (uint16_t c : bench.text)
        {
            // The character look-up is timed too. Each load reuses the face's one glyph slot, so
            // nothing piles up between glyphs.
            FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    FT_Done_Face(face);
    state.SetItemsProcessed(state.iterations() * kGlyphCount);
}
BENCHMARK(BM_FreeType_LoadRender_1000x24)->Unit(benchmark::kMillisecond);

// About 10000 characters of words and spaces.
std::string Paragraph()
{
    const char* const words[] = {"layout", "of", "text", "breaks", "lines", "at", "the", "wrap", "width", "between", "words"};
    std::string text;
    for (size_t i = 0; text.size() < 10000; ++i)
    {
        // 7 and 11 share no factor, so all eleven words appear before one repeats: indices 0, 7,
        // 3, 10, 6 and so on.
        text += words[(i * 7) % 11];
        text += ' ';
    }
    // One round of the words is 60 characters with spaces. 166 rounds make 9960, and the remaining
    // 40 end inside "between", cut to "betwee".
    text.resize(10000);
    return text;
}

void BM_Layout_WrappedParagraph_10k(benchmark::State& state)
{
    TextBench& bench = Bench();
    if (!Ready(bench, state))
        return;
    const UTF16String text(Paragraph().c_str());
    // Four vertices for each character and four spare, 40004 for this text. Allocated once,
    // outside the timed loop, and reused by each generator.
    std::vector<UI::UIVertex> vertices(size_t(4) * size_t(text.length) + 4);
    for (auto _ : state)
    {
        NativeTextGenerator generator(text, *bench.font, ColorRGBA32(255, 255, 255, 255), kPixelSize, 1, Vector2f(400, FLT_MAX), false, 0,
                                      1, 0, 4, true, 1, false, false, vertices);
        generator.Setup();
        benchmark::DoNotOptimize(generator.ProcessString());
    }
    state.SetItemsProcessed(state.iterations() * text.length);
}
BENCHMARK(BM_Layout_WrappedParagraph_10k)->Unit(benchmark::kMicrosecond);

void BM_HarfBuzz_Shape_10k(benchmark::State& state)
{
    TextBench& bench = Bench();
    if (!Ready(bench, state))
        return;
    const UTF16String text(Paragraph().c_str());
    // Read-only mode borrows the bytes without a copy, and no destroy callback is given because
    // the bench keeps owning them.
    hb_blob_t* blob = hb_blob_create(bench.bytes.data(), unsigned(bench.bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    // The same 1/64 pixel units as in the FreeType benchmark, so positions come out for 24 pixels
    // per em.
    hb_font_set_scale(font, kPixelSize * 64, kPixelSize * 64);
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state)
    {
        // Shaping replaces the characters in the buffer with glyphs, so each pass must clear and
        // refill it. Clearing also drops the script and direction, which are guessed again from
        // the new text. The buffer itself is reused.
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, text.text, text.length, 0, text.length);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    state.SetItemsProcessed(state.iterations() * text.length);
}
BENCHMARK(BM_HarfBuzz_Shape_10k)->Unit(benchmark::kMicrosecond);

const int kCacheKeys = 500;

// Gives "Label 0" to "Label 499" to both look-up benchmarks, so they search for the same strings.
std::vector<std::string> CacheKeys()
{
    std::vector<std::string> keys;
    for (int i = 0; i < kCacheKeys; ++i)
        keys.push_back("Label " + std::to_string(i));
    return keys;
}

void BM_TextCache_Hit_500(benchmark::State& state)
{
    TextBench& bench = Bench();
    if (!Ready(bench, state))
        return;
    std::vector<UTF16String*> keys;
    for (const std::string& key : CacheKeys())
        keys.push_back(new UTF16String(key.c_str()));
    const ColorRGBA32 white(255, 255, 255, 255);
    // Enters every key before timing starts. The arguments must stay equal to those in the timed
    // loop, or that loop would ask for other meshes than the ones entered.
    for (UTF16String* key : keys)
        TextMeshGenerator2::Get(*key, bench.font, 0, 0, 0, 4, 1, false, true, white);
    for (auto _ : state)
        for (UTF16String* key : keys)
            benchmark::DoNotOptimize(&TextMeshGenerator2::Get(*key, bench.font, 0, 0, 0, 4, 1, false, true, white));
    // Flushed while the keys still exist, so the clean-up does not depend on whether cache entries
    // refer to them.
    TextMeshGenerator2::Flush();
    for (UTF16String* key : keys)
        delete key;
    state.SetItemsProcessed(state.iterations() * kCacheKeys);
}
BENCHMARK(BM_TextCache_Hit_500)->Unit(benchmark::kMicrosecond);

// Needs neither font nor device, so it runs even where the other benchmarks are skipped.
void BM_HashLookup_500(benchmark::State& state)
{
    std::unordered_map<std::u16string, int> map;
    std::vector<std::u16string> keys;
    for (const std::string& key : CacheKeys())
    {
        const UTF16String units(key.c_str());
        // Copies the units, since the UTF16String lasts for only one turn of the loop.
        keys.emplace_back(reinterpret_cast<const char16_t*>(units.text), size_t(units.length));
        map.emplace(keys.back(), int(keys.size()));
    }
    // Each find hashes the whole string and then compares it with the stored key. All keys are
    // present, so only hits are timed.
    for (auto _ : state)
        for (const std::u16string& key : keys)
            benchmark::DoNotOptimize(map.find(key));
    state.SetItemsProcessed(state.iterations() * kCacheKeys);
}
BENCHMARK(BM_HashLookup_500)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
