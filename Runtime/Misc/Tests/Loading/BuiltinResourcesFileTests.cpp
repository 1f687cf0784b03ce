// The built-in resource file as the tooling writes it, found where start-up
// points the stored built-in path, and looked up through the built-in table.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Misc/ResourceLookup.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataFolderWriter/BuiltinResourcesFile.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
class BuiltinResourcesFile : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        InitPathNamePersistentManager();
        // As start-up does: the stored path names the file in the contents folder.
        m_File = AppendPathName(m_Folder, kBuiltinResourcesFileInContents);
        ASSERT_TRUE(CreateDirectory(DeleteLastPathNameComponent(m_File)));
        GetPersistentManager().SetPathRemap("library/tovix default resources", m_File);
    }
    void TearDown() override
    {
        GetBuiltinResourceManager().DestroyAllResources();
        CleanupBuiltinResourceManager();
        UnloadFilesAndCleanupPersistentManager();
        TempFolderTest::TearDown();
    }
    std::string m_File;
};
} // namespace

TEST_F(BuiltinResourcesFile, HoldsTheBuiltClassesAndTheRestFailWithTheResourceMessage)
{
    // The engine's own table: the rows the file can make are written; looking
    // up the others fails as for any object the file lacks.
    ASSERT_TRUE(WriteBuiltinResourcesFile(m_File));
    EXPECT_TRUE(IsFileCreated(m_File));

    BuiltinResourceManager& table = GetBuiltinResourceManager();
    table.InitializeAllResources();
    // A row the test adds shows the file is found and read.
    table.RegisterResource(1, "Probe.asset", "PreloadData");
    table.SortResources();
    ASSERT_TRUE(WriteBuiltinResourcesFile(m_File, table.GetResources()));

    Object* probe = GetBuiltinResourceOfClass(ClassID(PreloadData), "Probe.asset");
    ASSERT_NE(nullptr, probe);
    EXPECT_STREQ("Probe.asset", probe->GetName());
    EXPECT_TRUE(probe->IsPersistent());
    EXPECT_EQ(probe, GetBuiltinResourceOfClass(ClassID(PreloadData), "Probe.asset")) << "found in memory the second time";

    // The default font is written with its bytes, names and texture row.
    Font* font = static_cast<Font*>(GetBuiltinResourceOfClass(ClassID(Font), "Arial.ttf"));
    ASSERT_NE(nullptr, font);
    EXPECT_TRUE(font->IsDynamic());
    // Imported at a size with the face's metrics: at size 0 text lays out as nothing.
    EXPECT_EQ(16, font->GetFontSize());
    EXPECT_GT(font->GetAscent(), 10.0f);
    EXPECT_GT(font->GetLineSpacing(), font->GetAscent());
    EXPECT_FALSE(font->GetFontData().empty());
    EXPECT_EQ((std::vector<std::string>{"Liberation Sans", "Arial"}), font->GetFontNames()); // the file's family first
    EXPECT_EQ(GetBuiltinResourceOfClass(ClassID(Texture2D), "Arial.ttf"), font->GetTexturePtr().Get());

    LogMessageCapture log;
    // Its material: the font shader row over the font texture. Loading it
    // parses the shader, which makes device states: a recording device stands in.
    RecordingGfxDevice device;
    struct DeviceScope
    {
        explicit DeviceScope(GfxDevice* d) { SetGfxDevice(d); }
        ~DeviceScope()
        {
            GetBuiltinResourceManager().DestroyAllResources(); // the shader's states belong to this device
            SetGfxDevice(nullptr);
        }
    } scope(&device);
    Tovix::Material* material = static_cast<Tovix::Material*>(GetBuiltinResourceOfClass(ClassID(Material), "Arial.ttf"));
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(material->GetInstanceID(), font->GetMaterialPtr().GetInstanceID());
    int shaderRow = 0;
    for (const BuiltinResourceManager::Resource& row : table.GetResources())
        if (std::string(row.name) == "Font.shader")
            shaderRow = row.instanceID;
    EXPECT_NE(0, shaderRow);
    EXPECT_EQ(shaderRow, material->GetShaderPPtr().GetInstanceID());
    Tessaline::FastPropertyName mainTexture;
    mainTexture.Init("_MainTex");
    EXPECT_EQ(font->GetTexturePtr().Get(), material->GetTexture(mainTexture));

    // The soft spot is generated: opaque at its centre, clear at its edge.
    Texture2D* soft = dynamic_cast<Texture2D*>(GetBuiltinResourceOfClass(ClassID(Texture2D), "Soft.psd"));
    ASSERT_NE(nullptr, soft);
    EXPECT_EQ(64, soft->GetDataWidth());
    EXPECT_GT(soft->GetPixel(0, 32, 32).a, 0.99f);
    EXPECT_EQ(0.0f, soft->GetPixel(0, 0, 0).a);
    EXPECT_EQ(0.0f, soft->GetPixel(0, 0, 32).a);

    // The sprite renderers' default material is over the sprite shader row.
    Tovix::Material* spriteMaterial =
        static_cast<Tovix::Material*>(GetBuiltinResourceOfClass(ClassID(Material), "Sprites-Default.mat"));
    ASSERT_NE(nullptr, spriteMaterial);
    Shader* spriteShader = static_cast<Shader*>(GetBuiltinResourceOfClass(ClassID(Shader), "Sprites-Default.shader"));
    ASSERT_NE(nullptr, spriteShader);
    EXPECT_EQ(spriteShader->GetInstanceID(), spriteMaterial->GetShaderPPtr().GetInstanceID());
    EXPECT_STREQ("Sprites/Default", spriteShader->GetName());
    EXPECT_TRUE(spriteShader->IsSupported());

    // The primitive rows carry their shapes.
    Mesh* cube = static_cast<Mesh*>(GetBuiltinResourceOfClass(ClassID(Mesh), "Cube.fbx"));
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(24u, cube->GetVertexCount());
    EXPECT_EQ(36u, cube->GetSubMesh(0).indexCount);

    // Text finds the same font, and never hands it out once the built-in objects are gone.
    EXPECT_EQ(font, GetBuiltinDefaultFont());
    GetBuiltinResourceManager().DestroyAllResources();
    EXPECT_EQ(nullptr, GetBuiltinDefaultFont()) << "the destroyed font, and the emptied table has none";
    EXPECT_EQ(nullptr, GetBuiltinResourceOfClass(Object::StringToClassID("Material"), "Probe.asset"));
    EXPECT_EQ(nullptr, GetBuiltinResourceOfClass(ClassID(PreloadData), ""));
    EXPECT_TRUE(log.Contains("Invalid path"));
}
