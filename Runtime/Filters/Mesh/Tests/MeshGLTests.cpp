// Meshes drawn by the GL device on EGL: the shared buffer draws the mesh,
// the same pixels come back after the device's unload and reload, and a mesh
// that gave up its CPU copies still draws.
#include "Runtime/Filters/Mesh/Tests/MeshGLTestSupport.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
// Adds a two-coloured mesh and a draw-and-read-back step to the fixture, so a test can compare
// whole framebuffers byte for byte.
class MeshGLTest : public MeshGLFixture
{
protected:
    // A red triangle over the lower left half and a green one in the top
    // right corner, as two sub-meshes.
    Mesh& TwoTriangles(const char* name)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->SetName(name);
        mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Registered here so that DestroyOwned destroys it at tear-down.
        meshes.push_back(mesh);
        // Draw loads identity matrices, so these are clip coordinates and -1 to 1 spans the whole
        // framebuffer.
        const Vector3f positions[6] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(-1, 1, 0),
                                       Vector3f(1, 1, 0),   Vector3f(0.5f, 1, 0), Vector3f(1, 0.5f, 0)};
        mesh->SetVertices(positions, 6);
        const ColorRGBA32 red(255, 0, 0, 255), green(0, 255, 0, 255);
        const ColorRGBA32 colors[6] = {red, red, red, green, green, green};
        mesh->SetColors(colors, 6);
        // The second sub-mesh must exist before its indices are set, because SetIndices refuses a
        // sub-mesh number past the count.
        mesh->SetSubMeshCount(2);
        const uint16_t first[3] = {0, 1, 2}, second[3] = {3, 4, 5};
        mesh->SetIndices(first, 3, 0, kPrimitiveTriangles);
        mesh->SetIndices(second, 3, 1, kPrimitiveTriangles);
        return *mesh;
    }

    std::vector<uint8_t> Draw(Mesh& mesh)
    {
        // Fixes the state the picture depends on, so that two draws can differ only through the
        // mesh's buffer.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        VBO* vbo = mesh.GetSharedVBO(channels.GetSourceMap());
        EXPECT_NE(nullptr, vbo);
        // A fatal assertion cannot be used in a function that returns a value, so a missing buffer
        // is recorded above and the cleared picture is returned.
        if (vbo != nullptr)
            for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
            {
                const SubMesh& sub = mesh.GetSubMesh(s);
                vbo->DrawVBO(channels, sub.firstByte, sub.indexCount, sub.topology, sub.firstVertex, sub.vertexCount);
            }
        std::vector<uint8_t> pixels(size_t(gMasterFramebufferSize) * gMasterFramebufferSize * 4);
        glReadPixels(0, 0, gMasterFramebufferSize, gMasterFramebufferSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

};

// glReadPixels returns the bottom row first, so (0, 0) is the lower left corner. The caller keeps
// x and y inside the framebuffer.
std::array<int, 4> PixelOf(const std::vector<uint8_t>& pixels, int x, int y)
{
    const uint8_t* p = &pixels[(size_t(y) * gMasterFramebufferSize + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}
} // namespace

TEST_F(MeshGLTest, MeshDrawsTheSamePixelsBeforeAndAfterADeviceRebuild)
{
    Mesh& mesh = TwoTriangles("two");
    const std::vector<uint8_t> reference = Draw(mesh);
    const int last = gMasterFramebufferSize - 1;
    EXPECT_EQ((std::array<int, 4>{255, 0, 0, 255}), PixelOf(reference, 2, 2));
    EXPECT_EQ((std::array<int, 4>{0, 255, 0, 255}), PixelOf(reference, last - 1, last - 1));
    // Along the diagonal, red ends at the centre and green starts an eighth of the width in from
    // the corner. This probe falls in the black gap for framebuffers about 42 to 163 pixels wide.
    EXPECT_EQ((std::array<int, 4>{0, 0, 0, 255}), PixelOf(reference, last - 20, last - 20));

    mesh.UnloadVBOFromGfxDevice();
    mesh.ReloadVBOToGfxDevice();
    EXPECT_EQ(reference, Draw(mesh));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(MeshGLTest, MeshWithoutCPUCopiesStillDraws)
{
    Mesh& readable = TwoTriangles("readable");
    const std::vector<uint8_t> reference = Draw(readable);
    Mesh& mesh = TwoTriangles("from a file");
    // Without this the upload would treat the mesh as made at run time and keep its copies.
    mesh.SetIsPersistent(true);
    mesh.UploadMeshData(true);
    EXPECT_EQ(nullptr, mesh.GetVertexData().m_Data);
    EXPECT_TRUE(mesh.GetIndexBuffer().empty());
    // The upload put colour in the buffer ahead of time, so Draw's request for positions and
    // colour is met with no CPU data left.
    EXPECT_EQ(reference, Draw(mesh));
    mesh.SetIsPersistent(false);
}
