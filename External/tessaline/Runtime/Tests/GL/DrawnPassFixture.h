/*
 * Gives each drawing test its own GL device, the library set up on top of it and a cleared frame,
 * and takes these down in reverse order. A test parses shader text into a shader the fixture owns,
 * applies a pass through Draw, which also emits the quad, and compares pixels read back with
 * ExpectNear. Shaders must go before the library and the device, so TearDown empties their list
 * first.
 */
#pragma once
// Runtime shaders applied by the GL device on the master context: identity
// transforms (a vertex's z is its clip depth), colour, depth and stencil
// cleared, and full-frame quads through immediate mode.

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ParseShader.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

class DrawnPassTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL_MASTER_CONTEXT();
        device = CreateGLGfxDevice();
        ASSERT_NE(nullptr, device);
        SetGfxDevice(device);
        Tessaline::InitTessaline();
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);
        device->SetViewport(0, 0, gMasterFramebufferSize, gMasterFramebufferSize);
        Clear();
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, before a device existed.
        if (device == nullptr)
            return;
        m_Shaders.clear();
        Tessaline::CleanupTessaline();
        // These globals outlive the fixture, so a test that changed them would otherwise affect
        // the next one.
        Tessaline::g_GlobalFogMode = Tessaline::kFogDisabled;
        Tessaline::g_GlobalAllowShaderStencil = true;
        SetGfxDevice(nullptr);
        TOVIX_DELETE(device, kMemGfxDevice);
        device = nullptr;
    }

    void Clear()
    {
        // Alpha is 0 as well, so an untouched pixel reads 0, 0, 0, 0 and differs from drawn opaque
        // black.
        const float black[4] = {0, 0, 0, 0};
        device->Clear(kGfxClearAll, black, 1, 0);
    }

    // The first pass of the parsed shader's active sub-shader; the fixture owns the shader.
    Tessaline::IntShader* Parse(const char* text)
    {
        // Keeps a failed assertion from printing a message left by an earlier parse.
        errors.clear();
        Tessaline::ParserShader* tree = nullptr;
        Tessaline::IntShader* shader =
            Tessaline::ParseShader(text, std::strlen(text), nullptr, true, &tree, errors, kGfxRendererOpenGL, nullptr);
        delete tree;
        // The caller gets a plain pointer that stays valid until TearDown; null means the parse
        // failed and is not stored.
        if (shader != nullptr)
            m_Shaders.emplace_back(shader);
        return shader;
    }
    static Tessaline::Pass& FirstPass(Tessaline::IntShader& shader) { return *shader.GetActiveSubShader().GetPass(0); }

    static Tessaline::FastPropertyName Name(const char* text)
    {
        Tessaline::FastPropertyName name;
        name.Init(text);
        return name;
    }

    // A full-frame quad at clip depth z, wound clockwise (the device's front
    // faces), with texture coordinates 0..1; colour null sends no vertex colour.
    void DrawQuad(float z, const float* color = nullptr)
    {
        device->ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners)
        {
            // Colour and texture coordinates are current values that the next vertex picks up, so
            // both must precede ImmediateVertex.
            if (color)
                device->ImmediateColor(color[0], color[1], color[2], color[3]);
            // Maps a corner from -1..1 to 0..1: -1 gives 0 and 1 gives 1.
            device->ImmediateTexCoordAll(c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f, 0);
            device->ImmediateVertex(c[0], c[1], z);
        }
        device->ImmediateEnd();
    }

    // Applies the pass with the sheet (state key from its undeclared values) and draws.
    void Draw(Tessaline::Pass& pass, const Tessaline::PropertySheet* props, float z = 0, const float* color = nullptr, uint32_t key = 0)
    {
        // The quad carries no state of its own, so the pass must be applied first.
        pass.ApplyPass(key, props, nullptr);
        DrawQuad(z, color);
    }

    static std::array<int, 4> Pixel(int x, int y) { return ReadPixel(x, y); }
    static std::array<int, 4> Center() { return ReadPixel(gMasterFramebufferSize / 2, gMasterFramebufferSize / 2); }

    static void ExpectNear(std::array<int, 4> expected, std::array<int, 4> actual, const std::string& what)
    {
        // Two steps of tolerance absorb rounding: a channel of 0.5 is 127.5 and may read back as
        // 127 or 128.
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(std::abs(expected[i] - actual[i]), 2) << what << ", channel " << i << ": " << actual[i] << " not " << expected[i];
    }

    // Null until SetUp has created it, which TearDown relies on.
    GfxDeviceGL* device = nullptr;
    ShaderErrors errors;
    ConsoleLineCapture console;

private:
    struct ShaderDeleter
    {
        void operator()(Tessaline::IntShader* s) const
        {
            s->MainThreadCleanup();
            delete s;
        }
    };
    // Emptied in TearDown; left to the destructor, the shaders would outlive the device.
    std::vector<std::unique_ptr<Tessaline::IntShader, ShaderDeleter>> m_Shaders;
};
