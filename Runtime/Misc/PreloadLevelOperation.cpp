#include "Runtime/Misc/PreloadLevelOperation.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AssetBundleLoading.h"
#include "Runtime/Misc/MiscCore/PreloadData.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Misc/MiscCore/ResourceManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
ILevelLoadIntegration* gLevelLoadIntegration = nullptr;

const ProfilerInformation gLoadLevelAsyncIntegrate("Application.LoadLevelAsync Integrate", kProfilerLoading);

// The progress a level load waits at until it is integrated.
const float kMaxLoadProgress = 0.9f;
const SInt32 kPreloadDataFileID = 1;

bool IsAdditive(PreloadLevelOperation::LoadingMode mode)
{
    return mode == PreloadLevelOperation::kLoadAdditiveLevel || mode == PreloadLevelOperation::kLoadEditorAdditiveLevel;
}
}

void SetLevelLoadIntegration(ILevelLoadIntegration* integration)
{
    gLevelLoadIntegration = integration;
}

PreloadLevelOperation::PreloadLevelOperation()
    : m_AllowSceneActivation(true), m_LevelIndex(-1), m_LoadingMode(kLoadSingleLevel), m_MustCompleteNextFrame(false),
      m_AwakeQueue(kMemSerialization), m_LoadedFraction(0.0f)
{
}

PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const std::string& levelPath, const std::string& assetPath,
                                                        int levelIndex, LoadingMode mode, bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->m_LevelPath = levelPath;
    operation->m_AssetPath = assetPath;
    operation->m_LevelIndex = levelIndex;
    operation->m_LoadingMode = mode;
    operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
    operation->m_DebugName = "Loading " + levelPath;
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

PreloadLevelOperation* PreloadLevelOperation::LoadAssetBundle(AssetBundle& bundle, const std::string& name)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->m_LoadingMode = kLoadAssetBundleAsset;
    operation->m_DebugName = "Loading asset bundle asset: " + name;
    const AssetBundle::AssetInfo* info = FindAssetBundleEntry(bundle, name);
    if (info != nullptr && info->preloadSize != 0 && Object::IDToPointer(info->asset.GetInstanceID()) == nullptr)
        bundle.GetPreloadInstanceIDs(*info, operation->m_PreloadInstanceIDs);
    if (operation->m_PreloadInstanceIDs.empty())
    {
        operation->Complete(1.0f);
        return operation;
    }
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

PreloadLevelOperation* PreloadLevelOperation::LoadResource(const std::string& path)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->m_LoadingMode = kLoadResource;
    operation->m_DebugName = "Loading resource asset: " + path;

    ResourceManager* resources =
        static_cast<ResourceManager*>(GetManagerPtrFromContext(ManagerContext::kResourceManager));
    std::set<int> closure;
    if (resources != nullptr)
    {
        ResourceManager::Range range = path.empty()
            ? ResourceManager::Range(resources->GetAll().begin(), resources->GetAll().end())
            : resources->GetPathRange(path);
        for (ResourceManager::Container::const_iterator i = range.first; i != range.second; ++i)
            resources->FindDependencies(i->second.GetInstanceID(), closure);
    }
    if (closure.empty())
    {
        operation->Complete(1.0f);
        return operation;
    }
    // The set is ordered: the list comes out in ascending instance-ID order.
    operation->m_PreloadInstanceIDs.assign(closure.begin(), closure.end());
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void PreloadLevelOperation::ReadPreloadData()
{
    PersistentManager& persistent = GetPersistentManager();
    const int instanceID = persistent.GetInstanceIDFromPathAndFileID(m_AssetPath, kPreloadDataFileID);
    Object* object = Object::IDToPointerThreadSafe(instanceID);
    if (object == nullptr)
        object = persistent.ReadObjectThreaded(instanceID);
    PreloadData* preload = dynamic_cast<PreloadData*>(object);
    if (preload == nullptr)
        return;
    m_PreloadInstanceIDs.clear();
    m_PreloadInstanceIDs.reserve(preload->m_Assets.size());
    for (const PPtr<Object>& asset : preload->m_Assets)
        m_PreloadInstanceIDs.push_back(asset.GetInstanceID());
}

bool PreloadLevelOperation::CollectLevelObjects(std::vector<SInt32>& fileIDs)
{
    PersistentManager& persistent = GetPersistentManager();
    persistent.Lock();
    std::vector<SInt32> all;
    persistent.GetAllFileIDs(m_LevelPath, all);
    std::vector<int> classIDs;
    persistent.GetClassIDsFromPathAndFileIDs(m_LevelPath, all, classIDs);
    for (size_t i = 0; i < all.size(); ++i)
    {
        const SInt32 fileID = all[i];
        const int classID = classIDs[i];
        if (classID == -1 || Object::ClassDerivesFrom(classID, ClassID(GlobalGameManager)))
            continue;
        // An additive load keeps the scene's own level managers, except the
        // lightmap settings, whose data is merged.
        if (IsAdditive(m_LoadingMode) && Object::ClassDerivesFrom(classID, ClassID(LevelGameManager)) &&
            classID != ClassID(LightmapSettings))
            continue;
        fileIDs.push_back(fileID);
    }
    persistent.Unlock();
    return !all.empty();
}

void PreloadLevelOperation::Perform()
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->AddLoadGeneration();
    PersistentManager& persistent = GetPersistentManager();
    if (!m_AssetPath.empty())
        ReadPreloadData();

    std::vector<SInt32> levelFileIDs;
    if (!m_LevelPath.empty())
        m_LevelReadFailed = !CollectLevelObjects(levelFileIDs);

    LoadProgress progress;
    progress.progress = &m_LoadedFraction;
    progress.scale = kMaxLoadProgress;
    progress.total = float(m_PreloadInstanceIDs.size() + levelFileIDs.size());

    persistent.LoadObjectsThreaded(m_PreloadInstanceIDs.data(), int(m_PreloadInstanceIDs.size()), &progress);
    PublishProgress();

    if (m_LevelPath.empty())
    {
        persistent.AllowIntegrationWithTimeoutAndWait();
        if (SubstanceSystem* system = GetSubstanceSystemPtr())
            system->WaitFinished(&progress);
        Complete(1.0f);
        return;
    }

    persistent.LoadFileCompletelyThreaded(m_AssetPath, nullptr, nullptr, -1, false, &progress);
    PublishProgress();
    persistent.AllowIntegrationWithTimeoutAndWait();

    persistent.Lock();
    std::vector<SInt32> levelInstanceIDs(levelFileIDs.size(), 0);
    if (!levelFileIDs.empty() && persistent.LoadFileCompletelyThreaded(m_LevelPath, levelFileIDs.data(),
                                                                        levelInstanceIDs.data(), int(levelFileIDs.size()),
                                                                        true, &progress) != 0)
        m_LevelReadFailed = true;
    persistent.PrepareAllThreadedObjectsStep1(m_AwakeQueue);
    persistent.Unlock();
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->WaitFinished(&progress);

    // Held here until the main thread integrates the level.
    SetProgress(kMaxLoadProgress);
}

void PreloadLevelOperation::IntegrateMainThread()
{
    {
        ProfilerScope sample(gLoadLevelAsyncIntegrate);
        if (gLevelLoadIntegration == nullptr)
        {
            // No level loader installed (tests of the operation alone): register
            // and awake what was read.
            GetPersistentManager().IntegrateAllThreadedObjectsStep2(m_AwakeQueue);
        }
        else
        {
            switch (m_LoadingMode)
            {
                case kLoadSingleLevel:
                {
                    ProfilerScope inner(gLoadLevelAsyncIntegrate);
                    gLevelLoadIntegration->PlayerLoadLevelFromThread(m_LevelIndex, m_LevelPath, m_AwakeQueue);
                    break;
                }
                case kLoadAdditiveLevel:
                    gLevelLoadIntegration->PostLoadLevelAdditive(m_LevelPath, m_AwakeQueue);
                    break;
                case kLoadMainData:
                {
                    ProfilerScope inner(gLoadLevelAsyncIntegrate);
                    gLevelLoadIntegration->CompletePreloadMainData(m_AwakeQueue);
                    break;
                }
                case kLoadEditorAdditiveLevel:
                    gLevelLoadIntegration->PostEditorLoadLevelAdditive(m_LevelPath, m_AwakeQueue);
                    break;
                default:
                    break;
            }
        }
    }
    std::vector<int>().swap(m_PreloadInstanceIDs);
    m_AwakeQueue.Clear();
    Complete(1.0f);
    // A replay compares its log with the recording's: loads must show in it,
    // and only loads that read their level.
    if (RunningReproduction() && !m_LevelReadFailed)
    {
        TimeManager* time = GetTimeManagerPtr();
        LogString(Format("Completed loading level: '%s' (time: %f, frame: %d)", m_LevelPath.c_str(),
                         time != nullptr ? time->GetCurTime() : 0.0, time != nullptr ? time->GetFrameCount() : 0)
                      .c_str());
    }
}
