#pragma once
// The project's own texts of the terrain's splat shaders, registered by name
// by games that draw terrains.

struct TerrainShaderText
{
    const char* name;
    const char* text;
};

// In parsing order: "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass" (four
// more layers added on top), "...-BaseMap" (the pre-blended basemap in
// "_MainTex") and "...-FirstPass" (four layers blended by "_Control", tag
// "SplatCount" "4", dependencies "AddPassShader" and "BaseMapShader"), all lit
// by the main directional light and the ambient light.
extern const TerrainShaderText kTerrainShaderTexts[3];

// The detail shaders, one per detail render mode: "Hidden/TerrainEngine/
// Details/BillboardWavingDoublePass" (camera-facing quads from the corner
// offsets in the tangents), "...Details/Vertexlit" (meshes lit by their own
// normals) and "...Details/WavingDoublePass" (meshes lit by the terrain's
// normal); the waving ones sway by "_WaveAndDistance" where the vertex
// colour's alpha allows and fade out towards the detail distance. The atlas
// comes as "_MainTex", cut off at "_Cutoff".
extern const TerrainShaderText kTerrainDetailShaderTexts[3];

// "Hidden/TerrainEngine/BillboardTree": far trees as quads facing the imposter
// camera ("_TreeBillboardCameraRight", "...Up") around each tree's root, the
// corner offsets in the second texture coordinate, the imposter picture's
// column in the first; cut off where the picture is empty.
extern const TerrainShaderText kTerrainBillboardTreeShaderText;

// Our tree shaders for terrain tree prefabs, in parsing order:
// "Hidden/TerrainEngine/Tree Imposter" (the colour alone, what the imposter
// camera draws) and "Hidden/TerrainEngine/Tree" (the main colour lit like
// "Lit", the mesh scaled by "_Scale" and bent by "_TerrainEngineBendTree";
// dependency "BillboardShader" on the first).
extern const TerrainShaderText kTerrainTreeShaderTexts[2];
