#include "Tools/DataFolderWriter/GameDataFolder.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataFolderWriter/DataFolderBuilder.h"
#include "Tools/DataFolderWriter/FixtureClasses.h"

namespace
{
// The preload list of a shared-assets file sits at this local identifier.
const std::int64_t kPreloadDataLocalID = 1;

Object* MakeTemporary(int classID)
{
    return Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

// Live game objects with their transforms, linked as the specs say, and
// their local identifiers in the file: game object 2i+1, transform 2i+2 after `firstID`.
struct BuiltScene
{
    std::vector<Tovix::GameObject*> gameObjects;
    std::vector<Transform*> transforms;

    ~BuiltScene()
    {
        for (Transform* transform : transforms)
        {
            transform->GetChildrenInternalMutable().clear();
            transform->SetFatherInternal(nullptr);
        }
        for (size_t i = gameObjects.size(); i-- > 0;)
        {
            DestroySingleObject(transforms[i]);
            DestroySingleObject(gameObjects[i]);
        }
    }
};

bool BuildScene(const std::vector<GameObjectSpec>& specs, BuiltScene& scene)
{
    for (size_t i = 0; i < specs.size(); ++i)
    {
        const GameObjectSpec& spec = specs[i];
        if (spec.parent >= int(i))
            return false;
        Tovix::GameObject* go = static_cast<Tovix::GameObject*>(MakeTemporary(ClassID(GameObject)));
        go->Reset();
        go->SetName(spec.name.c_str());
        Transform* transform = static_cast<Transform*>(MakeTemporary(ClassID(Transform)));
        transform->Reset();
        Tovix::GameObject::AddComponentInternal(*go, *transform);
        if (spec.parent >= 0)
        {
            Transform* parent = scene.transforms[size_t(spec.parent)];
            transform->SetFatherInternal(parent);
            parent->GetChildrenInternalMutable().push_back(transform);
        }
        scene.gameObjects.push_back(go);
        scene.transforms.push_back(transform);
    }
    for (Tovix::GameObject* go : scene.gameObjects)
        go->Activate();
    return true;
}

bool AddScene(SerializedFileWriter& writer, const std::vector<GameObjectSpec>& specs, std::int64_t firstID)
{
    BuiltScene scene;
    if (!BuildScene(specs, scene))
        return false;
    for (size_t i = 0; i < specs.size(); ++i)
    {
        writer.MapInstanceID(scene.gameObjects[i]->GetInstanceID(), 0, SInt32(firstID + 2 * i));
        writer.MapInstanceID(scene.transforms[i]->GetInstanceID(), 0, SInt32(firstID + 2 * i + 1));
    }
    bool ok = true;
    for (size_t i = 0; i < specs.size(); ++i)
    {
        ok = writer.AddObject(*scene.gameObjects[i], firstID + 2 * std::int64_t(i)) && ok;
        ok = writer.AddObject(*scene.transforms[i], firstID + 2 * std::int64_t(i) + 1) && ok;
    }
    return ok;
}
} // namespace

void StartObjectModelForGameData()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartObjectModelWithFixtureClasses();
    Tovix::GameObject::InitializeMessageHandlers();
}

bool WriteMainDataWithSettingsManagers(const std::string& path, const std::vector<std::string>& levelScenePaths,
                                       const std::vector<GameObjectSpec>* firstLevel,
                                       const SerializedFileSettings& settings)
{
    SerializedFileWriter writer(settings);
    const ManagerContext& context = GetManagerContext();
    std::int64_t localID = 1;
    bool ok = true;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        if (context.m_ManagerClassIDs[slot] == -1)
            continue;
        Object* manager = MakeTemporary(context.m_ManagerClassIDs[slot]);
        if (manager == nullptr)
            return false;
        if (BuildSettings* build = dynamic_cast<BuildSettings*>(manager))
            build->levels = levelScenePaths;
        ok = writer.AddObject(*manager, localID++) && ok;
        DestroySingleObject(manager);
    }
    if (firstLevel != nullptr)
        ok = AddScene(writer, *firstLevel, localID) && ok;
    return writer.WriteToFile(path) && ok;
}

bool WriteSceneFile(const std::string& path, const std::vector<GameObjectSpec>& gameObjects,
                    const SerializedFileSettings& settings)
{
    SerializedFileWriter writer(settings);
    return AddScene(writer, gameObjects, 1) && writer.WriteToFile(path);
}

bool WriteSharedAssetsFile(const std::string& path, const SerializedFileSettings& settings)
{
    SerializedFileWriter writer(settings);
    PreloadData* preload = static_cast<PreloadData*>(MakeTemporary(ClassID(PreloadData)));
    const bool added = writer.AddObject(*preload, kPreloadDataLocalID);
    DestroySingleObject(preload);
    return added && writer.WriteToFile(path);
}

bool WriteGameDataFolder(const std::string& folder, const std::vector<GameLevelSpec>& levels,
                         const SerializedFileSettings& settings)
{
    if (levels.empty())
        return false;
    std::vector<std::string> scenePaths;
    for (const GameLevelSpec& level : levels)
        scenePaths.push_back(level.scenePath);
    bool ok = WriteMainDataWithSettingsManagers(AppendPathName(folder, FixtureLevelFileName(0)), scenePaths,
                                                &levels[0].gameObjects, settings);
    for (size_t index = 0; index < levels.size(); ++index)
    {
        if (index > 0)
            ok = WriteSceneFile(AppendPathName(folder, FixtureLevelFileName(int(index))), levels[index].gameObjects, settings) && ok;
        ok = WriteSharedAssetsFile(AppendPathName(folder, FixtureSharedAssetsFileName(int(index))), settings) && ok;
    }
    return ok;
}
