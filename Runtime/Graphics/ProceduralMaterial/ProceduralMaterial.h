#pragma once
// A material whose textures the procedural-texture kit makes at run time
// from one graph of a package. It owns its inputs, its list of textures, its
// loading behaviour and flags, and its links to the kit: the linked handle
// record (shared by the materials linked together), one image slot per
// image input and its two cache sizes.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceInput.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceTextureMap.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Utilities/Hash128.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Image;
class ProceduralTexture;
class SubstanceArchive;
class Texture2D;
struct SubstanceHandle;
struct SubstanceTextureInput_;

enum ProceduralMaterialFlags : uint32_t
{
    kProceduralLegacyGenerateAtLoad = 0x1,
    kProceduralAnimated = 0x4,
    kProceduralClone = 0x8,
    kProceduralConstantSizeAndSeed = 0x20,
    kProceduralGenerationRequested = 0x40,
    kProceduralPackageData = 0x80,
    kProceduralBroken = 0x800,
    kProceduralReadable = 0x1000,
    kProceduralMemoryTrim = 0x2000,
    kProceduralCacheWritten = 0x8000,
    kProceduralInputsChanged = 0x10000
};

enum ProceduralLoadingBehavior : int
{
    kProceduralDoNothing = 0,
    kProceduralGenerate = 1,
    kProceduralBakeAndKeep = 2,
    kProceduralBakeAndDiscard = 3,
    kProceduralCache = 4,
    kProceduralDoNothingAndCache = 5
};

// Cache sizes 0 to 4; the generation system turns them into byte budgets.
typedef int ProceduralCacheSize;

// The kit handle on linked data, shared by the materials linked together.
struct SubstanceLinkedHandleRecord
{
    uint8_t* data = nullptr;
    SubstanceHandle* handle = nullptr;
    uint32_t refCount = 0;
    // Data linked for this record, freed with it; otherwise a package's
    // linked data, which the package frees. Whoever lets the record go last,
    // whatever its flags.
    bool ownsData = false;
};

// A 128-bit hash in its stored form: sixteen bytes in index order.
struct StoredHash128
{
    Hash128* hash;
    static const char* GetTypeString() { return "Hash128"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]", "bytes[3]", "bytes[4]", "bytes[5]",
                                               "bytes[6]", "bytes[7]", "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(hash->bytes[i], kNames[i]);
    }
};

class ProceduralMaterial : public Tovix::Material
{
    REGISTER_DERIVED_CLASS(ProceduralMaterial, Tovix::Material)
    DECLARE_OBJECT_SERIALIZE()
public:
    // One image input's pixels as the kit asked for them.
    struct TextureInput
    {
        Texture2D* texture = nullptr; // not owned; null feeds zero bytes
        Image* image = nullptr;       // owned
        SubstanceTextureInput_* descriptor = nullptr; // owned, zero-filled when made
        uint8_t* buffer16 = nullptr;  // owned; 16-bit formats only
    };

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;

    void AwakeDependencies(bool threaded);
    void FixAlphaSourcesUIDs();
    ProceduralMaterial* Clone();
    void RebuildClone();
    // Releases the linked handle record; every input is sent again.
    void Clean();
    void ReleaseLinkedRecord();

    SubstanceHandle* GetSubstanceHandle() const { return m_LinkedRecord != nullptr ? m_LinkedRecord->handle : nullptr; }
    SubstanceLinkedHandleRecord* GetLinkedRecord() const { return m_LinkedRecord; }
    void SetLinkedRecord(SubstanceLinkedHandleRecord* record) { m_LinkedRecord = record; }
    static bool IsSubstanceSupported() { return true; }
    static int GetSubstanceTextureFormat(int substanceFormat, bool);

    // Links the materials' graphs in one batch: each leaves with the shared
    // record or broken.
    static void PackSubstances(std::vector<ProceduralMaterial*>& materials);

    SubstanceArchive* GetSubstancePackage() const { return m_Package; }
    PPtr<SubstanceArchive> GetSubstancePackagePPtr() const { return m_SubstancePackage; }
    void SetSubstancePackage(SubstanceArchive* package);
    // Its package is being destroyed: the material goes on without it, and
    // keeps the reference for a later load to resolve again.
    void DetachSubstancePackage() { m_Package = nullptr; }
    const std::string& GetPrototypeName() const { return m_PrototypeName; }
    void SetPrototypeName(const std::string& name) { m_PrototypeName = name; }
    uint32_t GetSubstanceFlags() const { return m_Flags.load(); }
    void SetSubstanceFlags(uint32_t flags) { m_Flags.store(flags); }
    bool IsFlag(uint32_t flag) const { return (m_Flags.load() & flag) != 0; }
    // One atomic step: the main and the generation thread change bits of the
    // same word, and neither may lose the other's.
    void EnableFlag(uint32_t flag, bool enable = true)
    {
        if (enable)
            m_Flags.fetch_or(flag);
        else
            m_Flags.fetch_and(~flag);
    }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_LoadingBehavior = behavior; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void SetStoredSize(int width, int height) { m_Width = width; m_Height = height; }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int milliseconds) { m_AnimationUpdateRate = milliseconds; }
    const Hash128& GetHash() const { return m_Hash; }
    ProceduralCacheSize GetWorkingCacheSize() const { return m_WorkingCacheSize; }
    ProceduralCacheSize GetSleepingCacheSize() const { return m_SleepingCacheSize; }

    std::vector<SubstanceInput>& GetSubstanceInputs() { return m_Inputs; }
    const std::vector<SubstanceInput>& GetSubstanceInputs() const { return m_Inputs; }
    std::vector<PPtr<ProceduralTexture>>& GetTexturePPtrs() { return m_Textures; }
    // Resolved by AwakeDependencies, by index of the references; entries may
    // be null, and a destroyed output's are.
    const std::vector<ProceduralTexture*>& GetTextures() const { return m_PingedTextures; }
    // The same for scripts: a clone shares its source's outputs until its
    // first rebuild, so each is checked against its reference's instance ID.
    void GetGeneratedTextures(std::vector<ProceduralTexture*>& out) const;
    // A destroyed output leaves the list (its entries become null), which the
    // generation thread reads under the pack lock.
    void ForgetTexture(const ProceduralTexture& texture);
    std::vector<TextureInput>& GetTextureInputs() { return m_TextureInputs; }
    // The first texture of the list with that name; null when none.
    ProceduralTexture* GetGeneratedTexture(const std::string& name);

    // The material whose package is being pushed; the linker's rename
    // callback updates it.
    static ProceduralMaterial* m_PackedSubstance;

    // ---- Inputs by name (main thread; locked ones hold m_InputMutex) ----------
    // Guards the inputs of every procedural material.
    static Mutex m_InputMutex;
    bool HasSubstanceProperty(const std::string& name);
    float GetSubstanceFloat(const std::string& name);
    bool GetSubstanceBoolean(const std::string& name);
    Vector4f GetSubstanceVector(const std::string& name);
    ColorRGBAf GetSubstanceColor(const std::string& name);
    int GetSubstanceEnum(const std::string& name);
    Texture2D* GetSubstanceTexture(const std::string& name);
    void SetSubstanceVector(const std::string& name, const Vector4f& value);
    void SetSubstanceFloat(const std::string& name, float value);
    void SetSubstanceBoolean(const std::string& name, bool value);
    void SetSubstanceColor(const std::string& name, const ColorRGBAf& value);
    void SetSubstanceEnum(const std::string& name, int index);
    void SetSubstanceTexture(const std::string& name, Texture2D* texture);
    bool IsSubstancePropertyCached(const std::string& name);
    void CacheSubstanceProperty(const std::string& name, bool cached);
    void ClearCache();
    SubstanceInput* FindSubstanceInput(const std::string& name) { return ::FindSubstanceInput(m_Inputs, name); }
    const SubstanceInput* FindSubstanceInput(const std::string& name) const { return ::FindSubstanceInput(m_Inputs, name); }
    std::vector<std::string> GetSubstanceProperties() const;
    void SetSize(int width, int height);

    // Applies one queued value; the value is brought within range in place.
    // Takes the generation system's pack lock before the input lock.
    void Callback_SetSubstanceInput(const std::string& name, SubstanceValue& value);
    // Packs this material alone; the generation thread, under the pack lock.
    void RelinkNow();
    void RebuildTextures();
    void RebuildTexturesImmediately();
    static void ReloadAll(bool unload, bool load);
    void UpdateAnimation(float time);
    float GetLastAnimationTime() const { return m_LastAnimationTime; }
    void SetLastAnimationTime(float time) { m_LastAnimationTime = time; }

    void SetProceduralMemoryBudget(ProceduralCacheSize size);
    void SetProceduralMemoryWorkBudget(ProceduralCacheSize size) { m_WorkingCacheSize = size; }
    void SetProceduralMemorySleepBudget(ProceduralCacheSize size) { m_SleepingCacheSize = size; }
    ProceduralCacheSize GetProceduralMemoryBudget() const { return m_WorkingCacheSize; }
    ProceduralCacheSize GetProceduralMemoryWorkBudget() const { return m_WorkingCacheSize; }
    ProceduralCacheSize GetProceduralMemorySleepBudget() const { return m_SleepingCacheSize; }
    bool IsProcessing() const;
    static void SetProceduralProcessorUsage(int usage);
    static int GetProceduralProcessorUsage();
    static void StopProcessing(bool wait);
    // The load generation of the system when this material was made.
    int GetLoadGeneration() const { return m_LoadGeneration; }

    // ---- Generation step (generation thread) ----------------------------------
    // True when the request has results to integrate (or nothing can be done).
    bool ProcessTexturesThreaded(SubstanceTextureMap& textures);
    void ApplyInputs(bool& changed, bool hint, std::set<uint32_t>& altered);
    void ApplyOutputs(bool& changed, bool hint, std::set<uint32_t>& altered, const std::set<uint32_t>& cached);
    void ApplyTextureInput(int inputIndex, const SubstanceTextureInput_& preferred);
    void ReleaseTextureInputs();

    // ---- Disk cache and presets -----------------------------------------------
    std::string GetCacheFolder() const;
    std::string GetCacheFilename(const ProceduralTexture& texture) const;
    bool ReadCachedTexture(std::string& path, SubstanceTextureMap& records, const std::string& folder,
                           ProceduralTexture& texture, bool checkOnly);
    bool WriteCachedTexture(std::string& path, const std::string& folder, ProceduralTexture& texture,
                            const SubstanceTextureRecord& record);
    bool PreProcess(std::set<uint32_t>& cached);
    void PostProcess(const SubstanceTextureMap& records, const std::set<uint32_t>& cached);
    bool IsCachedDataAvailable();
    std::string GetPreset() const;
    bool SetPreset(const std::string& text);

private:
    template<class T> static T* ResolveReference(int instanceID, bool threaded);

    ProceduralCacheSize m_WorkingCacheSize = 0;
    ProceduralCacheSize m_SleepingCacheSize = 4;
    PPtr<SubstanceArchive> m_SubstancePackage;
    SubstanceArchive* m_Package = nullptr;
    SubstanceLinkedHandleRecord* m_LinkedRecord = nullptr;
    std::string m_PrototypeName;
    int m_Width = 9;
    int m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    std::vector<ProceduralTexture*> m_PingedTextures;
    std::vector<SubstanceInput> m_Inputs;
    Hash128 m_Hash;
    std::vector<TextureInput> m_TextureInputs;
    int m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0.0f;
    std::atomic<uint32_t> m_Flags{0}; // stored as the plain word
    int m_LoadingBehavior = kProceduralGenerate;
    int m_LoadGeneration = 0;
};

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            int maximumSize = m_Width;
            transfer.Transfer(maximumSize, "m_MaximumSize");
            m_Width = m_Height = maximumSize;
        }
        else
        {
            transfer.Transfer(m_Width, "m_Width");
            transfer.Transfer(m_Height, "m_Height");
        }
        m_GenerateMipmaps = true; // kept when the data has no such field
    }
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
    }
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");
    uint32_t flags = m_Flags.load();
    transfer.Transfer(flags, "m_Flags");
    if constexpr (TransferFunction::IsReading())
    {
        m_LoadingBehavior = int(flags & kProceduralLegacyGenerateAtLoad);
        m_Flags.store(flags & ~uint32_t(kProceduralLegacyGenerateAtLoad | kProceduralInputsChanged));
    }
    else
        m_Flags.fetch_and(~uint32_t(kProceduralInputsChanged)); // written as it was, cleared afterwards
    transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    transfer.Transfer(m_PrototypeName, "m_PrototypeName");
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    StoredHash128 hash{&m_Hash};
    transfer.Transfer(hash, "m_Hash");
}
