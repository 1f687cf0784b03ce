/*
 * Brackets a script drawing test so that objects made by managed code do not outlive the device
 * they live on. The IDs of existing materials, meshes, shaders and textures are noted before the
 * test, and new ones are destroyed after it. The GL variant installs its device in SetUpDevice,
 * adds its own frame buffer to read back, and later removes frame buffer, objects and device in
 * that order. Two helpers read the first field of a managed object, as an instance ID or as a
 * native pointer.
 */
#include "Runtime/Export/Tests/DrawingBindingTestSupport.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"

#include <algorithm>
#include <cstring>

namespace
{
// What scripts make and a test must take down before its device goes.
const int kMadeByScripts[] = {ClassID(Material), ClassID(Mesh), ClassID(Shader), ClassID(Texture)};

// IDs are kept instead of pointers because a test may destroy an object, and its address could
// then be used again by a new one.
std::set<int> LiveObjects()
{
    std::set<int> ids;
    for (int classID : kMadeByScripts)
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(classID, &objects, false);
        for (Object* object : objects)
            ids.insert(object->GetInstanceID());
    }
    return ids;
}
} // namespace

Object* NativeOf(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    int id;
    std::memcpy(&id, reinterpret_cast<const char*>(wrapper) + kScriptingWrapperInstanceIDOffset, sizeof(id));
    return Object::IDToPointer(id);
}

// Reads at the same offset as the instance ID, but takes a whole pointer. The object must not be
// null.
void* PointerFieldOf(MonoObject* object)
{
    void* pointer;
    std::memcpy(&pointer, reinterpret_cast<const char*>(object) + kScriptingWrapperInstanceIDOffset, sizeof(pointer));
    return pointer;
}

void DrawingBindingTest::SetUp()
{
    ShaderAssetTest::SetUp();
    // As the player does: the drawing helpers reach meshes through them.
    InstallMeshDeviceHooks();
    // The current pass is global, so one left by an earlier test would let draws through that
    // should be refused.
    SetScriptingCurrentPass(0, nullptr);
    // Taken after the base SetUp, so that what the base makes counts as already there and survives
    // the sweep in TearDown.
    m_Before = LiveObjects();
}

void DrawingBindingTest::TearDown()
{
    SetScriptingCurrentPass(0, nullptr);
    // Materials first: they refer to the shaders.
    for (int classID : kMadeByScripts)
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(classID, &objects, false);
        for (Object* object : objects)
            if (m_Before.count(object->GetInstanceID()) == 0 &&
                std::find(made.begin(), made.end(), object->GetInstanceID()) == made.end())
                DestroySingleObject(object);
    }
    // The hooks stay until the sweep has destroyed the meshes.
    UninstallMeshDeviceHooks();
    ShaderAssetTest::TearDown();
}

Shader* DrawingBindingTest::ColorShader(const char* name, const char* color)
{
    // The colour is pasted in as shader text, brackets included. Cull Off and ZTest Always keep
    // winding and depth from hiding a test's geometry.
    return MakeShader(std::string("Shader \"") + name + "\" { SubShader { Pass { Cull Off ZTest Always Color " + color + " } } }");
}

void DrawingBindingGLTest::SetUpDevice()
{
    // Leaving m_GL null is the signal on which SetUp skips the test.
    if (!GetMasterGraphicsContext().IsValid())
        return;
    m_GL = CreateGLGfxDevice();
    if (m_GL == nullptr)
        return;
    SetGfxDevice(m_GL);
    SetRealGfxDevice(m_GL);
}

void DrawingBindingGLTest::SetUp()
{
    DrawingBindingTest::SetUp();
    if (m_GL == nullptr)
    {
        GTEST_SKIP() << "no OpenGL context on EGL surfaceless (" << GetEGLDisplayFailure() << ")";
    }
    // A surfaceless context has no window buffer to draw into, so the test brings its own.
    TOVIXGL_glGenFramebuffersEXT(1, &m_FrameBuffer);
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_FrameBuffer);
    TOVIXGL_glGenRenderbuffersEXT(1, &m_Colour);
    TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_Colour);
    TOVIXGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, kSize, kSize);
    TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, m_Colour);
    ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE_EXT), TOVIXGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT));
    ClearFrame();
}

void DrawingBindingGLTest::TearDown()
{
    if (m_GL != nullptr && m_FrameBuffer != 0)
    {
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        TOVIXGL_glDeleteRenderbuffersEXT(1, &m_Colour);
        TOVIXGL_glDeleteFramebuffersEXT(1, &m_FrameBuffer);
        m_FrameBuffer = m_Colour = 0;
    }
    DrawingBindingTest::TearDown();
    // The device goes last, because the objects destroyed above still release their resources
    // through it.
    if (m_GL != nullptr)
        TOVIX_DELETE(m_GL, kMemGfxDevice);
    m_GL = nullptr;
}

std::array<int, 4> DrawingBindingGLTest::Pixel(int x, int y)
{
    return ReadPixel(x, y);
}

void DrawingBindingGLTest::ClearFrame()
{
    // glClear ignores the viewport; it is set here for the draws that follow.
    GetGfxDevice().SetViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}
