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
