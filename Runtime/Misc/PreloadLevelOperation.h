#pragma once
// Background load of a level (its preload list, its shared assets, then the
// level file) or of a list of objects, run by the preload manager's thread.
// A level load waits at progress 0.9 for its main-thread integration, which
// is held back while scene activation is not allowed.

#include "Runtime/Misc/MiscCore/AsyncOperation.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <string>
#include <vector>

class AssetBundle;

// The level code's side of a level load's integration, set by the player's
// level code. Main thread. Without one, the loaded objects are only
// registered and awoken.
class ILevelLoadIntegration
{
public:
    virtual ~ILevelLoadIntegration() {}
    // Replaces the scene by the level.
    virtual void PlayerLoadLevelFromThread(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue) = 0;
    virtual void PostLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue) = 0;
    // Reloads the level managers and finishes the main data (first load).
    virtual void CompletePreloadMainData(AwakeFromLoadQueue& queue) = 0;
    virtual void PostEditorLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue) = 0;
};
void SetLevelLoadIntegration(ILevelLoadIntegration* integration);

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    enum LoadingMode
    {
        kLoadSingleLevel = 0,
        kLoadAdditiveLevel = 1,
        kLoadMainData = 2,
        kLoadAssetBundleAsset = 3,
        kLoadEditorAdditiveLevel = 5,
        kLoadResource = 6
    };

    // Queued; the caller holds one reference, the queue another.
    static PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& assetPath, int levelIndex,
                                            LoadingMode mode, bool mustCompleteNextFrame);

    // Reads the resources under the path (every resource for an empty path)
    // with their dependencies. Done at once, never queued, when the resource
    // table has no entry for it.
    static PreloadLevelOperation* LoadResource(const std::string& path);

    // Reads the preload slice of the bundle's entry under the lower-cased
    // name (the main asset for an empty name). Done at once, never queued,
    // when the name finds nothing, the asset is in memory or its slice is empty.
    static PreloadLevelOperation* LoadAssetBundle(AssetBundle& bundle, const std::string& name);

    bool GetAllowSceneActivation() override { return m_AllowSceneActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow); }
    bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }
    std::string GetDebugName() override { return m_DebugName; }

    void Perform() override;
    void IntegrateMainThread() override;

    // Identifiers the loads of this operation read first.
    const std::vector<int>& GetPreloadInstanceIDs() const { return m_PreloadInstanceIDs; }

protected:
    PreloadLevelOperation();

private:
    void ReadPreloadData();
    // False when the level file holds no object (it could not be read).
    bool CollectLevelObjects(std::vector<SInt32>& fileIDs);
    // Publishes what the persistent manager's loads counted so far.
    void PublishProgress() { SetProgress(m_LoadedFraction); }

    std::atomic<bool> m_AllowSceneActivation;
    std::vector<int> m_PreloadInstanceIDs;
    int m_LevelIndex;
    std::string m_LevelPath;
    std::string m_AssetPath;
    LoadingMode m_LoadingMode;
    bool m_MustCompleteNextFrame;
    AwakeFromLoadQueue m_AwakeQueue;
    std::string m_DebugName;
    // Written only by the loading thread's loads, published into the progress.
    float m_LoadedFraction;
    // Set by the loading thread before the integration it precedes.
    bool m_LevelReadFailed = false;
};
