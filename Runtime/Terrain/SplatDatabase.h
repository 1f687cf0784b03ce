#pragma once
// The splat layers of a terrain asset: their textures and tiling, the alpha
// textures that weight them (texture k holds layers 4k .. 4k + 3 in R, G, B,
// A) and the generated, never stored basemap that pre-blends every layer for
// distant patches. The basemap may be computed on the loading thread (no
// upload there); everything else runs on the main thread.

#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <vector>

class TerrainData;

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize{15.0f, 15.0f};
    Vector2f tileOffset{0.0f, 0.0f};

    DECLARE_SERIALIZE(SplatPrototype)
};

template<class TransferFunction>
void SplatPrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(normalMap, "normalMap");
    transfer.Transfer(tileSize, "tileSize");
    transfer.Transfer(tileOffset, "tileOffset");
}

class SplatDatabase
{
public:
    enum { kMinResolution = 16, kMaxResolution = 2048 };

    explicit SplatDatabase(TerrainData* owner) : m_Owner(owner) {}
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    // Alpha textures missing after a main-thread load are made anew.
    void AwakeFromLoad(AwakeFromLoadMode mode);

    void Init(int alphamapResolution, int basemapResolution);
    void SetAlphamapResolution(int resolution);
    void SetBaseMapResolution(int resolution);
    void SetSplatPrototypes(const std::vector<SplatPrototype>& prototypes);
    Texture2D* GetAlphaTexture(int index) const;
    Texture2D* GetBasemap() const { return m_BaseMap; }

    void RecalculateBasemap(bool upload);
    // True when the basemap was dirty and has been recomputed and uploaded.
    bool RecalculateBasemapIfDirty();
    void UploadBasemap();

    // Every weight as bytes, n per texel (n = layer count), texels row by row
    // at the alphamap resolution (which a mismatching first alpha texture
    // corrects). Missing or wrongly sized textures read as zeros.
    void GetAlphamaps(std::vector<uint8_t>& weights);
    // A rectangle of weights as floats, [row][column][layer].
    void GetAlphamaps(int x, int y, int width, int height, float* weights);
    void SetAlphamaps(int x, int y, int width, int height, const float* weights);

    // A new alpha texture filled with the colour, named after the index it will take.
    Texture2D* AllocateAlphamap(const ColorRGBAf& color);
    static void ClearAlphaMap(Texture2D* texture, const ColorRGBAf& color);

    std::vector<SplatPrototype>& GetSplatPrototypes() { return m_Splats; }
    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    std::vector<PPtr<Texture2D>>& GetAlphaTextures() { return m_AlphaTextures; }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    int GetAlphaTextureCount() const { return int((m_Splats.size() + 3) / 4); }
    bool IsBaseMapDirty() const { return m_BaseMapDirty; }
    void SetBaseMapDirty(bool dirty) { m_BaseMapDirty = dirty; }
    TerrainData* GetOwner() const { return m_Owner; }

    static const char* GetTypeString() { return "SplatDatabase"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Splats, "m_Splats");
        transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
        transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
        transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
        // Loaded resolutions are held to what the setters allow: 0 would divide.
        if constexpr (TransferFunction::IsReading())
        {
            m_AlphamapResolution = ClampResolution(m_AlphamapResolution);
            m_BaseMapResolution = ClampResolution(m_BaseMapResolution);
        }
    }

    static int ClampResolution(int resolution)
    {
        return resolution < kMinResolution ? kMinResolution : (resolution > kMaxResolution ? kMaxResolution : resolution);
    }

private:
    int ContextID() const;

    TerrainData* m_Owner;
    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    Texture2D* m_BaseMap = nullptr;
    int m_BaseMapInstanceID = 0; // once uploaded
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;
    bool m_BaseMapDirty = true;
};
