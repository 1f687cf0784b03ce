// Splat layers: alpha textures kept in step with the layers, resolutions
// held to 16 .. 2048 (also when loaded), weights read back (a first texture
// of the wrong size corrects the resolution unless the setter would refuse
// that size, a short list reads zeros), the
// basemap blend byte for byte against an independent re-implementation, and
// the pass materials (one per four layers, the add-pass shader one queue
// later, a template without "SplatCount" "4" giving one pass), and a basemap
// destroyed before its terrain data not destroyed twice.
#include "Runtime/Terrain/Tests/Render/TerrainRenderTestSupport.h"

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Tests/Support/PythonScript.h"

#include <random>
#include <sstream>

namespace
{
// Fixture for the splat tests. The helpers build textures and layers through Make, and
// BasemapBytes flattens the basemap so that tests can index it as 4 * (x + width * y).
class SplatTest : public TerrainRenderTest
{
protected:
    // Returns a square texture with the same colour in every texel, so a layer made from it blends
    // to the same value whatever its tiling or offset.
    Texture2D* Solid(int size, ColorRGBA32 color)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1);
        std::vector<ColorRGBA32> pixels(size_t(size) * size_t(size), color);
        texture->SetPixels32(0, pixels.data(), int(pixels.size()));
        return texture;
    }
    // A null texture is allowed: the tests that look at weights alone pass nullptr. The default
    // tile of 15 is what the texture scale check of 32 / 15 further down relies on.
    SplatPrototype Layer(Texture2D* texture, float tile = 15.0f)
    {
        SplatPrototype layer;
        layer.texture = PPtr<Texture2D>(texture);
        layer.tileSize = Vector2f(tile, tile);
        return layer;
    }
    static std::vector<uint8_t> BasemapBytes(SplatDatabase& splats)
    {
        ImageReference image;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(splats.GetBasemap()->GetWriteImageReference(&image, 0, 0));
        std::vector<uint8_t> bytes;
        // Copies row by row through GetRowPtr, taking 4 bytes per pixel, so the result is tightly
        // packed even if the image's rows are spaced wider apart.
        for (int y = 0; y < image.GetHeight(); ++y)
            bytes.insert(bytes.end(), image.GetRowPtr(y), image.GetRowPtr(y) + 4 * image.GetWidth());
        return bytes;
    }
};
} // namespace

TEST_F(SplatTest, WithoutLayersTheBasemapIsOpaqueWhiteAndOnePassDrawsNothingLayered)
{
    RegisterTerrainShaders();
    TerrainData* data = NewTerrainData(33, 32, 10, false);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.SetBaseMapResolution(16);
    // Checks all four channels, so alpha must be 255 here too. Once layers are blended the alpha
    // byte is 0 instead, as the tests with layers expect.
    for (uint8_t byte : BasemapBytes(splats))
        ASSERT_EQ(255, byte);
    SplatMaterials materials{PPtr<TerrainData>(data)};
    int count = 0;
    Tovix::Material** passes = materials.GetMaterials(nullptr, count);
    // With no layers there is still one pass, so a caller can draw the terrain. Its control and
    // splat textures stay unset.
    ASSERT_EQ(1, count);
    ASSERT_NE(nullptr, passes[0]);
    EXPECT_EQ(nullptr, passes[0]->GetTexture(Name("_Control")));
    EXPECT_EQ(nullptr, passes[0]->GetTexture(Name("_Splat0")));
    EXPECT_EQ("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", std::string(passes[0]->GetShader()->GetName()));
    Tovix::Material* basemap = materials.GetSplatBaseMaterial(nullptr);
    ASSERT_NE(nullptr, basemap);
    EXPECT_EQ(splats.GetBasemap(), basemap->GetTexture(Name("_MainTex")));
}

// The player's shut-down destroys every object in turn, the basemap maybe
// before the terrain data that made it.
TEST_F(SplatTest, ABasemapSweptBeforeItsTerrainDataIsNotDestroyedAgain)
{
    RegisterTerrainShaders();
    TerrainData* data = NewTerrainData(33, 32, 10, false);
    data->GetSplatDatabase().SetBaseMapResolution(16);
    Texture2D* basemap = data->GetSplatDatabase().GetBasemap();
    ASSERT_NE(nullptr, basemap);
    // Shows that the basemap is a registered object before it goes. Without this the rest of the
    // test could pass on a texture that was never in the object table.
    ASSERT_EQ(basemap, Object::IDToPointer(basemap->GetInstanceID()));
    DestroySingleObject(basemap);
    // The ID is read now because data is a dangling pointer after the next call; the last check
    // can then ask the object table and not the freed object.
    const int dataID = data->GetInstanceID();
    DestroySingleObject(data);
    EXPECT_EQ(nullptr, Object::IDToPointer(dataID));
}

TEST_F(SplatTest, FiveLayersTakeTwoAlphaTexturesAndTwoPasses)
{
    RegisterTerrainShaders();
    TerrainData* data = NewTerrainData(33, 32, 10, false);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.SetAlphamapResolution(16);
    splats.SetBaseMapResolution(16);
    Texture2D* white = Solid(4, ColorRGBA32(255, 255, 255, 255));
    // One RGBA alpha texture holds four weights, so five layers need two textures: layers 0 to 3
    // in the first, layer 4 in the red channel of the second.
    splats.SetSplatPrototypes(std::vector<SplatPrototype>(5, Layer(white)));
    ASSERT_EQ(2u, splats.GetAlphaTextures().size());
    EXPECT_EQ("SplatAlpha 0", std::string(splats.GetAlphaTexture(0)->GetName()));
    EXPECT_EQ("SplatAlpha 1", std::string(splats.GetAlphaTexture(1)->GetName()));
    std::vector<uint8_t> weights;
    splats.GetAlphamaps(weights);
    // Weights are interleaved by texel, one byte per layer: 16 * 16 * 5 = 1280 bytes, with
    // weights[0] to weights[4] belonging to the first texel.
    ASSERT_EQ(size_t(16 * 16 * 5), weights.size());
    EXPECT_EQ(255, weights[0]) << "layer 0 covers everything";
    for (int l = 1; l < 5; ++l)
        EXPECT_EQ(0, weights[size_t(l)]);

    SplatMaterials materials{PPtr<TerrainData>(data)};
    int count = 0;
    Tovix::Material** passes = materials.GetMaterials(nullptr, count);
    ASSERT_EQ(2, count);
    EXPECT_EQ("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", std::string(passes[1]->GetShader()->GetName()));
    // The shaders' own queues are Geometry-100 and Geometry-99.
    EXPECT_EQ(1900, passes[0]->GetActualRenderQueue());
    // Geometry is queue 2000, so the add-pass shader's own queue is 2000 - 99 = 1901. The material
    // adds 1 for being the second pass, which gives 1902.
    EXPECT_EQ(1901 + 1, passes[1]->GetActualRenderQueue());
    // The second pass starts again at slot 0: layer 4 becomes its _Splat0, weighted by alpha
    // texture 1. There is no sixth layer, so _Splat1 stays null.
    EXPECT_EQ(splats.GetAlphaTexture(1), passes[1]->GetTexture(Name("_Control")));
    EXPECT_EQ(white, passes[1]->GetTexture(Name("_Splat0")));
    EXPECT_EQ(nullptr, passes[1]->GetTexture(Name("_Splat1")));
    // The scale is the terrain size over the tile size, 32 / 15 = 2.133, the number of times the
    // texture repeats across the terrain.
    EXPECT_NEAR(32.0f / 15.0f, passes[0]->GetTextureScale(Name("_Splat0")).x, 1e-5f);

    // Back to one layer: the surplus alpha texture goes.
    splats.SetSplatPrototypes(std::vector<SplatPrototype>(1, Layer(white)));
    EXPECT_EQ(1u, splats.GetAlphaTextures().size());
}

TEST_F(SplatTest, ATemplateWithoutFourSplatsGivesOnePassWithTheBasemap)
{
    RegisterTerrainShaders();
    TerrainData* data = NewTerrainData(33, 32, 10, false);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.SetBaseMapResolution(16);
    // Six layers would take two passes with a template that has the SplatCount tag, so a count of
    // 1 below can't come from having few layers.
    splats.SetSplatPrototypes(std::vector<SplatPrototype>(6, Layer(Solid(4, ColorRGBA32(9, 9, 9, 255)))));
    Tovix::Material* plain = MakeMaterial(MakeShader(
        R"(Shader "Test/Plain" { Properties { _MainTex ("m", 2D) = "white" {} _Color ("c", Color) = (0.5,0.25,1,1) } SubShader { Pass { } } })"));
    SplatMaterials materials{PPtr<TerrainData>(data)};
    int count = 0;
    Tovix::Material** passes = materials.GetMaterials(plain, count);
    ASSERT_EQ(1, count);
    EXPECT_EQ(splats.GetBasemap(), passes[0]->GetTexture(Name("_MainTex")));
    // The value 0.25 comes from the template shader's _Color default. It is exact in binary
    // floating point, so a plain equality is enough.
    EXPECT_EQ(0.25f, passes[0]->GetColor(Name("_Color")).g) << "the template's properties";
    EXPECT_FALSE(passes[0]->HasProperty(Name("_Control")));
}

// A script may destroy what the terrain's materials hold (a shader it found,
// a material it made) between two frames, and new objects may take the
// freed memory: the next call finds what is gone gone, makes it again, and
// the clean-up destroys nothing twice.
TEST_F(SplatTest, ShadersAndMaterialsDestroyedByAScriptAreMadeAgain)
{
    // The third case removes the shader as well as the material that uses it, so the material
    // can't be made again from a remembered shader pointer.
    enum Victim { kPassMaterial, kBaseMapMaterial, kShaderAndPassMaterial };
    for (Victim victim : {kPassMaterial, kBaseMapMaterial, kShaderAndPassMaterial})
    {
        SCOPED_TRACE(int(victim));
        RegisterTerrainShaders();
        TerrainData* data = NewTerrainData(33, 32, 10, false);
        data->GetSplatDatabase().SetBaseMapResolution(16);
        // Declared outside the inner block so that it outlives the SplatMaterials object and also
        // captures what that object's destructor logs.
        LogMessageCapture log;
        {
            SplatMaterials materials{PPtr<TerrainData>(data)};
            int count = 0;
            Tovix::Material* pass = materials.GetMaterials(nullptr, count)[0];
            Tovix::Material* basemap = materials.GetSplatBaseMaterial(nullptr);
            ASSERT_NE(nullptr, pass);
            ASSERT_NE(nullptr, basemap);
            Shader* firstPass = pass->GetShader();
            // IDs are saved while both objects are alive. Later comparisons use them and not
            // addresses, since a new material may land at the address of a destroyed one.
            const int passID = pass->GetInstanceID(), basemapID = basemap->GetInstanceID();
            // The shader goes first, while the pass material still refers to it. The next
            // statement then destroys the pass material for both victims other than the basemap
            // material.
            if (victim == kShaderAndPassMaterial)
                DestroySingleObject(firstPass);
            DestroySingleObject(victim == kBaseMapMaterial ? basemap : pass);
            // Four new shaders and materials give the allocator a chance to reuse the freed
            // blocks. A stale pointer would then lead to a live object of the wrong kind, which a
            // null check alone would miss.
            for (int i = 0; i < 4; ++i)
                MakeMaterial(MakeShader(R"(Shader "Test/Taker" { SubShader { Pass { } } })"));
            Tovix::Material* passAgain = materials.GetMaterials(nullptr, count)[0];
            Tovix::Material* basemapAgain = materials.GetSplatBaseMaterial(nullptr);
            ASSERT_NE(nullptr, passAgain);
            ASSERT_NE(nullptr, basemapAgain);
            // Looking the object up by its own ID must give back the same address, which shows
            // that the returned pointer is a registered object and not freed memory.
            EXPECT_EQ(passAgain, Object::IDToPointer(passAgain->GetInstanceID()));
            EXPECT_EQ(basemapAgain, Object::IDToPointer(basemapAgain->GetInstanceID()));
            // The pass material keeps its ID just when the basemap material was the victim; in the
            // other two cases it must be a new object. The next check is the mirror image for the
            // basemap material.
            EXPECT_EQ(victim == kBaseMapMaterial, passAgain->GetInstanceID() == passID);
            EXPECT_EQ(victim != kBaseMapMaterial, basemapAgain->GetInstanceID() == basemapID);
            // A null shader is read as an empty name, so the comparison does not dereference null.
            // The check is that the pass did not pick up the shader of one of the new objects.
            EXPECT_NE(std::string("Test/Taker"), passAgain->GetShader() != nullptr ? passAgain->GetShader()->GetName() : "");
        }
        // Runs after the inner block has closed, because the clean-up in the SplatMaterials
        // destructor is where a second destroy would show.
        EXPECT_FALSE(log.Contains("Could not free")) << "a material destroyed twice";
    }
}

TEST_F(SplatTest, MissingTerrainShadersFallBackToDiffuseWithAnError)
{
    // Diffuse is the one shader this test registers. RegisterTerrainShaders is deliberately not
    // called, so the lookup of the terrain shaders has to fail.
    Shader* diffuse = MakeShader(R"(Shader "Diffuse" { SubShader { Pass { } } })");
    mapper->AddShader(*diffuse);
    TerrainData* data = NewTerrainData(33, 32, 10, false);
    SplatMaterials materials{PPtr<TerrainData>(data)};
    LogMessageCapture log;
    int count = 0;
    Tovix::Material** passes = materials.GetMaterials(nullptr, count);
    EXPECT_EQ(diffuse, passes[0]->GetShader());
    EXPECT_TRUE(log.Contains("Unable to find shaders used for the terrain engine."));
}

TEST_F(SplatTest, ResolutionsAreHeldToTheirRangeAlsoWhenLoaded)
{
    TerrainData* data = NewTerrainData(33, 32, 10, false);
    SplatDatabase& splats = data->GetSplatDatabase();
    // Pairs of requested and expected resolution. Zero and negative values go to the lower bound,
    // and 300 stays 300: values within the range are not rounded to a power of two.
    const int rows[][2] = {{4, 16}, {5000, 2048}, {0, 16}, {-3, 16}, {300, 300}};
    for (const auto& row : rows)
    {
        splats.SetAlphamapResolution(row[0]);
        EXPECT_EQ(row[1], splats.GetAlphamapResolution()) << row[0];
        splats.SetBaseMapResolution(row[0]);
        EXPECT_EQ(row[1], splats.GetBaseMapResolution()) << row[0];
    }
    // The static clamp is tried directly as well, with a value far past the range: 1 << 30 must
    // come back as 2048.
    EXPECT_EQ(16, SplatDatabase::ClampResolution(0));
    EXPECT_EQ(2048, SplatDatabase::ClampResolution(1 << 30));
}

TEST_F(SplatTest, AFirstAlphaTextureOfAnotherSizeCorrectsTheResolutionWithAWarningEachRead)
{
    TerrainData* data = NewTerrainData(33, 32, 10, false);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.SetAlphamapResolution(256);
    splats.SetSplatPrototypes(std::vector<SplatPrototype>(1, Layer(nullptr)));
    // The layer set above made a texture of 256 texels a side. Init changes the resolution setting
    // and leaves that texture as it is, which creates the mismatch.
    splats.Init(512, 16); // as if loaded with 512
    for (int read = 0; read < 2; ++read)
    {
        // A fresh capture for each read, so the count of 1 means one warning per call and not one
        // over the whole test.
        LogMessageCapture log;
        std::vector<uint8_t> weights;
        splats.GetAlphamaps(weights);
        EXPECT_EQ(1, log.CountContaining("texture size doesn't match alphamap resolution setting")) << read;
        EXPECT_EQ(256, splats.GetAlphamapResolution());
        // With a single layer there is one byte per texel, so the size follows the corrected 256
        // and not the 512 that was set.
        EXPECT_EQ(size_t(256 * 256), weights.size());
        // The read has just corrected the setting to 256, so the mismatch is put back; otherwise
        // the second round would have nothing to warn about.
        splats.Init(512, 16);
    }
}

TEST_F(SplatTest, AFirstAlphaTextureOfASizeTheResolutionCannotTakeReadsAsInvalid)
{
    struct Row { const char* what; int size; };
    // 0: an empty texture, as a refused stored texture reads.
    const Row rows[] = {{"empty", 0}, {"below the range", 8}, {"above the range", 2049}};
    for (const Row& row : rows)
    {
        TerrainData* data = NewTerrainData(33, 32, 10, false);
        SplatDatabase& splats = data->GetSplatDatabase();
        splats.SetAlphamapResolution(16);
        splats.SetSplatPrototypes(std::vector<SplatPrototype>(1, Layer(nullptr)));
        // Replaces the texture in the list itself, past the setters. The solid ones are full red,
        // so if they were read, layer 0 would give 255 and not the expected zeros.
        splats.GetAlphaTextures()[0] = PPtr<Texture2D>(row.size > 0 ? Solid(row.size, ColorRGBA32(255, 0, 0, 0))
                                                                    : Make<Texture2D>());
        LogMessageCapture log;
        std::vector<uint8_t> weights;
        splats.GetAlphamaps(weights);
        EXPECT_EQ(16, splats.GetAlphamapResolution()) << row.what;
        EXPECT_EQ(std::vector<uint8_t>(16 * 16, 0), weights) << row.what;
        EXPECT_TRUE(log.Contains("alphamap 0 is invalid")) << row.what;
        // No value is checked afterwards: the blend has to run to its end with the invalid texture
        // still in the list.
        splats.SetBaseMapResolution(16); // blends within the weights it read
    }
}

TEST_F(SplatTest, AShortAlphaTextureListReadsTheMissingWeightsAsZero)
{
    TerrainData* data = NewTerrainData(33, 32, 10, false);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.SetAlphamapResolution(16);
    splats.SetSplatPrototypes(std::vector<SplatPrototype>(5, Layer(nullptr)));
    // The five layers still need two textures, so layer 4 now has no texture behind it while the
    // layer count stays at 5.
    splats.GetAlphaTextures().resize(1); // stored data that lost its second texture
    std::vector<uint8_t> weights;
    splats.GetAlphamaps(weights);
    ASSERT_EQ(size_t(16 * 16 * 5), weights.size());
    EXPECT_EQ(255, weights[0]);
    // Index 4 is layer 4 of the first texel, the one whose texture was dropped; index 0 above
    // still reads from the texture that is left.
    EXPECT_EQ(0, weights[4]);
    // Starts after GetAlphamaps, so the check below covers just what the basemap blend logs.
    LogMessageCapture log;
    splats.SetBaseMapResolution(16); // blends without reading past the list
    EXPECT_FALSE(log.Contains("alphamap 1"));
}

TEST_F(SplatTest, ARedAndAGreenLayerOverTheTwoHalvesGiveTheirBytes)
{
    TerrainData* data = NewTerrainData(33, 32, 10, false);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.SetAlphamapResolution(16);
    splats.SetBaseMapResolution(32);
    splats.SetSplatPrototypes({Layer(Solid(8, ColorRGBA32(255, 0, 0, 255))), Layer(Solid(8, ColorRGBA32(0, 255, 0, 255)))});
    // Left half (x < 8) red, right half green.
    std::vector<float> weights(16 * 16 * 2, 0.0f);
    // Two weights per texel, the layer index running fastest: x = 3, y = 0 sets index 6 (red), and
    // x = 12, y = 0 sets index 25 (green).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            weights[size_t(2 * (x + 16 * y) + (x < 8 ? 0 : 1))] = 1.0f;
    splats.SetAlphamaps(0, 0, 16, 16, weights.data());
    // The first call finds the new weights and blends. The second must return false, which shows
    // that the blend cleared the dirty state.
    ASSERT_TRUE(splats.RecalculateBasemapIfDirty());
    EXPECT_FALSE(splats.RecalculateBasemapIfDirty());
    const std::vector<uint8_t> bytes = BasemapBytes(splats);
    // The basemap has 32 pixels a side and the weights 16, so pixel (3, 10) uses weight texel (1,
    // 5) in the red half, and pixel (28, 10) uses (14, 5) in the green half.
    const uint8_t* left = &bytes[4 * (3 + 32 * 10)];
    const uint8_t* right = &bytes[4 * (28 + 32 * 10)];
    // Full colour at full weight gives 254 and not 255, since the product is shifted and not
    // divided by 255: (255 * 255) >> 8 = 65025 >> 8 = 254. Alpha is 0 although the textures have
    // 255.
    EXPECT_EQ((std::vector<int>{254, 0, 0, 0}), (std::vector<int>{left[0], left[1], left[2], left[3]}));
    EXPECT_EQ((std::vector<int>{0, 254, 0, 0}), (std::vector<int>{right[0], right[1], right[2], right[3]}));
}

TEST_F(SplatTest, WeightsSummingPastFullSaturateInsteadOfCarrying)
{
    TerrainData* data = NewTerrainData(33, 32, 10, false);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.SetAlphamapResolution(16);
    splats.SetBaseMapResolution(16);
    Texture2D* white = Solid(4, ColorRGBA32(255, 255, 255, 255));
    splats.SetSplatPrototypes({Layer(white), Layer(white)});
    // Both layers have full weight in each texel, a sum of 2. SetAlphamaps must keep that as
    // given, or the sum below would not pass the limit.
    std::vector<float> weights(16 * 16 * 2, 1.0f);
    splats.SetAlphamaps(0, 0, 16, 16, weights.data());
    splats.RecalculateBasemapIfDirty();
    const std::vector<uint8_t> bytes = BasemapBytes(splats);
    // Each layer adds 254, so a channel reaches 508 and is held at 255. Kept to its low byte it
    // would be 252, with the carry spilling into a neighbouring channel.
    EXPECT_EQ((std::vector<int>{255, 255, 255, 0}), (std::vector<int>{bytes[0], bytes[1], bytes[2], bytes[3]}));
}

// A random case of four tiled layers with offsets, blended again by numpy.
TEST_F(SplatTest, TheBasemapMatchesAnIndependentBlendByteForByte)
{
    // A fixed seed, so a failure can be repeated with the same textures and weights.
    std::mt19937 random(5);
    TerrainData* data = NewTerrainData(65, 100, 10, false);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.SetAlphamapResolution(32);
    splats.SetBaseMapResolution(64);
    std::vector<SplatPrototype> layers;
    std::ostringstream script;
    // R, Ra and S repeat the basemap resolution, the alphamap resolution and the terrain size set
    // above. They must be changed together, or the two blends work on different cases.
    script << "import numpy as np\nR=64\nRa=32\nS=(100.0,100.0)\nlayers=[]\n";
    // All powers of two, because the script wraps its texture coordinates with a bit mask, which
    // works for no other size.
    const int sizes[] = {8, 16, 4, 32};
    for (int l = 0; l < 4; ++l)
    {
        const int size = sizes[l];
        Texture2D* texture = Make<Texture2D>();
        texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1);
        std::vector<ColorRGBA32> pixels(size_t(size) * size_t(size));
        script << "px=np.array([";
        for (ColorRGBA32& p : pixels)
        {
            // The order in which the three random calls are evaluated is up to the compiler. That
            // does no harm, as the script is written from the stored pixel and both sides see the
            // same colours.
            p = ColorRGBA32(uint8_t(random()), uint8_t(random()), uint8_t(random()), 255);
            script << "[" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "],";
        }
        texture->SetPixels32(0, pixels.data(), int(pixels.size()));
        // Tile sizes are 7, 16, 25 and 34, with offsets in steps of 1.5 and 3.25. These print
        // exactly at the stream's default precision, so the script works with the same numbers.
        SplatPrototype layer = Layer(texture, 7.0f + 9.0f * float(l));
        layer.tileOffset = Vector2f(1.5f * float(l), 3.25f * float(l));
        layers.push_back(layer);
        script << "],dtype=np.int64).reshape(" << size << "," << size << ",3)\n";
        script << "layers.append((px," << layer.tileSize.x << "," << layer.tileSize.y << "," << layer.tileOffset.x << ","
               << layer.tileOffset.y << "))\n";
    }
    splats.SetSplatPrototypes(layers);
    std::vector<float> weights(32 * 32 * 4);
    for (float& w : weights)
        w = float(random() % 256) / 255.0f * 0.5f;
    splats.SetAlphamaps(0, 0, 32, 32, weights.data());
    splats.RecalculateBasemapIfDirty();
    std::vector<uint8_t> stored;
    // The script gets the stored bytes and not the floats, so the rounding from float to byte in
    // SetAlphamaps plays no part in the comparison.
    splats.GetAlphamaps(stored);
    script << "w=np.array([";
    for (uint8_t b : stored)
        script << int(b) << ",";
    // Samples the nearest texel in 16.16 fixed point, with f32 after each operation to round as
    // single-precision code does. Layer 0 has 8 texels and tile 7: 100 / 7 * 8 / 64 = 1.7857
    // texels per pixel, a step of 117028, starting half a step in. The weight step is (32 << 16) /
    // 64 = 32768, so column 5 reads weight column 2. Products are shifted down per layer, and the
    // sum is clamped once at the end.
    script << R"(],dtype=np.int64).reshape(Ra,Ra,4)
f32=np.float32
def sampler(px,tx,ty,ox,oy):
    h,wd=px.shape[0],px.shape[1]
    tilesX=f32(f32(S[0])/f32(tx)); tilesZ=f32(f32(S[1])/f32(ty))
    mx=(wd<<16)-1; my=(h<<16)-1
    sx=int(f32(f32(f32(tilesX*f32(wd))/f32(R))*f32(65536)))
    sy=int(f32(f32(f32(tilesZ*f32(h))/f32(R))*f32(65536)))
    st=int(f32(f32(f32(f32(f32(ox)/f32(S[0]))*tilesX)*f32(wd))*f32(65536)))
    cy=(int(f32(f32(f32(f32(f32(oy)/f32(S[1]))*tilesZ)*f32(h))*f32(65536)))+int(sy/2))&my
    return dict(px=px,w=wd,mx=mx,my=my,sx=sx,sy=sy,st=st,cy=cy)
ss=[sampler(*l) for l in layers]
step=(Ra<<16)//R
out=np.zeros((R,R,4),dtype=np.int64)
for r in range(R):
    ay=(r*step)>>16
    for s in ss:
        s['cx']=(int(s['sx']/2)+s['st'])&s['mx']
    for c in range(R):
        ax=(c*step)>>16
        acc=[0,0,0]
        for l,s in enumerate(ss):
            t=s['px'][s['cy']>>16][s['cx']>>16]
            s['cx']=(s['cx']+s['sx'])&s['mx']
            wt=int(w[ay][ax][l])
            for k in range(3):
                acc[k]+=(int(t[k])*wt)>>8
        out[r][c][:3]=[min(a,255) for a in acc]
    for s in ss:
        s['cy']=(s['cy']+s['sy'])&s['my']
print(' '.join(str(int(v)) for v in out.reshape(-1)))
)";
    const std::string output = RunPythonScript(script.str());
    ASSERT_FALSE(output.empty()) << "python3-numpy is needed";
    std::istringstream expected(output);
    const std::vector<uint8_t> bytes = BasemapBytes(splats);
    ASSERT_EQ(size_t(64 * 64 * 4), bytes.size());
    int mismatches = 0;
    for (uint8_t byte : bytes)
    {
        // Reset for each byte: if the output runs out, the failed read leaves -1, which equals no
        // byte and counts as a mismatch.
        int value = -1;
        expected >> value;
        mismatches += value == int(byte) ? 0 : 1;
    }
    // One total in place of up to 16384 separate failures.
    EXPECT_EQ(0, mismatches);
}
