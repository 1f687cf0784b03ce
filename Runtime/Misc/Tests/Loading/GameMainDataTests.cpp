// The game's "mainData" as the tooling writes it: the script mapper names the
// shaders stored after the managers, and the hidden built-in shaders of the
// player's resources file.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"

#include <map>
#include <string>

namespace
{
class GameMainData : public TempFolderTest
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
} // namespace

TEST_F(GameMainData, TheScriptMapperNamesTheStoredShaders)
{
    Shader* diffuse = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
    diffuse->Reset();
    diffuse->SetName("Diffuse");
    diffuse->SetScriptDontDirty(kDiffuseShaderText);
    const std::string path = PathOf("mainData");
    ASSERT_TRUE(WriteMainDataWithSettingsManagers(path, {"Assets/Start.scene"}, nullptr, SerializedFileSettings(), ScriptAssemblyContent(), {diffuse}));
    DestroySingleObject(diffuse);

    // The managers come first, one per filled slot; with no scripts the shader follows.
    const ManagerContext& context = GetManagerContext();
    int managers = 0;
    int mapperFileID = 0;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        if (context.m_ManagerClassIDs[slot] == -1)
            continue;
        ++managers;
        if (slot == ManagerContext::kScriptMapper)
            mapperFileID = managers;
    }
    ASSERT_NE(0, mapperFileID);
    PersistentManager& persistent = GetPersistentManager();
    const int shaderFileID = managers + 1;
    EXPECT_EQ(ClassID(Shader), persistent.GetClassIDFromPathAndFileID(path, shaderFileID));

    ScriptMapper* mapper = dynamic_cast<ScriptMapper*>(persistent.ReadObject(persistent.GetInstanceIDFromPathAndFileID(path, mapperFileID)));
    ASSERT_NE(nullptr, mapper);
    std::map<std::string, int> byName;
    for (const auto& entry : mapper->GetShaders().GetObjectToName())
        byName[entry.second] = entry.first.GetInstanceID();
    EXPECT_EQ(persistent.GetInstanceIDFromPathAndFileID(path, shaderFileID), byName["Diffuse"]);
    // The hidden built-in shaders the engine finds by name point into the
    // player's built-in resources file.
    EXPECT_EQ(persistent.GetInstanceIDFromPathAndFileID("Library/tovix default resources", 66), byName["Hidden/BlitCopy"]);
    EXPECT_NE(0, byName["Hidden/BlitCopy"]);
    EXPECT_EQ(persistent.GetInstanceIDFromPathAndFileID("Library/tovix default resources", 61), byName["Hidden/Camera-DepthTexture"]);
    EXPECT_EQ(persistent.GetInstanceIDFromPathAndFileID("Library/tovix default resources", 62),
              byName["Hidden/Camera-DepthNormalTexture"]);
    EXPECT_NE(0, byName["Hidden/Camera-DepthTexture"]);
    // So do the UI's, found by name by the canvases.
    EXPECT_EQ(persistent.GetInstanceIDFromPathAndFileID("Library/tovix default resources", 10770), byName["UI/Default"]);
    EXPECT_EQ(persistent.GetInstanceIDFromPathAndFileID("Library/tovix default resources", 10771), byName["UI/Default Font"]);
    EXPECT_NE(0, byName["UI/Default"]);
    for (const auto& entry : byName)
        EXPECT_TRUE(entry.first == "Diffuse" || entry.first.rfind("Hidden/", 0) == 0 || entry.first.rfind("UI/", 0) == 0)
            << entry.first;
}
