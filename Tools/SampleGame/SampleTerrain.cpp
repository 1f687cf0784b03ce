/*
 * Builds a hilly terrain from formulas: heights, two ground layers, trees and grass, kept in a
 * terrain data object that a script component on the game object refers to.
 * MakeSampleTerrainShaders has to run before AddSampleTerrain, because the tree prefab finds its
 * shader in the list the former fills. One height function drives both the heightmap and the rock
 * cover, so the two stay in step. Objects made on the way are listed in `made`, and those to be
 * stored as assets also in `assets`.
 */
#include "Tools/SampleGame/SampleTerrain.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Tools/DataFolderWriter/PrimitiveMeshes.h"
#include "Tools/DataFolderWriter/TerrainShaderTexts.h"
#include "Tools/SampleGame/SampleSceneLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <iterator>

using namespace SampleScene;

namespace
{
// `classID` must name T or a class derived from it: the cast is unchecked. The object is listed
// before anything else is done with it, so a caller that gives up later leaves it in `made`.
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
    // One colour needs no detail, so 4 x 4 pixels do. When InitTexture fails the result is null,
    // but the texture is already in `made`.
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
    // The depth of the flat front as a fraction of the terrain. Behind it the ground rises over a
    // further quarter of the depth: with flat = 0.25, v = 0.375 gives a rise of 0.5 and v = 0.5
    // the full 1.
    const float flat = kTerrainFlatDepth / kTerrainSize.z;
    if (v <= flat)
        return 0.0f;
    const float rise = std::min(1.0f, (v - flat) / 0.25f);
    // The product of sine and cosine stays within -1 .. 1, so this stays within 0.1 .. 1: no hill
    // dips below the flat front or exceeds kTerrainHillHeight. At u = 0 it is 0.55.
    const float hills = 0.55f + 0.45f * std::sin(u * 9.0f) * std::cos(v * 7.0f);
    return rise * hills * kTerrainHillHeight / kTerrainSize.y;
}
// The shaders MakeSampleTerrainShaders made, by their text's name.
std::vector<std::pair<std::string, Shader*>>& MadeShaders()
{
    // Plain pointers for lookup only; the list does not own the shaders.
    static std::vector<std::pair<std::string, Shader*>> shaders;
    return shaders;
}

Shader* FindShaderNamed(const char* name)
{
    for (const auto& [shaderName, shader] : MadeShaders())
        if (shaderName == name)
            return shader;
    return nullptr;
}

} // namespace

// Takes no `made` list: the caller gets hold of the shaders through the returned vector, in the
// order of the texts.
std::vector<Shader*> MakeSampleTerrainShaders()
{
    std::vector<Shader*> shaders;
    std::vector<TerrainShaderText> texts(std::begin(kTerrainShaderTexts), std::end(kTerrainShaderTexts));
    texts.insert(texts.end(), std::begin(kTerrainDetailShaderTexts), std::end(kTerrainDetailShaderTexts));
    texts.insert(texts.end(), std::begin(kTerrainTreeShaderTexts), std::end(kTerrainTreeShaderTexts));
    texts.push_back(kTerrainBillboardTreeShaderText);
    for (const TerrainShaderText& text : texts)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        shader->SetName(text.name);
        shader->SetScriptDontDirty(text.text);
        shaders.push_back(shader);
        MadeShaders().push_back({text.name, shader});
    }
    // What each shader names as a dependency goes with it: stored shaders look
    // their dependencies up there.
    const std::pair<const char*, const char*> dependencies[] = {
        {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Hidden/TerrainEngine/Splatmap/Lightmap-BaseMap"},
        {"Hidden/TerrainEngine/Tree", "Hidden/TerrainEngine/Tree Imposter"},
    };
    // A separate pass, since a shader can name one that comes later in the texts. The first-pass
    // shader gets two dependencies, the add pass before the base map.
    for (const auto& [user, used] : dependencies)
        if (Shader* shader = FindShaderNamed(user))
            shader->GetDependencies().shaders.push_back(PPtr<Shader>(FindShaderNamed(used)));
    return shaders;
}

namespace
{

// The tree prefab: a box on the tree shader, far below everything (its own
// renderer draws nothing: the shader takes its bend from the terrain).
bool MakeTreePrefab(Tovix::GameObject& prefab, std::vector<Object*>& made, std::vector<Object*>& assets)
{
    // Null when MakeSampleTerrainShaders has not run, which makes the prefab fail below.
    Shader* shader = FindShaderNamed("Hidden/TerrainEngine/Tree");
    Mesh* mesh = MakeObject<Mesh>(made, ClassID(Mesh));
    Tovix::Material* material = MakeObject<Tovix::Material>(made, ClassID(Material));
    MeshFilter* filter = MakeObject<MeshFilter>(made, ClassID(MeshFilter));
    MeshRenderer* renderer = MakeObject<MeshRenderer>(made, ClassID(MeshRenderer));
    // FillPrimitiveMesh comes last in the chain, so it runs only once the mesh is known to exist.
    // Nothing is attached to the prefab before this check passes.
    if (shader == nullptr || mesh == nullptr || material == nullptr || filter == nullptr || renderer == nullptr ||
        !FillPrimitiveMesh(*mesh, "Cube.fbx"))
        return false;
    mesh->SetName("TreeBox");
    material->SetName("Tree");
    material->SetShader(shader);
    material->GetSavedProperties().m_Colors[Tessaline::MakeFastPropertyName("_Color")] =
        ColorRGBAf(kTerrainTree.r / 255.0f, kTerrainTree.g / 255.0f, kTerrainTree.b / 255.0f, 1.0f);
    Tovix::GameObject::AddComponentInternal(prefab, *filter);
    Tovix::GameObject::AddComponentInternal(prefab, *renderer);
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Tovix::Material>(material), 0);
    renderer->SetCastShadows(false);
    prefab.GetTransform().SetPosition(Vector3f(0, -1000, 0));
    assets.insert(assets.end(), {mesh, material});
    return true;
}

// A few dozen trees and a grass layer on the hills, off the flat front.
void PlantHills(TerrainData& data, Tovix::GameObject& prefab, std::vector<Object*>& made, std::vector<Object*>& assets)
{
    // Needs the heights set beforehand, as the tree positions are recalculated here.
    TreePrototype tree;
    tree.prefab = PPtr<Tovix::GameObject>(&prefab);
    // Stored as they are: the drawable records are made when the level loads
    // (here no shader is parsed to tell the prototype's billboard shader).
    data.GetTreeDatabase().GetTreePrototypes() = {tree};
    std::vector<TreeInstance>& trees = data.GetTreeDatabase().GetInstances();
    for (int i = 0; i < kTerrainTreeCount; ++i)
    {
        TreeInstance instance;
        // Multiplying by 37 and taking the remainder scatters neighbouring trees across the width,
        // within 0.06 .. 0.94. With 40 trees, tree 1 would land at 0.06 + 0.88 * 37 / 40 = 0.874.
        const float u = 0.06f + 0.88f * float((i * 37) % kTerrainTreeCount) / float(kTerrainTreeCount);
        // Seven rows from 0.45 to about 0.88; tree 1 has 11 % 7 = 4 and stands at about 0.74.
        const float v = 0.45f + 0.5f * float((i * 11) % 7) / 7.0f;
        instance.position = Vector3f(u, 0, v);
        // Widths cycle through 4 values (0.7 .. 1.0) and heights through 5 (2.0 .. 3.6), so a pair
        // of sizes repeats only after 20 trees.
        instance.widthScale = 0.7f + 0.1f * float(i % 4);
        instance.heightScale = 2.0f + 0.4f * float(i % 5);
        // Red and blue vary between 200 and 240, which fits a byte, for slightly different greens.
        instance.color = ColorRGBA32(uint8_t(200 + (i % 5) * 10), 255, uint8_t(200 + (i % 3) * 20), 255);
        trees.push_back(instance);
    }
    // Done once, after the last tree is in; the instances were given a height of 0.
    data.GetTreeDatabase().RecalculateTreePositions();

    Texture2D* blade = SolidTexture(made, kTerrainGrassBlade, "GrassBlade");
    // The trees stay and the terrain goes without grass.
    if (blade == nullptr)
        return;
    assets.push_back(blade);
    DetailPrototype grass;
    grass.prototypeTexture = PPtr<Texture2D>(blade);
    grass.minWidth = 0.3f;
    grass.maxWidth = 0.6f;
    grass.minHeight = 0.3f;
    grass.maxHeight = 0.7f;
    grass.renderMode = kDetailModeGrassMesh;
    DetailDatabase& details = data.GetDetailDatabase();
    details.SetDetailPrototypes({grass});
    details.SetDetailResolution(kTerrainDetailResolution, 8);
    // Read back rather than taken from the constant, so that the counts match the size the
    // database really uses.
    const int n = details.GetResolution();
    std::vector<int> counts(size_t(n) * size_t(n), 0);
    // Row by row, y running with the terrain's depth. With n = 64 the grass starts at row 26, as
    // 25 / 64 is still below 0.4.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (float(y) / float(n) > 0.4f)
                counts[size_t(x + n * y)] = 2;
    // The last 0 is the layer, that of the single prototype set above.
    details.SetLayer(0, 0, n, n, 0, counts.data());
}
} // namespace

// `go` must already carry the script component with the m_TerrainData field; it is looked up, not
// added. After a false return, `made` and `assets` can hold part of the terrain.
bool AddSampleTerrain(Tovix::GameObject& go, Tovix::GameObject& prefab, std::vector<Object*>& made,
                      std::vector<Object*>& assets)
{
    if (!MakeTreePrefab(prefab, made, assets))
        return false;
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
    // Dividing by n - 1 puts the first and last samples exactly on the edges: with n = 33, x = 32
    // gives 1.
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            heights[size_t(x + n * z)] = HillHeight(float(x) / float(n - 1), float(z) / float(n - 1));
    heightmap.SetHeights(0, 0, n, n, heights.data(), false);

    SplatDatabase& splats = data->GetSplatDatabase();
    splats.SetAlphamapResolution(SplatDatabase::kMinResolution);
    splats.SetBaseMapResolution(64);
    // The order here fixes the weight channels below: 0 is grass, 1 is rock.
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
            // Undoes the scaling at the end of HillHeight, leaving the height as a fraction of the
            // highest possible hill.
            const float h = HillHeight(float(x) / float(a - 1), float(y) / float(a - 1)) * kTerrainSize.y / kTerrainHillHeight;
            // A soft border instead of a hard line: h = 0.5 gives no rock, 0.7 half and 0.9 full.
            // Grass takes the rest, so the two weights sum to 1. This `rock` hides the texture of
            // that name inside the loop.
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

    // The field is found by name in the managed class, so renaming it in the script makes this
    // fail. Without a managed instance there is nothing to write to.
    MonoObject* instance = component->GetInstance();
    MonoClassField* field = instance != nullptr ? scripting_class_get_field_from_name(component->GetClass(), "m_TerrainData")
                                                : nullptr;
    if (field == nullptr)
        return false;
    scripting_object_set_field_reference(instance, reinterpret_cast<char*>(instance) + scripting_field_get_offset(field),
                                         Scripting::ScriptingWrapperFor(data));
    go.GetTransform().SetPosition(Vector3f(kTerrainCorner.x, kTerrainCorner.y, kTerrainCorner.z));
    // Comes after the heightmap is filled, for the trees' sake.
    PlantHills(*data, prefab, made, assets);
    assets.insert(assets.end(), {grass, rock, data});
    return true;
}
