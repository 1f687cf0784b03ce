// The drawing helpers reach compute buffers, the built-in clear shader and
// the default diffuse material through what the shader assets register.
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/ShaderDrawServices.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Misc/MiscCore/PrimitiveServices.h"
#include "Runtime/Shaders/Assets/ComputeShader.h"
#include "Runtime/Shaders/Assets/ShaderDrawServicesInstall.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"

namespace
{
class ShaderDrawServicesTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        InstallShaderDrawServices();
    }
    // The default diffuse material is not made through the fixture's helpers, so its ID is added
    // to made before the base teardown runs. The services and the query are global, and are
    // cleared last so that no later test finds them installed.
    void TearDown() override
    {
        if (Tovix::Material* material = Tovix::Material::GetDefaultDiffuseMaterial())
            made.push_back(material->GetInstanceID());
        ShaderAssetTest::TearDown();
        CleanupBuiltinResourceManager();
        SetShaderDrawServices(nullptr);
        SetDefaultDiffuseMaterialQuery(nullptr);
    }
    // The clear shader made from the project's text and listed as the built-in one.
    void MakeBuiltinClearShader()
    {
        // The shader is produced under the ID that the fake file manager gave out, so a lookup
        // through the resource manager's entry and this object meet at the same ID. SortResources
        // follows the registration, before any lookup.
        const int id = m_Files.AddStoredObject("resources", ClassID(Shader));
        GetBuiltinResourceManager().RegisterShader(1, "Internal-Clear.shader", "Shader");
        GetBuiltinResourceManager().SortResources();
        Shader* clear = static_cast<Shader*>(Object::Produce(ClassID(Shader), id, kMemBaseObject, kCreateObjectDefault));
        clear->Reset();
        made.push_back(id);
        clear->SetScript(FindBuiltinShaderText("Internal-Clear.shader"));
    }
    // rfind with start position 0 can match only at the very beginning, so a call that has the
    // prefix further on is not counted.
    std::vector<std::string> CallsStartingWith(const char* prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& call : device.GetCalls())
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }

    FakePersistentManager m_Files;
};
} // namespace

TEST_F(ShaderDrawServicesTest, QuadClearsApplyThePassOfTheBuiltinClearShader)
{
    IShaderDrawServices* services = GetShaderDrawServices();
    ASSERT_NE(nullptr, services);
    const float red[4] = {1, 0, 0, 1};
    // With no clear shader listed there are no passes, and the clear below has to do nothing at
    // all.
    EXPECT_EQ(0, services->GetScreenClearPassCount());
    device.ClearCalls();
    GraphicsHelper::ClearByDrawingQuad(kGfxClearColor, red, 1, 0);
    EXPECT_TRUE(device.GetCalls().empty()) << "no clear shader, no quad";

    MakeBuiltinClearShader();
    EXPECT_EQ(8, services->GetScreenClearPassCount());
    // Colour only writes no depth; colour and depth write depth always.
    std::vector<std::string> depthStates;
    for (unsigned flags : {unsigned(kGfxClearColor), unsigned(kGfxClearColor | kGfxClearDepth)})
    {
        device.ClearCalls();
        GraphicsHelper::ClearByDrawingQuad(flags, red, 1, 0);
        EXPECT_EQ(1u, CallsStartingWith("ImmediateEnd 4").size()) << flags;
        const std::vector<std::string> depth = CallsStartingWith("SetDepthState");
        // Stops the test here if no depth state was recorded, since depth[0] is read next.
        ASSERT_EQ(1u, depth.size()) << flags;
        depthStates.push_back(depth[0]);
    }
    // The two strings differ only in their first number, which is the depth write: 0 for colour
    // only, 1 for colour and depth.
    EXPECT_EQ("SetDepthState 0 8", depthStates[0]);
    EXPECT_EQ("SetDepthState 1 8", depthStates[1]);
    device.ClearCalls();
    // With 8 passes the valid indices are 0 to 7, so 8 and -1 lie just outside either end. Both
    // must be ignored without a device call.
    services->ApplyScreenClearPass(8);
    services->ApplyScreenClearPass(-1);
    EXPECT_TRUE(device.GetCalls().empty());
}

TEST_F(ShaderDrawServicesTest, ComputeBuffersAndTheDefaultDiffuseMaterial)
{
    ComputeBuffer buffer(4, 4, 0);
    EXPECT_NE(0u, buffer.GetBufferHandle());
    // The service must hand out the buffer's own current handle, which is how drawing code reaches
    // it.
    EXPECT_EQ(buffer.GetBufferHandle(), GetShaderDrawServices()->GetComputeBufferID(buffer));

    const int diffuse = GetPrimitiveServices().GetDefaultDiffuseMaterial();
    ASSERT_NE(0, diffuse);
    EXPECT_EQ(Tovix::Material::GetDefaultDiffuseMaterial()->GetInstanceID(), diffuse);
    // The answer turns to 0 once the query is removed, so the primitive services ask through it
    // each time and do not keep the ID they returned before.
    SetDefaultDiffuseMaterialQuery(nullptr);
    EXPECT_EQ(0, GetPrimitiveServices().GetDefaultDiffuseMaterial());
}
