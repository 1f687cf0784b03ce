#pragma once
// GUI elements on game objects of the test scene, a camera with a GUI layer
// over a window of known size, and, for the drawing tests, the GL device on
// EGL with the player's built-in resources (the GUI texture shader, the
// default font and its material) written by the project's tooling.

#include "Runtime/Camera/RenderLayers/GUIElementSet.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataFolderWriter/BuiltinResourcesFile.h"

#include <gtest/gtest.h>
#include <array>
#include <memory>
#include <vector>

// The scene, a window of 640 x 480 and the objects a test makes, destroyed after it.
class GUIScene
{
public:
    explicit GUIScene(const Rectf& window = Rectf(0, 0, 640, 480))
    {
        StartSceneForTests();
        m_Window.reset(new ScopedWindowRect(window));
    }
    ~GUIScene()
    {
        for (Tovix::GameObject* go : m_Objects)
            DestroyHierarchy(*go);
        // Whatever is still pending refers to destroyed elements.
        if (GUIElementSet* set = GUILayer::GetElementSet())
            set->ApplyPendingChanges();
    }

    // A camera over the whole window with a GUI layer, seeing every layer.
    Camera& NewGUICamera(const char* name = "GUI camera")
    {
        Camera& camera = NewCamera(name);
        m_Objects.push_back(&camera.GetGameObject());
        AddComponent<GUILayer>(camera.GetGameObject());
        camera.SetCullingMask(0xffffffffu);
        return camera;
    }
    GUILayer& LayerOf(Camera& camera) { return *camera.GetGameObject().QueryComponent<GUILayer>(); }

    template<class T> T& AddComponent(Tovix::GameObject& go)
    {
        T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        component->Reset();
        go.AddComponentInternal(component);
        component->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *component;
    }

    // A texture element centred at (x, y) in viewport units, of size (sx, sy), at depth z.
    GUITexture& NewGUITexture(float x, float y, float sx, float sy, float z = 0, int layer = 0, Tovix::Texture* texture = nullptr)
    {
        Tovix::GameObject& go = NewGameObject("GUITexture");
        m_Objects.push_back(&go);
        go.SetLayer(layer);
        go.GetTransform().SetLocalPosition(Vector3f(x, y, z));
        go.GetTransform().SetLocalScale(Vector3f(sx, sy, 1));
        GUITexture& element = AddComponent<GUITexture>(go);
        if (texture != nullptr)
            element.SetTexture(texture);
        return element;
    }
    GUIText& NewGUIText(const char* text, float x, float y)
    {
        Tovix::GameObject& go = NewGameObject("GUIText");
        m_Objects.push_back(&go);
        go.GetTransform().SetLocalPosition(Vector3f(x, y, 0));
        GUIText& element = AddComponent<GUIText>(go);
        element.SetText(text);
        return element;
    }

private:
    std::unique_ptr<ScopedWindowRect> m_Window;
    std::vector<Tovix::GameObject*> m_Objects;
};

// The player's built-in resources as the tooling writes them, in a folder of
// the test's own, read through a path-name persistent manager; everything of
// them (and the GUI objects made from them) destroyed at the end, since their
// device states belong to the test's device.
class BuiltinResourcesScope
{
public:
    BuiltinResourcesScope()
    {
        m_Folder = GetUniqueTempPath("/tmp/tovix-gui-test-");
        EXPECT_TRUE(CreateDirectory(m_Folder));
        const std::string file = AppendPathName(m_Folder, kBuiltinResourcesFileInContents);
        EXPECT_TRUE(CreateDirectory(DeleteLastPathNameComponent(file)));
        written = WriteBuiltinResourcesFile(file);
        InitPathNamePersistentManager();
        GetPersistentManager().SetPathRemap("library/tovix default resources", file);
        GetBuiltinResourceManager().InitializeAllResources();
    }
    ~BuiltinResourcesScope()
    {
        if (Tovix::Material* material = GetGUITextureMaterial())
            DestroySingleObject(material);
        ForgetGUITextureMaterial();
        GUIText::ForgetDefaultFont();
        TextMeshGenerator2::Flush();
        GetBuiltinResourceManager().DestroyAllResources();
        CleanupBuiltinResourceManager();
        UnloadFileObjects();
        CleanupPersistentManager();
        DeleteFilesAndDirsRecursive(m_Folder);
    }
    BuiltinResourcesScope(const BuiltinResourcesScope&) = delete;
    BuiltinResourcesScope& operator=(const BuiltinResourcesScope&) = delete;

    bool written = false;

private:
    std::string m_Folder;
};

// The GL device with the built-in resources, and a frame buffer of the
// test's size that the GUI draws into.
class GUIGLTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (IsSkipped())
            return;
        StartSceneForTests();
        SetGfxDevice(&Device());
        SetRealGfxDevice(&Device());
        resources.reset(new BuiltinResourcesScope());
        ASSERT_TRUE(resources->written);
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            scene.reset();
            for (Object* object : made)
                DestroySingleObject(object);
            made.clear();
            resources.reset();
            DeleteFrameBuffer();
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
        }
        GLDeviceTest::TearDown();
    }

    // A frame buffer of width x height cleared to transparent black, the
    // device's viewport over it and the window of the same size.
    void MakeFrameBuffer(int width, int height)
    {
        m_Width = width;
        m_Height = height;
        TOVIXGL_glGenFramebuffersEXT(1, &m_FrameBuffer);
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_FrameBuffer);
        TOVIXGL_glGenRenderbuffersEXT(1, &m_Colour);
        TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_Colour);
        TOVIXGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
        TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, m_Colour);
        ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE_EXT), TOVIXGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT));
        Device().SetViewport(0, 0, width, height);
        scene.reset(new GUIScene(Rectf(0, 0, float(width), float(height))));
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // RGBA of the pixel x, y counted from the bottom left.
    std::array<int, 4> Pixel(int x, int y)
    {
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    Texture2D& MakeTexture(int width, int height, bool mipmaps = false)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        made.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, mipmaps ? Texture2D::kMipmapMask : 0, 1, 0));
        return *texture;
    }
    // An opaque texture, point sampled; colorAt(x, y) gives each texel.
    template<class ColorAt> Texture2D& PaintedTexture(int width, int height, ColorAt colorAt)
    {
        Texture2D& texture = MakeTexture(width, height);
        std::vector<ColorRGBA32> colors;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                colors.push_back(colorAt(x, y));
        texture.SetPixels32(0, colors.data(), int(colors.size()));
        texture.SetFilterMode(0);
        texture.Apply(false, false);
        return texture;
    }
    Texture2D& SolidTexture(ColorRGBA32 color)
    {
        return PaintedTexture(4, 4, [color](int, int) { return color; });
    }

    std::unique_ptr<BuiltinResourcesScope> resources;
    std::unique_ptr<GUIScene> scene;
    std::vector<Object*> made;

private:
    void DeleteFrameBuffer()
    {
        if (m_FrameBuffer == 0)
            return;
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        TOVIXGL_glDeleteRenderbuffersEXT(1, &m_Colour);
        TOVIXGL_glDeleteFramebuffersEXT(1, &m_FrameBuffer);
        m_FrameBuffer = m_Colour = 0;
    }

    GLuint m_FrameBuffer = 0, m_Colour = 0;
    int m_Width = 0, m_Height = 0;
};

const ColorRGBA32 kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255);

inline std::array<int, 4> RGBA(ColorRGBA32 c)
{
    return {c.r, c.g, c.b, c.a};
}
