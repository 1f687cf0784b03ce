#pragma once
// Scripts' drawing, shader and material calls over the shader library with
// the error shader made from text: on the recording device, or on the GL
// device (EGL) with a small frame buffer to read back. Shaders, materials,
// meshes and textures that a test's scripts make are destroyed after it,
// while the device they live on still exists.

#include "Runtime/Export/ScriptingCurrentPass.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"

#include <array>
#include <set>
#include <string>
#include <vector>

// From the binding tests' runtime (BindingTestSupport.h, whose scene helpers
// clash with the shader fixture's).
MonoObject* CallProbe(const char* name, std::vector<void*> arguments);
std::string CallProbeText(const char* name, std::vector<void*> arguments);
bool CallProbeBool(const char* name, std::vector<void*> arguments);
void* UnboxProbeResult(MonoObject* boxed);
MonoObject* WrapperOf(Object* object);
MonoString* ManagedString(const char* text);

template<class T>
T CallProbeResult(const char* name, std::vector<void*> arguments)
{
    return *static_cast<T*>(UnboxProbeResult(CallProbe(name, std::move(arguments))));
}

// The engine object behind a wrapper, through its instance ID.
Object* NativeOf(MonoObject* wrapper);
// The native record in the first field of a pointer-field object.
void* PointerFieldOf(MonoObject* object);

class DrawingBindingTest : public ShaderAssetTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A shader whose one pass draws in the colour, e.g. "(1,0,0,1)".
    Shader* ColorShader(const char* name, const char* color);
    Tovix::Material* ColorMaterial(const char* color) { return MakeMaterial(ColorShader("Test/Color", color)); }

private:
    std::set<int> m_Before;
};

class DrawingBindingGLTest : public DrawingBindingTest
{
protected:
    static constexpr int kSize = 16;

    void SetUpDevice() override;
    void SetUp() override;
    void TearDown() override;

    // RGBA of the pixel counted from the bottom left.
    std::array<int, 4> Pixel(int x, int y);
    // Transparent black, the viewport over the whole frame buffer.
    void ClearFrame();

private:
    GfxDeviceGL* m_GL = nullptr;
    GLuint m_FrameBuffer = 0, m_Colour = 0;
};

const char* const kDrawingTestShaderText = "Shader \"Test/Red\" { SubShader { Pass { Cull Off ZTest Always Color (1,0,0,1) } } }";
