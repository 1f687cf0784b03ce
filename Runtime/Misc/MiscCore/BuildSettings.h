#pragma once
// What the running build holds: the levels in build order, the engine version
// that wrote the content, four build switches and each class's layout hash
// (asset bundles are checked against these). Loaded once from "mainData" and
// read-only afterwards. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// (class ID, layout hash) pairs in ascending class ID, stored as a map but kept
// in stored order: lookups rely on the writer's sorting.
struct RuntimeClassHashes : std::vector<std::pair<std::int32_t, std::uint32_t>> {};

template<>
struct SerializeTraits<RuntimeClassHashes>
{
    static const char* GetTypeString(const void* = nullptr) { return "map"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(RuntimeClassHashes& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data); }
};

class BuildSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(BuildSettings, GlobalGameManager)
public:
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<false>&) override;
    void VirtualRedirectTransfer(RemapPPtrTransfer&) override;
    void VirtualRedirectTransfer(ProxyTransfer&) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<true>&) override;
    void VirtualRedirectTransfer(SafeBinaryRead&) override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The level's data-folder file: "mainData" for 0, "level<N-1>" for N; empty out of range.
    std::string GetLevelPathName(int index) const;
    std::string GetLevelPathName(const std::string& name) const;
    // The first level whose scene name matches, ignoring ASCII case; -1 when none does.
    int GetLevelIndex(const std::string& name) const;
    // As GetLevelIndex, and logs an error when the level is not in the build.
    int GetLevelIndexChecked(const std::string& name) const;
    // The scene path's last component without its extension; empty out of range.
    std::string GetLevelName(int index) const;
    int GetLevelCount() const { return int(levels.size()); }
    // 0 when the class has no entry.
    std::uint32_t GetHashOfClass(int classID) const;

    std::vector<std::string> levels;
    RuntimeClassHashes runtimeClassHashes;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasOculusPlugin = false;
    std::uint32_t m_NumericVersion;
    std::string m_Version = "1.6.0";

private:
    std::vector<std::string> m_LevelFileNames; // derived at load, never stored
};

// The manager in the context's build-settings slot; null before the managers are loaded.
BuildSettings* GetBuildSettingsPtr();
BuildSettings& GetBuildSettings();
