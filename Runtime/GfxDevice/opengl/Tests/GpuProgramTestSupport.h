/*
 * Gives each test a fresh GL device with a known view and state, and turns source text and named
 * floats into a bound program and a pixel to compare. SetUp() creates and registers the device,
 * Create() hands out programs that the fixture owns, and TearDown() frees the programs and then
 * the device. Pack() and Bind() have to be given the same parameter set, since the buffer has no
 * names in it and is read by position.
 */
#pragma once
// A GL device on the EGL master context with an orthographic view in which
// eye depth d lands at clip z = d (so patched fog and glFog see the same
// distance), and helpers to bind programs with hand-packed values.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Transforms by the fixed-function matrices and passes the vertex colour.
static const char kTransformVertexProgramARB[] = "!!ARBvp1.0\n"
                                                 "DP4 result.position.x, state.matrix.mvp.row[0], vertex.position;\n"
                                                 "DP4 result.position.y, state.matrix.mvp.row[1], vertex.position;\n"
                                                 "DP4 result.position.z, state.matrix.mvp.row[2], vertex.position;\n"
                                                 "DP4 result.position.w, state.matrix.mvp.row[3], vertex.position;\n"
                                                 "MOV result.color, vertex.color;\n"
                                                 "END\n";

// Tests derive their cases from this with TEST_F and use the device directly when they need fog or
// other state. Programs from Create() must not be deleted by the test.
class GLProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The skip returns from the function it stands in, so it has to be in SetUp() itself; the
        // test body is then not run and device stays null.
        REQUIRE_GL_MASTER_CONTEXT();
        device = CreateGLGfxDevice();
        ASSERT_NE(nullptr, device);
        SetGfxDevice(device);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Column-major: clip z = -eye z, w = 1.
        const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);
        GfxDepthState noDepth;
        // Tests draw several quads at the same depth, and without a depth test each one replaces
        // the last.
        noDepth.depthFunc = kFuncDisabled;
        device->SetDepthState(device->CreateDepthState(noDepth));
        GfxRasterState noCull;
        // With culling off, the winding of the quad's corners does not matter.
        noCull.cullMode = kCullOff;
        device->SetRasterState(device->CreateRasterState(noCull));
        device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0);
        device->DisableFog();
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearColor | kGfxClearDepth, black, 1, 0);
        // Cleared last, so a test that searches the console sees only what it caused itself and
        // not messages from creating the device.
        console.Clear();
    }

    void TearDown() override
    {
        // Programs go first, while the device is still registered and alive.
        for (GpuProgram* program : programs)
            delete program;
        programs.clear();
        // TearDown() also runs after a skipped or failed SetUp(), when there may be no device.
        if (device)
        {
            SetGfxDevice(nullptr);
            TOVIX_DELETE(device, kMemGfxDevice);
            device = nullptr;
        }
    }

    // Owned by the fixture.
    GpuProgram* Create(const std::string& source, CreateGpuProgramOutput& output)
    {
        GpuProgram* program = CreateGpuProgram(source, output);
        // A null result is passed on to the test but not stored.
        if (program)
            programs.push_back(program);
        return program;
    }

    // A value buffer for params (made ready first) from values by name.
    static std::vector<uint8_t> Pack(GpuProgramParameters& params, const std::map<std::string, std::vector<float>>& values)
    {
        std::vector<uint8_t> buffer;
        for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
        {
            // A single vector of any width takes four floats, and a matrix or array takes sixteen.
            // Floats that the caller did not name stay 0.
            std::vector<float> v(p.m_RowCount == 1 && p.m_ArraySize == 1 ? 4 : 16, 0.0f);
            auto found = values.find(p.m_Name.GetName());
            // Extra floats are cut off at the size of the slot, so a long list cannot run past it.
            if (found != values.end())
                std::copy(found->second.begin(), found->second.begin() + std::min(found->second.size(), v.size()), v.begin());
            if (v.size() == 16)
            {
                // Sixteen-float entries carry their count in front as a 32-bit integer: a vec4
                // takes 16 bytes and a mat4 takes 4 + 64 = 68.
                const int32_t count = 16;
                const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&count);
                buffer.insert(buffer.end(), bytes, bytes + 4);
            }
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(v.data());
            buffer.insert(buffer.end(), bytes, bytes + v.size() * 4);
        }
        // Each texture parameter gets 80 zero bytes after all the values, so three samplers add
        // 240.
        buffer.resize(buffer.size() + params.GetTextureParams().size() * 80);
        return buffer;
    }

    // Binds vertex (and fragment) with their values; null binds nothing.
    void Bind(GpuProgram* vertex, GpuProgramParameters* vertexParams, const std::vector<uint8_t>* vertexValues,
              GpuProgram* fragment = nullptr, GpuProgramParameters* fragmentParams = nullptr,
              const std::vector<uint8_t>* fragmentValues = nullptr)
    {
        // The arrays start out null, so shader types other than vertex and fragment are bound to
        // nothing.
        GpuProgram* p[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        p[kShaderVertex] = vertex;
        params[kShaderVertex] = vertexParams;
        buffers[kShaderVertex] = vertexValues ? vertexValues->data() : nullptr;
        p[kShaderFragment] = fragment;
        params[kShaderFragment] = fragmentParams;
        buffers[kShaderFragment] = fragmentValues ? fragmentValues->data() : nullptr;
        device->SetShadersThreadable(nullptr, p, params, buffers);
    }

    // A full-frame quad at eye depth -depth through immediate mode.
    void DrawQuad(float depth, const float* color = nullptr)
    {
        device->ImmediateBegin(kPrimitiveQuads);
        // Without a colour the current one is left as it is, which suits programs that do not read
        // it.
        if (color)
            device->ImmediateColor(color[0], color[1], color[2], color[3]);
        // View and world are identity and the projection keeps x and y, so corners at -1 and 1
        // cover the whole frame.
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
            device->ImmediateVertex(c[0], c[1], -depth);
        device->ImmediateEnd();
    }

    // Reads the middle pixel, which the full-frame quad covers well away from its edges.
    static std::array<int, 4> Center()
    {
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(gMasterFramebufferSize / 2, gMasterFramebufferSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    static void ExpectNear(std::array<int, 4> expected, std::array<int, 4> actual, int tolerance, const char* what)
    {
        // The checks are not fatal, so one run reports every channel that is off.
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(std::abs(expected[i] - actual[i]), tolerance) << what << ", channel " << i << ": " << actual[i] << " not " << expected[i];
    }

    // Binds a vertex-slot program, draws the quad at depth 0.5 and compares the centre.
    void DrawAndExpect(GpuProgram* program, GpuProgramParameters* params, const std::vector<uint8_t>& values,
                       std::array<int, 4> expected, const char* what)
    {
        // Bind comes first because the quad is drawn with whatever the device has bound at that
        // moment.
        Bind(program, params, &values);
        DrawQuad(0.5f);
        ExpectNear(expected, Center(), 1, what);
    }

    static std::array<int, 4> Bytes(float r, float g, float b, float a)
    {
        // Rounds to the nearest byte, so 0.25 gives 63.75 + 0.5, cut to 64. Nothing is clamped, so
        // inputs must lie within 0 to 1.
        auto toByte = [](float v) { return int(v * 255.0f + 0.5f); };
        return {toByte(r), toByte(g), toByte(b), toByte(a)};
    }

    // Null until SetUp() has a context and a device; TearDown() relies on that to know whether
    // there is anything to free.
    GfxDeviceGL* device = nullptr;
    // Owning raw pointers, deleted in TearDown().
    std::vector<GpuProgram*> programs;
    ConsoleLineCapture console;
};
