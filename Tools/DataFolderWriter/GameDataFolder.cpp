#include "Tools/DataFolderWriter/GameDataFolder.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataFolderWriter/DataFolderBuilder.h"
#include "Tools/DataFolderWriter/FixtureClasses.h"
#include "Tools/DataFolderWriter/ObjectListWriter.h"

namespace
{
Object* MakeTemporary(int classID)
{
    return Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

// Live game objects with their transforms, linked as the entries say; destroyed with the record.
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

bool BuildScene(const std::vector<GameObjectEntry>& entries, BuiltScene& scene)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const GameObjectEntry& entry = entries[i];
        if (entry.parent >= int(i))
            return false;
        Tovix::GameObject* go = static_cast<Tovix::GameObject*>(MakeTemporary(ClassID(GameObject)));
        go->Reset();
        go->SetName(entry.name.c_str());
        Transform* transform = static_cast<Transform*>(MakeTemporary(ClassID(Transform)));
        transform->Reset();
        Tovix::GameObject::AddComponentInternal(*go, *transform);
        if (entry.parent >= 0)
        {
            Transform* parent = scene.transforms[size_t(entry.parent)];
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

// Game object i is stored right before its transform.
void AppendScene(const BuiltScene& scene, std::vector<Object*>& objects)
{
    for (size_t i = 0; i < scene.gameObjects.size(); ++i)
    {
        objects.push_back(scene.gameObjects[i]);
        objects.push_back(scene.transforms[i]);
    }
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
                                       const std::vector<GameObjectEntry>* firstLevel,
                                       const SerializedFileSettings& settings, const ScriptAssemblyContent& scripts,
                                       const std::vector<Shader*>& shaders)
{
    const ManagerContext& context = GetManagerContext();
    std::vector<Object*> objects;
    bool ok = true;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount && ok; ++slot)
    {
        if (context.m_ManagerClassIDs[slot] == -1)
            continue;
        Object* manager = MakeTemporary(context.m_ManagerClassIDs[slot]);
        ok = manager != nullptr;
        if (BuildSettings* build = dynamic_cast<BuildSettings*>(manager))
            build->levels = levelScenePaths;
        if (MonoManager* mono = dynamic_cast<MonoManager*>(manager))
        {
            mono->GetAssemblyNames() = scripts.assemblyNames;
            for (MonoScript* script : scripts.scripts)
                mono->GetMonoScriptManager().RegisterRuntimeScript(*script);
        }
        if (ScriptMapper* mapper = dynamic_cast<ScriptMapper*>(manager))
            for (Shader* shader : shaders) // unparsed here: the object's name stands for its text's
                mapper->AddBuiltinShader(shader->NamedObject::GetName(), PPtr<Shader>(shader));
        if (manager != nullptr)
            objects.push_back(manager);
    }
    const size_t managerCount = objects.size();
    objects.insert(objects.end(), scripts.scripts.begin(), scripts.scripts.end());
    objects.insert(objects.end(), shaders.begin(), shaders.end());
    BuiltScene scene;
    if (ok && firstLevel != nullptr)
    {
        ok = BuildScene(*firstLevel, scene);
        AppendScene(scene, objects);
    }
    ok = ok && WriteObjectListToFile(objects, path, settings);
    for (size_t i = 0; i < managerCount; ++i)
        DestroySingleObject(objects[i]);
    return ok;
}

bool WriteSceneFile(const std::string& path, const std::vector<GameObjectEntry>& gameObjects,
                    const SerializedFileSettings& settings)
{
    BuiltScene scene;
    if (!BuildScene(gameObjects, scene))
        return false;
    std::vector<Object*> objects;
    AppendScene(scene, objects);
    return WriteObjectListToFile(objects, path, settings);
}

bool WriteSharedAssetsFile(const std::string& path, const SerializedFileSettings& settings)
{
    // The preload list is the file's first object, where level loading looks for it.
    Object* preload = MakeTemporary(ClassID(PreloadData));
    const bool written = WriteObjectListToFile({preload}, path, settings);
    DestroySingleObject(preload);
    return written;
}

bool WriteGameDataFolder(const std::string& folder, const std::vector<GameLevelSpec>& levels,
                         const SerializedFileSettings& settings, const ScriptAssemblyContent& scripts,
                         const std::vector<Shader*>& shaders)
{
    if (levels.empty())
        return false;
    std::vector<std::string> scenePaths;
    for (const GameLevelSpec& level : levels)
        scenePaths.push_back(level.scenePath);
    bool ok = WriteMainDataWithSettingsManagers(AppendPathName(folder, FixtureLevelFileName(0)), scenePaths,
                                                &levels[0].gameObjects, settings, scripts, shaders);
    for (size_t index = 0; index < levels.size(); ++index)
    {
        if (index > 0)
            ok = WriteSceneFile(AppendPathName(folder, FixtureLevelFileName(int(index))), levels[index].gameObjects, settings) && ok;
        ok = WriteSharedAssetsFile(AppendPathName(folder, FixtureSharedAssetsFileName(int(index))), settings) && ok;
    }
    return ok;
}
