// A bent two-bone bar drawn by the GL device on EGL: the skinned renderer's
// own buffer, written by the skinning pass, draws the same pixels as its
// baked copy drawn as a plain mesh.
#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/Filters/Mesh/Tests/MeshGLTestSupport.h"
#include "Runtime/Filters/Mesh/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
// Adds to the GL fixture what skinning needs: the mesh device hooks and a channel binding of
// positions alone. Hooks go in after the base has set up its device and come out before the base
// takes it down.
class SkinnedMeshGLTest : public MeshGLFixture
{
protected:
    void SetUp() override
    {
        MeshGLFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before any GL work.
        if (IsSkipped())
            return;
        InstallMeshDeviceHooks();
        // The bar has no colours: positions only.
        channels = ChannelAssigns();
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    // The renderers and meshes go while the hooks they use are installed.
    void TearDown() override
    {
        DestroyOwned();
        UninstallMeshDeviceHooks();
        MeshGLFixture::TearDown();
    }

    Mesh& NewMesh()
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
        meshes.push_back(mesh);
        return *mesh;
    }

    // Puts both draws in the same state, so that a difference in pixels can only come from the
    // vertices. With depth test and culling off, neither triangle order nor winding matters.
    // Identity matrices leave positions as they are, and the bar is white on black.
    void BeginDraw()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glColor4f(1, 1, 1, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    std::vector<uint8_t> ReadPixels()
    {
        // Four bytes a pixel make every row a multiple of four, so GL's default pack alignment
        // adds no padding.
        std::vector<uint8_t> pixels(size_t(gMasterFramebufferSize) * gMasterFramebufferSize * 4);
        glReadPixels(0, 0, gMasterFramebufferSize, gMasterFramebufferSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

};
} // namespace

TEST_F(SkinnedMeshGLTest, ABentBarDrawsLikeItsBakedCopy)
{
    Mesh& bar = NewMesh();
    FillBarMesh(bar, 8);
    std::vector<Transform*> bones;
    SkinnedMeshRenderer& renderer = AddSkinnedRenderer(bar, gameObjects, &bones);
    bones[1]->SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 1.2f)));
    EXPECT_FALSE(renderer.DoesQualifyForMemExport()) << "the GL device skins nothing itself";
    // The update goes through the visible renderers, so the renderer has to become visible first.
    renderer.BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);

    BeginDraw();
    renderer.Render(0, channels);
    const std::vector<uint8_t> skinned = ReadPixels();

    Mesh& baked = NewMesh();
    // Baked after the skinned draw with the bones untouched since, so both images show the same
    // pose.
    renderer.BakeMesh(baked);
    BeginDraw();
    VBO* vbo = baked.GetSharedVBO(channels.GetSourceMap());
    ASSERT_NE(nullptr, vbo);
    const SubMesh& sub = baked.GetSubMesh(0);
    vbo->DrawVBO(channels, sub.firstByte, sub.indexCount, sub.topology, sub.firstVertex, sub.vertexCount);
    const std::vector<uint8_t> plain = ReadPixels();

    EXPECT_EQ(plain, skinned);
    int lit = 0;
    // Counts pixels whose red is full. Two black images would also compare equal, so this shows
    // that something was really drawn.
    for (size_t p = 0; p < skinned.size(); p += 4)
        lit += skinned[p] == 255 ? 1 : 0;
    EXPECT_GT(lit, 100) << "the bar covers pixels";
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
