/*
 * Builds a game's scenes as live objects and writes them out as the files of a data folder.
 * Entries become game objects with transforms and script instances, the caller's hooks add
 * content, and the result is flattened into an ordered object list for the writer. An object's
 * place in that list decides its local identifier, so the order of appending is part of the file's
 * format. The main data is written first because it records where scripts and shaders are stored,
 * and later level files refer to them there. Scene objects belong to a record that destroys them
 * on success and failure alike.
 */
#include "Tools/DataFolderWriter/GameDataFolder.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Misc/MiscCore/DataFolder.h"
#include "Runtime/Misc/MiscCore/PreloadData.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"
#include "Tools/DataFolderWriter/DataFolderBuilder.h"
#include "Tools/DataFolderWriter/FixtureClasses.h"
#include "Tools/DataFolderWriter/ObjectListWriter.h"

#include <map>

namespace
{
// How a game's files name the player's built-in resources file.
const char* const kBuiltinResourcesExternal = "library/tovix default resources";

// The name a shader text gives itself: the first quoted text after "Shader".
std::string ShaderNameOfText(const char* text)
{
    // A search that finds nothing passes npos on to the next step, so a missing keyword or quote
    // ends in an empty name. For a text starting with Shader "UI/Default", the result is
    // UI/Default without its quotes.
    const std::string source(text);
    const size_t keyword = source.find("Shader");
    const size_t open = keyword == std::string::npos ? keyword : source.find('"', keyword);
    const size_t close = open == std::string::npos ? open : source.find('"', open + 1);
    return close == std::string::npos ? std::string() : source.substr(open + 1, close - open - 1);
}

// The hidden built-in shaders the engine finds by name (the copy of image
// filters, the depth textures) and the UI's shaders are listed by the game's
// script mapper as references into the built-in resources file, external 1.
void AddHiddenBuiltinShaders(ScriptMapper& mapper, SerializedFileWriter& writer)
{
    BuiltinResourceManager table;
    table.InitializeAllResources();
    // Works on a local list, so the shaders found by name can be added to the rows without
    // changing the table.
    std::vector<BuiltinResourceManager::Resource> rows = table.GetResources();
    for (size_t i = 0; i < kBuiltinShadersFoundByNameCount; ++i)
        rows.push_back({kBuiltinShadersFoundByName[i].resourceName, ClassID(Shader), kBuiltinShadersFoundByName[i].fileID, 0, 0});
    for (const BuiltinResourceManager::Resource& row : rows)
    {
        const char* text = row.classID == ClassID(Shader) ? FindBuiltinShaderText(row.name) : nullptr;
        const std::string name = text != nullptr ? ShaderNameOfText(text) : std::string();
        // With position 0, rfind tests for a prefix. Rows that are not shaders, or have no text,
        // carry an empty name and are dropped here too.
        if (name.rfind("Hidden/", 0) != 0 && name.rfind("UI/", 0) != 0)
            continue;
        PPtr<Shader> reference;
        // The 1 relies on both writers that reach a built-in file adding it as their first
        // external. The reference is made from the file identifier alone, so the shader need not
        // be loaded.
        reference.SetInstanceID(writer.ReferenceTo(1, row.fileID));
        mapper.AddBuiltinShader(name, reference);
    }
}

Object* MakeTemporary(int classID)
{
    return Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

// Live game objects with their transforms and scripts, linked as the entries say; destroyed with the record.
struct BuiltScene
{
    std::vector<Tovix::GameObject*> gameObjects;
    std::vector<Transform*> transforms;
    std::vector<std::vector<DazuRavodorud*>> scripts;
    std::vector<Object*> made; // by the caller's content, components among them

    ~BuiltScene()
    {
        // The caller's objects go first and in reverse order, so one made later is gone before
        // those it may have been built on.
        for (size_t i = made.size(); i-- > 0;)
            DestroySingleObject(made[i]);
        for (const std::vector<DazuRavodorud*>& components : scripts)
            for (DazuRavodorud* component : components)
                DestroySingleObject(component);
        // Parent and child links are cut in a separate pass, before the first transform is
        // destroyed. Otherwise a transform could still point at one that is already gone.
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

MonoScript* FindScript(const ScriptAssemblyContent& content, const std::string& className)
{
    // Matches the class name alone, and the first match wins when two scripts share a name.
    for (MonoScript* script : content.scripts)
        if (script->GetScriptClassName() == className)
            return script;
    return nullptr;
}

// The script's instance, with its transform fields pointing into the scene.
DazuRavodorud* BuildScript(const ScriptComponentEntry& entry, const ScriptAssemblyContent& content, BuiltScene& scene,
                           Tovix::GameObject& go)
{
    MonoScript* script = FindScript(content, entry.className);
    if (script == nullptr)
        return nullptr;
    // Until it is attached and returned, the component is in no list of the scene, so the failure
    // path below has to destroy it itself.
    DazuRavodorud* component = static_cast<DazuRavodorud*>(MakeTemporary(ClassID(DazuRavodorud)));
    component->Reset();
    component->SetScript(PPtr<MonoScript>(script));
    MonoObject* instance = component->GetInstance();
    bool ok = instance != nullptr;
    for (const auto& [fieldName, index] : entry.transformFields)
    {
        // Once one field fails, ok stays false and the remaining passes do nothing. An index is
        // valid from 0 up to the number of transforms less one: with three entries, 2 is accepted
        // and 3 fails the script.
        MonoClassField* field = ok ? scripting_class_get_field_from_name(component->GetClass(), fieldName.c_str()) : nullptr;
        ok = field != nullptr && index >= 0 && size_t(index) < scene.transforms.size();
        if (ok)
            scripting_object_set_field_reference(instance, reinterpret_cast<char*>(instance) + scripting_field_get_offset(field),
                                                 Scripting::ScriptingWrapperFor(scene.transforms[size_t(index)]));
    }
    // The calls run after the fields are set, so a set-up method can use its transforms. They also
    // run before the component is attached to its game object, so they cannot count on finding it
    // there. The first call that fails ends the loop.
    for (size_t i = 0; ok && i < entry.setUpCalls.size(); ++i)
    {
        // A missing method or a thrown exception is logged and fails the write.
        ScriptingInvocation call(instance, entry.setUpCalls[i].c_str());
        MonoException* exception = nullptr;
        ok = call.Check();
        if (ok)
            call.Invoke(&exception);
        ok = ok && exception == nullptr;
    }
    if (!ok)
    {
        DestroySingleObject(component);
        return nullptr;
    }
    Tovix::GameObject::AddComponentInternal(go, *component);
    return component;
}

// The caller's additions are made before the game objects are activated.
using ContentStep = std::function<bool(BuiltScene& scene)>;

bool BuildScene(const std::vector<GameObjectEntry>& entries, BuiltScene& scene,
                const ScriptAssemblyContent& content = ScriptAssemblyContent(), const ContentStep& addContent = nullptr)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const GameObjectEntry& entry = entries[i];
        // A parent has to come earlier in the list, because its transform is looked up by index
        // below. Entry 2 may name 0 or 1 but not 2 or 3, which also rules out cycles; a negative
        // parent makes a root.
        if (entry.parent >= int(i))
            return false;
        Tovix::GameObject* go = static_cast<Tovix::GameObject*>(MakeTemporary(ClassID(GameObject)));
        go->Reset();
        go->SetName(entry.name.c_str());
        Transform* transform = static_cast<Transform*>(MakeTemporary(ClassID(Transform)));
        transform->Reset();
        // The transform is attached before scripts or added content, which gives it the first
        // component index that AppendScene relies on.
        Tovix::GameObject::AddComponentInternal(*go, *transform);
        if (entry.parent >= 0)
        {
            Transform* parent = scene.transforms[size_t(entry.parent)];
            transform->SetFatherInternal(parent);
            parent->GetChildrenInternalMutable().push_back(transform);
        }
        // Both lists grow together, so index i means the same entry in each. The destructor and
        // the scripts' transform indices depend on that.
        scene.gameObjects.push_back(go);
        scene.transforms.push_back(transform);
    }
    // Every transform exists before a script field refers to one.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        scene.scripts.emplace_back();
        for (const ScriptComponentEntry& script : entries[i].scripts)
        {
            DazuRavodorud* component = BuildScript(script, content, scene, *scene.gameObjects[i]);
            if (component == nullptr)
                return false;
            scene.scripts.back().push_back(component);
        }
    }
    if (addContent && !addContent(scene))
        return false;
    // Activation comes last, when links, scripts and additions are in place. It follows entry
    // order, so a parent is activated before its children.
    for (Tovix::GameObject* go : scene.gameObjects)
        go->Activate();
    return true;
}

// A field a script declares as stored but the write cannot store would be
// missing from the level without a word: it fails the write instead. Asked
// just before the write, as the write itself will ask.
bool ScriptFieldsAreStorable(const BuiltScene& scene)
{
    // Does not stop at the first problem, so one run logs each field that has to be changed.
    bool storable = true;
    for (const std::vector<DazuRavodorud*>& components : scene.scripts)
        for (DazuRavodorud* component : components)
        {
            std::vector<std::string> unstored;
            FindUnstoredScriptFields(component->GetClass(), unstored);
            for (const std::string& field : unstored)
                ErrorString(("The data writer cannot store the field " + field + " of the script " +
                             component->GetScriptClassName() + ": no stored form holds its type.")
                                .c_str());
            storable = storable && unstored.empty();
        }
    return storable;
}

// Game object i is stored right before its components, its transform first.
void AppendScene(const BuiltScene& scene, std::vector<Object*>& objects)
{
    // Objects the caller made reach the file through this function only when attached as
    // components. Others have to be put into the asset or level manager lists, or they are
    // destroyed unwritten.
    for (Tovix::GameObject* go : scene.gameObjects)
    {
        objects.push_back(go);
        for (int c = 0; c < go->GetComponentCount(); ++c)
            objects.push_back(go->GetComponentPtrAtIndex(c));
    }
}
} // namespace

void StartObjectModelForGameData()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // The fixture start-up has its own guard, so it does no harm if a test has already called it.
    StartObjectModelWithFixtureClasses();
    Tovix::GameObject::InitializeMessageHandlers();
}

namespace
{
// Where "mainData" stores the game's script assets and the shaders given to
// the writer: instance ID -> local identifier there.
typedef std::map<int, SInt32> MainDataIDs;

// The level's additions in the order the description lists them.
ContentStep LevelContentStep(const LevelComponents& components, const LevelContent& levelContent,
                             const FirstLevelContent& content, SerializedFileWriter& writer, std::vector<Object*>& assets,
                             std::vector<Object*>& levelManagers)
{
    // An empty step tells BuildScene that there is nothing to add.
    if (!components && !levelContent && !content.build)
        return nullptr;
    // Captures by reference, so the hooks, the writer and both lists must outlive the BuildScene
    // call. A hook that returns false keeps the later ones from running.
    return [&](BuiltScene& built) {
        return (!components || components(built.gameObjects, built.made)) &&
               (!levelContent || levelContent(built.gameObjects, built.made, assets)) &&
               (!content.build || content.build(built.gameObjects, writer, built.made, assets, levelManagers));
    };
}

bool WriteMainData(const std::string& path, const std::vector<std::string>& levelScenePaths,
                   const std::vector<GameObjectEntry>* firstLevel, const SerializedFileSettings& settings,
                   const ScriptAssemblyContent& scripts, const std::vector<Shader*>& shaders,
                   const FirstLevelContent& content, const LevelComponents& components, const LevelContent& levelContent,
                   MainDataIDs* ids)
{
    // Scripts get their instances while the game's own script manager is current.
    SerializedFileWriter writer(settings);
    // Has to be the first external, since the built-in shader references use number 1.
    writer.AddExternal(kBuiltinResourcesExternal);
    std::vector<Object*> assets, levelManagers;
    const ContentStep addContent = LevelContentStep(components, levelContent, content, writer, assets, levelManagers);
    BuiltScene scene;
    bool ok = firstLevel == nullptr || BuildScene(*firstLevel, scene, scripts, addContent);
    const ManagerContext& context = GetManagerContext();
    // The managers made here take their context slots; the ones the caller
    // had (its script manager) are given back after the write.
    std::vector<Object*> previous(ManagerContext::kGlobalManagerCount);
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        previous[size_t(slot)] = GetManagerPtrFromContext(slot);
    std::vector<Object*> objects;
    // Slots without a class are skipped, not stored as gaps. If slots 0 to 2 and 4 have managers,
    // the one of slot 4 becomes the fourth object. The loop ends at the first manager that cannot
    // be made.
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
            // The stored script manager gets the same assemblies and scripts that the scene was
            // built with, so the file describes the classes its components use.
            mono->GetAssemblyNames() = scripts.assemblyNames;
            for (MonoScript* script : scripts.scripts)
                mono->GetMonoScriptManager().RegisterRuntimeScript(*script);
        }
        if (ScriptMapper* mapper = dynamic_cast<ScriptMapper*>(manager))
        {
            for (Shader* shader : shaders) // unparsed here: the object's name stands for its text's
                mapper->AddBuiltinShader(shader->NamedObject::GetName(), PPtr<Shader>(shader));
            AddHiddenBuiltinShaders(*mapper, writer);
        }
        // Runs after the settings above, so the caller sees them filled in and can still change
        // them.
        if (manager != nullptr && content.configureManager)
            content.configureManager(*manager);
        if (manager != nullptr)
            objects.push_back(manager);
    }
    // Marks the end of the managers made here. They are destroyed after the write, while the
    // objects that follow belong to the scene or the caller and must not be.
    const size_t managerCount = objects.size();
    objects.insert(objects.end(), scripts.scripts.begin(), scripts.scripts.end());
    objects.insert(objects.end(), shaders.begin(), shaders.end());
    // Object i is stored under local identifier i + 1.
    for (size_t i = managerCount; ids != nullptr && i < objects.size(); ++i)
        (*ids)[objects[i]->GetInstanceID()] = SInt32(i + 1);
    // Appended after the identifiers are recorded, so later levels are given places for scripts
    // and shaders but not for the first level's assets. With 20 managers, 3 scripts and 1 shader,
    // the scripts are recorded as 21 to 23 and the shader as 24.
    objects.insert(objects.end(), assets.begin(), assets.end());
    AppendScene(scene, objects);
    objects.insert(objects.end(), levelManagers.begin(), levelManagers.end());
    if (ok && content.beforeWrite)
        ok = content.beforeWrite(objects, writer);
    // An earlier failure skips the write but not the clean-up below, which has to run either way
    // to give the context its managers back.
    ok = ok && ScriptFieldsAreStorable(scene) && WriteObjectListToFile(writer, objects, path);
    for (size_t i = 0; i < managerCount; ++i)
        DestroySingleObject(objects[i]);
    // A slot that still holds a manager is left as it is; the saved pointer goes back only into an
    // empty one.
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        if (GetManagerPtrFromContext(slot) == nullptr)
            SetManagerPtrInContext(slot, previous[size_t(slot)]);
    return ok;
}

// A later level's file: its assets, its scene, then its level managers, with
// the script assets and shaders of "mainData" referred to where it stores them.
bool WriteLevelFile(const std::string& path, const GameLevelDescription& level, const SerializedFileSettings& settings,
                    const ScriptAssemblyContent& scripts, const MainDataIDs& mainDataIDs)
{
    // The order of the two externals matters: the built-in resources become 1 and the main data 2,
    // the number used in the mapping below. The mapping must be in place before the write, so that
    // references to scripts and shaders lead to the main data instead of to objects this file
    // lacks.
    SerializedFileWriter writer(settings);
    writer.AddExternal(kBuiltinResourcesExternal);
    writer.AddExternal(kMainDataFileName);
    for (const auto& [instanceID, localID] : mainDataIDs)
        writer.MapInstanceID(instanceID, 2, localID);
    std::vector<Object*> assets, levelManagers;
    const ContentStep addContent =
        LevelContentStep(level.addComponents, level.addContent, level.content, writer, assets, levelManagers);
    BuiltScene scene;
    // Returning early leaks nothing, as the scene's destructor removes whatever was built up to
    // then.
    if (!BuildScene(level.gameObjects, scene, scripts, addContent))
        return false;
    std::vector<Object*> objects = assets;
    AppendScene(scene, objects);
    objects.insert(objects.end(), levelManagers.begin(), levelManagers.end());
    if (level.content.beforeWrite && !level.content.beforeWrite(objects, writer))
        return false;
    return ScriptFieldsAreStorable(scene) && WriteObjectListToFile(writer, objects, path);
}
} // namespace

bool WriteMainDataWithSettingsManagers(const std::string& path, const std::vector<std::string>& levelScenePaths,
                                       const std::vector<GameObjectEntry>* firstLevel,
                                       const SerializedFileSettings& settings, const ScriptAssemblyContent& scripts,
                                       const std::vector<Shader*>& shaders, const FirstLevelContent& content)
{
    // No identifier map is passed, since no later level file will refer to this one.
    return WriteMainData(path, levelScenePaths, firstLevel, settings, scripts, shaders, content, LevelComponents(),
                         LevelContent(), nullptr);
}

bool WriteSceneFile(const std::string& path, const std::vector<GameObjectEntry>& gameObjects,
                    const SerializedFileSettings& settings, const ScriptAssemblyContent& scripts,
                    const LevelComponents& components, const LevelContent& content)
{
    BuiltScene scene;
    std::vector<Object*> objects;
    ContentStep addContent = nullptr;
    // Assets go straight into the final object list. The step runs inside BuildScene, before
    // AppendScene, so they are stored ahead of the game objects.
    if (components || content)
        addContent = [&](BuiltScene& built) {
            return (!components || components(built.gameObjects, built.made)) &&
                   (!content || content(built.gameObjects, built.made, objects));
        };
    if (!BuildScene(gameObjects, scene, scripts, addContent) || !ScriptFieldsAreStorable(scene))
        return false;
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

bool WriteGameDataFolder(const std::string& folder, const std::vector<GameLevelDescription>& levels,
                         const SerializedFileSettings& settings, const ScriptAssemblyContent& scripts,
                         const std::vector<Shader*>& shaders, const FirstLevelContent& content)
{
    // The first level supplies the scene for the main data, so an empty list fails before a file
    // is written.
    if (levels.empty())
        return false;
    std::vector<std::string> scenePaths;
    for (const GameLevelDescription& level : levels)
        scenePaths.push_back(level.scenePath);
    // The hooks passed for the whole folder replace those of the first level one by one. A hook
    // left empty keeps the level's own.
    FirstLevelContent first = levels[0].content;
    if (content.build)
        first.build = content.build;
    if (content.configureManager)
        first.configureManager = content.configureManager;
    if (content.beforeWrite)
        first.beforeWrite = content.beforeWrite;
    // Filled while the main data is written and read by the later levels, which is why that file
    // has to come first.
    MainDataIDs mainDataIDs;
    bool ok = WriteMainData(AppendPathName(folder, FixtureLevelFileName(0)), scenePaths, &levels[0].gameObjects, settings,
                            scripts, shaders, first, levels[0].addComponents, levels[0].addContent, &mainDataIDs);
    // Level 0 is already in the main data and gets just its shared assets here. Three levels give
    // "mainData", "level0" and "level1" with shared assets 0 to 2. Each write is called before ok
    // is tested, so one failure does not stop the remaining files.
    for (size_t index = 0; index < levels.size(); ++index)
    {
        if (index > 0)
            ok = WriteLevelFile(AppendPathName(folder, FixtureLevelFileName(int(index))), levels[index], settings, scripts,
                                mainDataIDs) && ok;
        ok = WriteSharedAssetsFile(AppendPathName(folder, FixtureSharedAssetsFileName(int(index))), settings) && ok;
    }
    return ok;
}
