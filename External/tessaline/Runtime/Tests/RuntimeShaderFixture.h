/*
 * Lets shader tests run without a real graphics device: source text is parsed into a runtime
 * shader, and the calls it makes are recorded for the test to read. Each test gets a new device,
 * and the global capabilities, keywords, fog and stencil settings it may change are put back
 * afterwards. Shaders are held by a pointer local to the test body, so they are destroyed before
 * TearDown stops the library and the device.
 */
#pragma once
// A recording device whose GPU programs are stand-ins (no GL): a text
// containing "unsupported" makes a program that reports itself unsupported.
// The shader library is started, and the console captured, for each test.

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/ParserShader.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ParseShader.h"
#include "External/tessaline/Runtime/ShaderAssetHooks.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Tests/Support/ConsoleLineCapture.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

class StandInGpuProgram : public GpuProgram
{
public:
    explicit StandInGpuProgram(bool supported, ShaderImplType type)
    {
        m_NotSupported = !supported;
        m_ImplType = type;
    }
    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}
};

class StandInProgramDevice : public RecordingGfxDevice
{
public:
    explicit StandInProgramDevice(GfxDeviceRenderer renderer) { m_Renderer = renderer; }
    // Nothing is compiled; the text alone decides. rfind with position 0 tests whether the source
    // begins with "!!GLSL", which stands for a vertex and fragment program in one; other text
    // counts as a vertex program.
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput&) override
    {
        const bool glsl = source.rfind("!!GLSL", 0) == 0;
        return new StandInGpuProgram(source.find("unsupported") == std::string::npos, glsl ? kShaderImplBoth : kShaderImplVertex);
    }
    void SetUsesOpenGLTextureCoords(bool uses) { m_UsesOpenGLTextureCoords = uses; }
    int destroyedSubPrograms = 0;
    // Counts the call and then leaves the real clean-up to the base class.
    void DestroySubProgram(Tessaline::SubProgram* subprogram) override
    {
        ++destroyedSubPrograms;
        RecordingGfxDevice::DestroySubProgram(subprogram);
    }
};

class RuntimeShaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before anything below changes them.
        m_SavedCaps = gGraphicsCaps;
        m_SavedKeywords = g_ShaderKeywords;
        gGraphicsCaps.hasGLSL = true;
        UseDevice(kGfxRendererOpenGL);
        Tessaline::InitTessaline();
    }
    // The library is shut down while the device still exists.
    void TearDown() override
    {
        Tessaline::SetShaderAssetHooks(Tessaline::ShaderAssetHooks());
        Tessaline::CleanupTessaline();
        DestroyGfxDevice();
        gGraphicsCaps = m_SavedCaps;
        g_ShaderKeywords = m_SavedKeywords;
        Tessaline::g_GlobalFogMode = Tessaline::kFogDisabled;
        Tessaline::g_GlobalAllowShaderStencil = true;
    }

    // Replaces the current device, so pointers to the old one and its recorded calls are gone
    // afterwards.
    void UseDevice(GfxDeviceRenderer renderer)
    {
        if (IsGfxDevice())
            DestroyGfxDevice();
        m_Device = new StandInProgramDevice(renderer);
        SetGfxDevice(m_Device);
    }

    // MainThreadCleanup has to run before the shader is deleted. unique_ptr skips the deleter for
    // null, so a failed Parse is fine.
    struct Deleter
    {
        void operator()(Tessaline::IntShader* s) const
        {
            s->MainThreadCleanup();
            delete s;
        }
    };
    typedef std::unique_ptr<Tessaline::IntShader, Deleter> ShaderPtr;

    // Returns null when no sub-shader can run. The errors describe the latest call alone, and the
    // syntax tree is deleted because the tests need just the runtime shader.
    ShaderPtr Parse(const char* text)
    {
        errors.clear();
        Tessaline::ParserShader* tree = nullptr;
        Tessaline::IntShader* shader =
            Tessaline::ParseShader(text, std::strlen(text), nullptr, true, &tree, errors, m_Device->GetRenderer(), nullptr);
        DeleteTree(tree);
        return ShaderPtr(shader);
    }
    static void DeleteTree(Tessaline::ParserShader* tree) { delete tree; }

    // Text and line must both match exactly.
    bool HasMessage(const std::string& text, int line) const
    {
        for (const ShaderErrors::ShaderError& e : errors)
            if (e.message == text && e.line == line)
                return true;
        return false;
    }

    static Tessaline::FastPropertyName Name(const char* text)
    {
        Tessaline::FastPropertyName name;
        name.Init(text);
        return name;
    }

    StandInProgramDevice* m_Device = nullptr;
    ShaderErrors errors;
    ConsoleLineCapture console;

private:
    GraphicsCaps m_SavedCaps;
    ShaderKeywordSet m_SavedKeywords;
};
