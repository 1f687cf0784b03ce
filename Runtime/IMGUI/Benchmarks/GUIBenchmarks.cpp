// On the OpenGL device over EGL surfaceless, with the built-in resources the
// tooling writes: one repaint of a button through its style (state
// selection, cached text, a nine-sliced background through the GUI texture
// routine and the text through the clip-masked text material) against what
// it comes down to, one textured quad and one dynamic-buffer text draw
// issued straight to the device. Each iteration finishes the GL work.

#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataFolderWriter/BuiltinResourcesFile.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
// The frame buffer, the screen manager and the raw benchmark's pixel matrix share this size, so
// one GUI unit is one pixel in both benchmarks.
const int kWidth = 256, kHeight = 128;
const Rectf kButton(20, 20, 120, 32);

// One instance serves both benchmarks. The constructor stops at the first step that fails and
// leaves ready false, and the benchmarks then skip instead of drawing.
struct GUIBench
{
    bool ready = false;
    GUIStyle style;
    Texture2D* background = nullptr;
    ScreenManager screen;
    ObjectGUIState objectState; // the button's script

    GUIBench()
    {
        StartSceneForTests();
        if (!GetMasterGraphicsContext().IsValid())
            return;
        // The device has to be installed before the frame buffer is made, because MakeFrameBuffer
        // sets the viewport through GetGfxDevice().
        GfxDevice* device = CreateGLGfxDevice();
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        if (!MakeFrameBuffer() || !LoadBuiltinResources())
            return;
        // With no render texture active, GUIClipState::Apply takes the target size from this
        // manager. Without it, Apply would return before setting a projection.
        screen.SetupScreenManagerEditor(kWidth, kHeight);
        SetScreenManager(&screen);
        InitGUIState();

        background = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        background->Reset();
        background->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 0);
        // 256 texels fill the 16 by 16 texture exactly.
        std::vector<ColorRGBA32> texels(256, ColorRGBA32(200, 200, 200, 255));
        background->SetPixels32(0, texels.data(), int(texels.size()));
        background->Apply(false, false);
        style.SetStyleState(0, ColorRGBAf(0, 0, 0, 1), background);
        // Four texels on each side are kept for the border, which leaves an 8 by 8 centre of the
        // 16 by 16 texture to stretch over the button.
        style.m_Border = RectOffset{4, 4, 4, 4};
        style.m_Padding = RectOffset{6, 6, 3, 3};
        style.m_Alignment = 4;
        // The raw benchmark uses both materials and the font without checking them, so a null one
        // has to be caught here.
        ready = GetGUIBlendMaterial() != nullptr && GetGUITextMaterial() != nullptr && GUIStyle::GetBuiltinFont() != nullptr;
    }

    // A surfaceless context has no default frame buffer to draw into, so a colour buffer is
    // attached to a new one, which is left bound for the drawing that follows. False means that
    // the driver finds it incomplete.
    bool MakeFrameBuffer()
    {
        GLuint frameBuffer = 0, colour = 0;
        TOVIXGL_glGenFramebuffersEXT(1, &frameBuffer);
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
        TOVIXGL_glGenRenderbuffersEXT(1, &colour);
        TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, colour);
        TOVIXGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, kWidth, kHeight);
        TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, colour);
        GetGfxDevice().SetViewport(0, 0, kWidth, kHeight);
        return TOVIXGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    }

    // Writes the resource file into a new temporary folder and loads from there. The persistent
    // manager must exist before the remap, and the remap must be in place before the resources
    // initialise, or their path would not lead to this file.
    bool LoadBuiltinResources()
    {
        const std::string folder = GetUniqueTempPath("/tmp/tovix-gui-bench-");
        const std::string file = AppendPathName(folder, kBuiltinResourcesFileInContents);
        if (!CreateDirectory(folder) || !CreateDirectory(DeleteLastPathNameComponent(file)) || !WriteBuiltinResourcesFile(file))
            return false;
        InitPathNamePersistentManager();
        GetPersistentManager().SetPathRemap("library/tovix default resources", file);
        GetBuiltinResourceManager().InitializeAllResources();
        return true;
    }
};

// Built on the first call, which Ready makes before the timed loop starts, so the set-up cost
// stays out of the measurements.
GUIBench& Bench()
{
    static GUIBench bench;
    return bench;
}

// SkipWithError doesn't leave the benchmark function, so the caller has to return when this is
// false.
bool Ready(benchmark::State& state)
{
    if (!Bench().ready)
    {
        state.SkipWithError("no GL context or built-in resources");
        return false;
    }
    return true;
}

void BM_GUI_RepaintButton(benchmark::State& state)
{
    if (!Ready(state))
        return;
    GUIBench& bench = Bench();
    GUIState& gui = GetGUIState();
    GUIContent content("Start game");
    InputEvent repaint;
    repaint.type = InputEvent::kRepaint;
    for (auto _ : state)
    {
        // Set anew for each repaint, since the pass writes mouse values into the current event.
        gui.SetEvent(repaint);
        // The clip state begins first and ends last, the same nesting as in
        // DeveloperConsole::DoGUI.
        gui.m_GUIClipState.BeginOnGUI(*gui.m_CurrentEvent);
        gui.BeginOnGUI(bench.objectState);
        IMGUI::GUIButton(gui, kButton, content, bench.style);
        gui.EndOnGUI();
        gui.m_GUIClipState.EndOnGUI(*gui.m_CurrentEvent);
        // Waits for the GL work to complete, so the time includes the drawing and not just the
        // issuing of commands.
        glFinish();
    }
}

void BM_RawQuadAndTextDraw(benchmark::State& state)
{
    if (!Ready(state))
        return;
    GUIBench& bench = Bench();
    GfxDevice& device = GetGfxDevice();
    Font* font = GUIStyle::GetBuiltinFont();
    // Fetched before the loop, so the timing covers drawing the text and not looking it up or
    // laying it out.
    TextMeshGenerator2& text = TextMeshGenerator2::Get(UTF16String("Start game"), font, 4, kAuto, 0, 16, 1, true, true,
                                                       ColorRGBA32(0, 0, 0, 255));
    Tovix::Material* material = GetGUITextMaterial();
    Tessaline::FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    material->SetTexture(mainTex, font->GetTexturePtr());
    Matrix4x4f view;
    // Puts the text origin 20 pixels right of and 8 below the button's corner at (20, 20).
    view.SetTranslate(Vector3f(40, 28, 0));
    for (auto _ : state)
    {
        // Loaded again in each iteration because the text step changes the view matrix after the
        // quad is drawn.
        LoadPixelMatrix(Rectf(0, 0, kWidth, kHeight), device, true, true);
        DrawGUITexture(kButton, bench.background, ColorRGBA32(255, 255, 255, 255), GetGUIBlendMaterial());
        device.SetViewMatrix(view.GetPtr());
        // The returned channels tell RenderRaw which vertex data the pass takes. A null result
        // skips the text draw.
        if (const ChannelAssigns* channels = material->SetPass(0, 0, true))
            text.RenderRaw(*channels);
        glFinish();
    }
}
} // namespace

BENCHMARK(BM_GUI_RepaintButton);
BENCHMARK(BM_RawQuadAndTextDraw);
BENCHMARK_MAIN();
