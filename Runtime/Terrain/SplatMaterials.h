#pragma once
// The materials one terrain renderer draws with: one pass material per four
// splat layers for near patches (the first on the first-pass shader, the rest
// on its add-pass shader, one render queue later each) and the basemap
// material for distant ones. They are made on demand, refreshed from the
// template material every frame, and dropped when the template changes.
// Main thread.

#include "Runtime/BaseClasses/PPtr.h"

class Shader;
class TerrainData;
namespace Tovix { class Material; }

class SplatMaterials
{
public:
    enum { kMaxPasses = 32 };

    explicit SplatMaterials(PPtr<TerrainData> terrainData) : m_TerrainData(terrainData) {}
    ~SplatMaterials() { Cleanup(); }
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    void Cleanup();
    void LoadSplatShaders(Tovix::Material* materialTemplate);
    Tovix::Material* GetSplatBaseMaterial(Tovix::Material* materialTemplate);
    // The 32 pass slots; `count` is how many are drawn.
    Tovix::Material** GetMaterials(Tovix::Material* materialTemplate, int& count);
    void SetupSplat(Tovix::Material& material, int slot, int layerIndex, bool withNormalMaps);

    Shader* GetBaseMapShader() const;
    Shader* GetFirstPassShader() const;
    Shader* GetAddPassShader() const;

private:
    void DestroyMaterials();

    // Held by ID: a script may destroy a shader the terrain found or a
    // material it made (both are objects like any other) between two frames.
    PPtr<TerrainData> m_TerrainData;
    PPtr<Shader> m_BaseMapShader;
    PPtr<Shader> m_FirstPassShader;
    PPtr<Shader> m_AddPassShader;
    PPtr<Tovix::Material> m_Materials[kMaxPasses];
    PPtr<Tovix::Material> m_BaseMapMaterial;
    int m_CurrentTemplateID = 0; // compared only
    // What GetMaterials hands out: m_Materials as they were found this call.
    Tovix::Material* m_AllocatedMaterials[kMaxPasses] = {};
};
