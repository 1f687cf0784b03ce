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

    Shader* GetBaseMapShader() const { return m_BaseMapShader; }
    Shader* GetFirstPassShader() const { return m_FirstPassShader; }
    Shader* GetAddPassShader() const { return m_AddPassShader; }

private:
    void DestroyMaterials();

    PPtr<TerrainData> m_TerrainData;
    Shader* m_BaseMapShader = nullptr;
    Shader* m_FirstPassShader = nullptr;
    Shader* m_AddPassShader = nullptr;
    Tovix::Material* m_AllocatedMaterials[kMaxPasses] = {};
    Tovix::Material* m_BaseMapMaterial = nullptr;
    Tovix::Material* m_CurrentTemplateMaterial = nullptr; // compared only
};
