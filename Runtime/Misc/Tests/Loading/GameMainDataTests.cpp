// The game's "mainData" as the tooling writes it: the script mapper names the
// shaders stored after the managers.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"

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
    const auto& names = mapper->GetShaders().GetObjectToName();
    ASSERT_EQ(1u, names.size());
    EXPECT_EQ("Diffuse", names.begin()->second);
    EXPECT_EQ(persistent.GetInstanceIDFromPathAndFileID(path, shaderFileID), names.begin()->first.GetInstanceID());
}
