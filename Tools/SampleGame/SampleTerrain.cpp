#include "Tools/SampleGame/SampleTerrain.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tools/DataFolderWriter/TerrainShaderTexts.h"
#include "Tools/SampleGame/SampleSceneLayout.h"

#include <algorithm>
#include <cmath>

using namespace SampleScene;

namespace
{
template<class T>
T* MakeObject(std::vector<Object*>& made, int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    made.push_back(object);
    object->Reset();
    return static_cast<T*>(object);
}

Texture2D* SolidTexture(std::vector<Object*>& made, const Rgb8& color, const char* name)
{
    Texture2D* texture = MakeObject<Texture2D>(made, ClassID(Texture2D));
    const int size = 4;
    if (texture == nullptr || !texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1, 0))
        return nullptr;
    const std::vector<ColorRGBA32> pixels(size * size, ColorRGBA32(uint8_t(color.r), uint8_t(color.g), uint8_t(color.b), 255));
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    texture->SetName(name);
    return texture;
}

// The height (0 .. 1 of the terrain's height) at a normalised position.
float HillHeight(float u, float v)
{
    const float flat = kTerrainFlatDepth / kTerrainSize.z;
    if (v <= flat)
        return 0.0f;
    const float rise = std::min(1.0f, (v - flat) / 0.25f);
    const float hills = 0.55f + 0.45f * std::sin(u * 9.0f) * std::cos(v * 7.0f);
    return rise * hills * kTerrainHillHeight / kTerrainSize.y;
}
} // namespace

std::vector<Shader*> MakeSampleTerrainShaders()
{
    std::vector<Shader*> shaders;
    for (const TerrainShaderText& text : kTerrainShaderTexts)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        shader->SetName(text.name);
        shader->SetScriptDontDirty(text.text);
        shaders.push_back(shader);
    }
    return shaders;
}

bool AddSampleTerrain(Tovix::GameObject& go, std::vector<Object*>& made, std::vector<Object*>& assets)
{
    DazuRavodorud* component = go.QueryComponent<DazuRavodorud>();
    TerrainData* data = MakeObject<TerrainData>(made, ClassID(TerrainData));
    Texture2D* grass = SolidTexture(made, kTerrainGrass, "Grass");
    Texture2D* rock = SolidTexture(made, kTerrainRock, "Rock");
    if (component == nullptr || data == nullptr || grass == nullptr || rock == nullptr)
        return false;
    data->SetName("SampleTerrain");
    Heightmap& heightmap = data->GetHeightmap();
    heightmap.SetResolution(kTerrainResolution);
    heightmap.SetSize(Vector3f(kTerrainSize.x, kTerrainSize.y, kTerrainSize.z));
    const int n = heightmap.GetWidth();
    std::vector<float> heights(size_t(n) * size_t(n));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            heights[size_t(x + n * z)] = HillHeight(float(x) / float(n - 1), float(z) / float(n - 1));
    heightmap.SetHeights(0, 0, n, n, heights.data(), false);

    SplatDatabase& splats = data->GetSplatDatabase();
    splats.SetAlphamapResolution(SplatDatabase::kMinResolution);
    splats.SetBaseMapResolution(64);
    std::vector<SplatPrototype> layers(2);
    layers[0].texture = PPtr<Texture2D>(grass);
    layers[1].texture = PPtr<Texture2D>(rock);
    for (SplatPrototype& layer : layers)
        layer.tileSize = Vector2f(kTerrainTile, kTerrainTile);
    splats.SetSplatPrototypes(layers);
    // Rock on the upper half of the hills, grass everywhere else.
    const int a = splats.GetAlphamapResolution();
    std::vector<float> weights(size_t(a) * size_t(a) * 2);
    for (int y = 0; y < a; ++y)
        for (int x = 0; x < a; ++x)
        {
            const float h = HillHeight(float(x) / float(a - 1), float(y) / float(a - 1)) * kTerrainSize.y / kTerrainHillHeight;
            const float rock = std::clamp((h - 0.5f) * 2.5f, 0.0f, 1.0f);
            weights[size_t(2 * (x + a * y))] = 1.0f - rock;
            weights[size_t(2 * (x + a * y) + 1)] = rock;
        }
    splats.SetAlphamaps(0, 0, a, a, weights.data());
    // The alpha texture was made from code here: it becomes a stored asset.
    for (const PPtr<Texture2D>& alpha : splats.GetAlphaTextures())
        if (Texture2D* texture = alpha.Get())
        {
            made.push_back(texture);
            assets.push_back(texture);
        }

    MonoObject* instance = component->GetInstance();
    MonoClassField* field = instance != nullptr ? scripting_class_get_field_from_name(component->GetClass(), "m_TerrainData")
                                                : nullptr;
    if (field == nullptr)
        return false;
    scripting_object_set_field_reference(instance, reinterpret_cast<char*>(instance) + scripting_field_get_offset(field),
                                         Scripting::ScriptingWrapperFor(data));
    go.GetTransform().SetPosition(Vector3f(kTerrainCorner.x, kTerrainCorner.y, kTerrainCorner.z));
    assets.insert(assets.end(), {grass, rock, data});
    return true;
}
