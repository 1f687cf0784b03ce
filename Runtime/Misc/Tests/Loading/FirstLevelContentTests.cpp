// A level's own content as the tooling writes it, the first level's into
// "mainData", a later one's into its level file: components added to its game
// objects are stored right after them and read back attached, with their
// references into the assets stored before the scene; level managers follow
// the scene; a manager seen by the content's configuration is stored as
// configured.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"

namespace
{
// Each test writes files into a temporary folder and reads them back through the persistent
// manager, which is set up after the object model and shut down before the folder is torn down.
class LevelContentInMainData : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        StartObjectModelForGameData();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        UnloadFilesAndCleanupPersistentManager();
        TempFolderTest::TearDown();
    }
};

// Records in made each object a build callback creates. Where the object is stored is settled
// separately: by the assets or levelManagers list, or by attaching it to a game object.
Object* Made(std::vector<Object*>& made, int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    made.push_back(object);
    return object;
}
} // namespace

TEST_F(LevelContentInMainData, ComponentsFollowTheirGameObjectAndReferToTheAssetsBeforeTheScene)
{
    FirstLevelContent content;
    int gameObjectsSeen = 0;
    // The callback runs during the write, when the level's game objects already exist in the order
    // of the level list, so gameObjects[1] is "Second". It captures by reference, which is fine
    // because the write ends before these locals do.
    content.build = [&](const std::vector<Tovix::GameObject*>& gameObjects, SerializedFileWriter&,
                        std::vector<Object*>& made, std::vector<Object*>& assets, std::vector<Object*>& levelManagers) {
        gameObjectsSeen = int(gameObjects.size());
        Mesh* mesh = static_cast<Mesh*>(Made(made, ClassID(Mesh)));
        mesh->SetName("Shape");
        MeshFilter* filter = static_cast<MeshFilter*>(Made(made, ClassID(MeshFilter)));
        // The filter goes into neither list: being attached to "Second" is what gets it stored,
        // right after that object's Transform.
        Tovix::GameObject::AddComponentInternal(*gameObjects[1], *filter);
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
        RenderSettings* settings = static_cast<RenderSettings*>(Made(made, ClassID(RenderSettings)));
        settings->SetAmbientLight(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        assets.push_back(mesh);
        levelManagers.push_back(settings);
        return true;
    };
    // The callback receives managers of other classes too, so the cast picks out the quality
    // settings and leaves the rest alone. The change is made after Reset, which would otherwise
    // put the default back over it.
    content.configureManager = [](Object& manager) {
        if (QualitySettings* quality = dynamic_cast<QualitySettings*>(&manager))
        {
            quality->Reset();
            quality->GetLevels()[size_t(quality->GetCurrentIndex())].shadowCascades = 1;
        }
    };
    const std::vector<GameObjectEntry> level = {{"First", -1}, {"Second", -1}};
    const std::string path = PathOf("mainData");
    ASSERT_TRUE(WriteMainDataWithSettingsManagers(path, {"Assets/Start.scene"}, &level, SerializedFileSettings(),
                                                  ScriptAssemblyContent(), {}, content));
    EXPECT_EQ(2, gameObjectsSeen);

    const ManagerContext& context = GetManagerContext();
    // File IDs start at 1 and count only the filled slots. If slot 0 is filled, slot 1 empty and
    // slot 2 filled, slot 2 gets file ID 2, so a slot number cannot serve as a file ID.
    int managers = 0, qualityFileID = 0;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        if (context.m_ManagerClassIDs[slot] == -1)
            continue;
        ++managers;
        if (slot == ManagerContext::kQualitySettings)
            qualityFileID = managers;
    }
    // Managers, the asset, then each game object with its components, then the level manager.
    PersistentManager& persistent = GetPersistentManager();
    // Counted from the last manager, the Mesh is +1, "First" and its Transform +2 and +3, "Second"
    // with its Transform and MeshFilter +4 to +6, and the RenderSettings +7. The reads below
    // depend on these offsets, so a change to the content above shifts them.
    const int expected[] = {ClassID(Mesh),       ClassID(GameObject), ClassID(Transform),    ClassID(GameObject),
                            ClassID(Transform),  ClassID(MeshFilter), ClassID(RenderSettings)};
    for (int i = 0; i < int(std::size(expected)); ++i)
        EXPECT_EQ(expected[i], persistent.GetClassIDFromPathAndFileID(path, managers + 1 + i)) << "object " << i;

    // Objects are read by instance ID, while their places in the file are known by file ID; this
    // turns one into the other.
    auto idOf = [&](int fileID) { return persistent.GetInstanceIDFromPathAndFileID(path, fileID); };
    MeshFilter* filter = dynamic_cast<MeshFilter*>(persistent.ReadObject(idOf(managers + 6)));
    ASSERT_NE(nullptr, filter);
    // The filter was given a mesh that existed only in memory; read back, it must point to the
    // mesh's place in the file.
    EXPECT_EQ(idOf(managers + 1), filter->GetSharedMesh().GetInstanceID());
    Tovix::GameObject* second = dynamic_cast<Tovix::GameObject*>(persistent.ReadObject(idOf(managers + 4)));
    ASSERT_NE(nullptr, second);
    // The two components are the Transform and the added MeshFilter.
    EXPECT_EQ(2, second->GetComponentCount());
    RenderSettings* settings = dynamic_cast<RenderSettings*>(persistent.ReadObject(idOf(managers + 7)));
    ASSERT_NE(nullptr, settings);
    // Quarters and halves are exact in binary floating point, so the colour can be compared for
    // equality after the round trip.
    EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), settings->GetAmbientLight());

    QualitySettings* quality = dynamic_cast<QualitySettings*>(persistent.ReadObject(idOf(qualityFileID)));
    ASSERT_NE(nullptr, quality);
    EXPECT_EQ(1, quality->GetCurrent().shadowCascades);
}

// A later level carries the same content in its own file: the assets, the
// scene with its components, then its level managers; its references reach
// the built-in resources as external 1 and the shaders stored in "mainData"
// as external 2.
TEST_F(LevelContentInMainData, ALaterLevelHoldsItsContentAndReachesTheShadersOfMainData)
{
    // The shader belongs to no level. It is handed to the folder writer in a list of its own, and
    // the material below refers to it across files.
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetName("Stored Shader");
    GameLevelDescription later{"Assets/Later.scene", {{"First", -1}, {"Second", -1}}};
    later.content.build = [&](const std::vector<Tovix::GameObject*>& gameObjects, SerializedFileWriter& writer,
                              std::vector<Object*>& made, std::vector<Object*>& assets,
                              std::vector<Object*>& levelManagers) {
        Tovix::Material* material = static_cast<Tovix::Material*>(Made(made, ClassID(Material)));
        material->SetName("Uses");
        material->SetShader(shader);
        // The texture is named only by its place, object 42 of external 1, so no texture has to be
        // made for the material to refer to.
        material->GetSavedProperties().m_TexEnvs[Tessaline::MakeFastPropertyName("_MainTex")].m_Texture =
            PPtr<Tovix::Texture>(writer.ReferenceTo(1, 42));
        Mesh* mesh = static_cast<Mesh*>(Made(made, ClassID(Mesh)));
        MeshFilter* filter = static_cast<MeshFilter*>(Made(made, ClassID(MeshFilter)));
        Tovix::GameObject::AddComponentInternal(*gameObjects[1], *filter);
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
        RenderSettings* settings = static_cast<RenderSettings*>(Made(made, ClassID(RenderSettings)));
        settings->SetAmbientLight(ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f));
        // Material before mesh, matching their file IDs 1 and 2 in the level file.
        assets.insert(assets.end(), {material, mesh});
        levelManagers.push_back(settings);
        return true;
    };
    // The first level goes into "mainData" and the second into "level0", so level files are
    // numbered from 0 beginning with the second level.
    const bool written = WriteGameDataFolder(m_Folder, {{"Assets/First.scene", {{"Root", -1}}}, later},
                                             SerializedFileSettings(), ScriptAssemblyContent(), {shader});
    // Destroyed before the assertion, which leaves the test when it fails and would otherwise
    // leave the shader behind. From here on, a shader can only come from the stored files.
    DestroySingleObject(shader);
    ASSERT_TRUE(written);

    // Externals resolve against the current folder, as in the player's data folder.
    const std::string previous = File::GetCurrentDirectory();
    File::SetCurrentDirectory(m_Folder);
    PersistentManager& persistent = GetPersistentManager();
    // No managers stand in front of the content in a later level's file, so file IDs begin at 1
    // with the Material and end at 8 with the RenderSettings.
    const int expected[] = {ClassID(Material),  ClassID(Mesh),       ClassID(GameObject), ClassID(Transform),
                            ClassID(GameObject), ClassID(Transform), ClassID(MeshFilter), ClassID(RenderSettings)};
    for (int i = 0; i < int(std::size(expected)); ++i)
        EXPECT_EQ(expected[i], persistent.GetClassIDFromPathAndFileID("level0", i + 1)) << "object " << i;
    // Only the number of filled slots is needed here: with 20 of them, the shader would have file
    // ID 21 in "mainData".
    int managers = 0;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        managers += GetManagerContext().m_ManagerClassIDs[slot] != -1 ? 1 : 0;
    Tovix::Material* material =
        dynamic_cast<Tovix::Material*>(persistent.ReadObject(persistent.GetInstanceIDFromPathAndFileID("level0", 1)));
    ASSERT_NE(nullptr, material);
    // mainData: the managers, then the (here no) script assets, then the shaders.
    EXPECT_EQ(ClassID(Shader), persistent.GetClassIDFromPathAndFileID("mainData", managers + 1));
    // A reference into another file must resolve to the same instance ID as looking the object up
    // by that file's path and its file ID.
    EXPECT_EQ(persistent.GetInstanceIDFromPathAndFileID("mainData", managers + 1), material->GetShaderPPtr().GetInstanceID());
    EXPECT_EQ(persistent.GetInstanceIDFromPathAndFileID("library/tovix default resources", 42),
              material->GetSavedProperties().m_TexEnvs[Tessaline::MakeFastPropertyName("_MainTex")].m_Texture.GetInstanceID());
    RenderSettings* settings =
        dynamic_cast<RenderSettings*>(persistent.ReadObject(persistent.GetInstanceIDFromPathAndFileID("level0", 8)));
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f), settings->GetAmbientLight());
    // The files were opened by names relative to the data folder, so their objects are unloaded
    // before the current folder changes back. That folder is shared by the whole process, and
    // later tests expect the previous one.
    UnloadFileObjects();
    File::SetCurrentDirectory(previous);
}
