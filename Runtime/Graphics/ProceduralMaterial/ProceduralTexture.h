#pragma once
// The 2D texture that one output of a procedural material fills. Until the
// material has generated it shows its baked image, or a one-pixel
// placeholder without one; each generated image comes from a kit texture
// record on the main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct ColorRGBA32;
// The texture format of nothing uploaded or baked.
const int kProceduralNoTextureFormat = 60;
struct SubstanceTextureRecord;
class ProceduralMaterial;

// Size, mipmap count and format of baked pixels.
struct TextureParameters
{
    int width = 0;
    int height = 0;
    int mipLevels = 0;
    int textureFormat = kProceduralNoTextureFormat;

    static const char* GetTypeString() { return "TextureParameters"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

class ProceduralTexture : public Tovix::Texture
{
    REGISTER_DERIVED_CLASS(ProceduralTexture, Tovix::Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum UploadState
    {
        kUploadNothing = 0,
        kUploadPlaceholder = 1,
        kUploadBaked = 3,
        kUploadGenerated = 4
    };

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return false; }

    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetStorageMemorySize() const override { return m_UploadedWidth * m_UploadedHeight; }
    int GetDataWidth() const override { return m_UploadedWidth; }
    int GetDataHeight() const override { return m_UploadedHeight; }
    bool HasMipMap() const override { return m_UploadedMipmaps != 1; }
    int CountMipmaps() const override { return m_UploadedMipmaps; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;

    // A texture of the owner sharing this one's output; null when it cannot be made.
    ProceduralTexture* Clone(ProceduralMaterial* owner);
    void AwakeClone();

    bool IsBaked() const { return m_BakedParameters.width != 0 && !m_BakedData.empty(); }
    void Invalidate();
    void RemoveTexture();
    void UploadBakedTexture();
    void UploadWaitingTexture();
    // The caller keeps and frees the record's buffer; a record without a
    // mipmap count gets the full chain's.
    void UploadSubstanceTexture(SubstanceTextureRecord& record);
    // The pixel bytes a record of the format this texture generates holds
    // for its size and mipmaps; -1 for a record of another format, an empty
    // size or more mipmaps than the size has.
    int RecordByteCount(const SubstanceTextureRecord& record) const;
    // The rectangle of the baked image (clipped to it) into colors, an array
    // of width x height; false with a warning when the material keeps no
    // readable pixels.
    bool GetPixels32(int x, int y, int width, int height, ColorRGBA32* colors);

    void SetOwner(ProceduralMaterial* owner)
    {
        if (m_Owner == nullptr)
            m_Owner = owner;
    }
    ProceduralMaterial* GetOwner() const { return m_Owner; }
    // The owner is going away; the texture outlives it without one.
    void ClearOwner() { m_Owner = nullptr; }
    PPtr<ProceduralMaterial> GetSubstanceMaterialPPtr() const { return m_SubstanceMaterial; }
    void SetSubstanceMaterialPPtr(PPtr<ProceduralMaterial> material) { m_SubstanceMaterial = material; }

    uint64_t GetSubstanceTextureUID() const { return m_SubstanceTextureUID; }
    void SetSubstanceTextureUID(uint64_t uid) { m_SubstanceTextureUID = uid; }
    uint32_t GetGraphOutputUID() const { return uint32_t(m_SubstanceTextureUID >> 32); }
    uint32_t GetLinkedOutputUID() const { return uint32_t(m_SubstanceTextureUID); }
    void SetSubstanceShuffledUID(uint32_t linked) { m_SubstanceTextureUID = (m_SubstanceTextureUID & 0xFFFFFFFF00000000ull) | linked; }
    uint64_t GetAlphaSourceUID() const { return m_AlphaSourceUID; }
    void SetAlphaSourceUID(uint64_t uid) { m_AlphaSourceUID = uid; }
    uint32_t GetAlphaGraphUID() const { return uint32_t(m_AlphaSourceUID >> 32); }
    uint32_t GetAlphaLinkedUID() const { return uint32_t(m_AlphaSourceUID); }
    void SetAlphaLinkedUID(uint32_t linked) { m_AlphaSourceUID = (m_AlphaSourceUID & 0xFFFFFFFF00000000ull) | linked; }
    void SetAlphaGraphUID(uint32_t graph) { m_AlphaSourceUID = (uint64_t(graph) << 32) | uint32_t(m_AlphaSourceUID); }
    uint32_t GetSourceOutputUID() const { return m_SourceOutputUID; }
    void SetSourceOutputUID(uint32_t uid) { m_SourceOutputUID = uid; }

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    int GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int source) { m_AlphaSource = source; }
    bool GetAlphaSourceIsGrayscale() const { return m_AlphaSourceIsGrayscale; }
    void SetAlphaSourceIsGrayscale(bool grayscale) { m_AlphaSourceIsGrayscale = grayscale; }
    int GetMipmapCountRequested() const { return m_Mipmaps; }
    void SetMipmapCountRequested(int mipmaps) { m_Mipmaps = mipmaps; }
    int GetSubstanceFormat() const { return m_Format; }
    void SetSubstanceFormat(int format) { m_Format = format < 0 || format > 3 ? 0 : format; }
    int GetRuntimeFormat() const { return m_RuntimeFormat; }
    void FixNormalUsageAndFormatAtRuntime();

    int GetUploadState() const { return m_UploadState; }
    int GetUploadedFormat() const { return m_UploadedFormat; }
    bool IsUploaded() const { return (m_TextureFlags & kFlagUploaded) != 0; }
    bool NeedsRebind() const { return (m_TextureFlags & kFlagRebind) != 0; }
    TextureID GetCloneSourceTextureID() const { return m_CloneSourceTextureID; }

    std::vector<uint8_t>& GetBakedData() { return m_BakedData; }
    TextureParameters& GetBakedParameters() { return m_BakedParameters; }

private:
    enum
    {
        kFlagUploaded = 0x2,
        kFlagRebind = 0x4
    };
    void Rebind();
    void DeleteDeviceTexture();
    void ApplyUploadedSettings(bool hasMipMap, TextureColorSpace colorSpace);

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    unsigned long long m_SubstanceTextureUID = 0; // high: graph output, low: linked output
    int m_Type = 0;
    int m_AlphaSource = 0;
    unsigned long long m_AlphaSourceUID = 0;
    bool m_AlphaSourceIsGrayscale = true;
    int m_Mipmaps = 0;
    int m_Format = 0;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;

    ProceduralMaterial* m_Owner = nullptr;
    uint32_t m_SourceOutputUID = 0;
    uint32_t m_TextureFlags = 0;
    int m_UploadState = kUploadNothing;
    int m_RuntimeFormat = kTexFormatRGBA32;
    // The generation thread reads it (nothing uploaded yet: every output is
    // made) while the main thread uploads.
    std::atomic<int> m_UploadedWidth{0};
    int m_UploadedHeight = 0;
    int m_UploadedMipmaps = 0;
    int m_UploadedFormat = kProceduralNoTextureFormat;
    TextureID m_CloneSourceTextureID;
};

template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        m_Format = m_Format < 0 || m_Format > 3 ? 0 : m_Format;
        return;
    }
    transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    transfer.Transfer(m_AlphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Align();
    transfer.Transfer(m_Mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Format, "Format");
    m_Format = m_Format < 0 || m_Format > 3 ? 0 : m_Format;
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    int usage = int(m_Usage), colorSpace = int(m_ColorSpace);
    transfer.Transfer(usage, "m_LightmapFormat");
    transfer.Transfer(colorSpace, "m_ColorSpace");
    m_Usage = TextureUsageMode(usage);
    m_ColorSpace = TextureColorSpace(colorSpace);
}
