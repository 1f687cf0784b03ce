/*
 * Walks the loaded shaders down to their passes and draws one prepared triangle for each keyword
 * variant not yet covered. The vertex chunk is filled once, before the walk, and the draws reuse
 * it. Two sets of visited passes and programs, shared by the whole walk, stop shared ones from
 * being drawn again. The device must be inside a frame, so one is begun and ended here when the
 * caller has none open, and the global keywords and the matrices are put back afterwards.
 */
#include "Runtime/Camera/ShaderWarmup.h"

#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/ShaderProgram.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "PlatformDependent/Linux/TimeSinceStartup.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <set>
#include <vector>

namespace
{
ProfilerInformation gWarmupProfile("Shader.WarmupAllShaders", kProfilerRender);

const uint32_t kAllChannelsMask = 63;
const uint32_t kVertexCount = 3;
// Three vertices of all six channels: position, normal, colour, two UV sets
// and tangent.
const size_t kChunkBytes = 180;

// Lives for one warmup call, so a later call draws everything again.
struct WarmupState
{
    GfxDevice& device;
    std::set<const Tessaline::Pass*> seenPasses;
    std::set<const Tessaline::Program*> seenPrograms;
};

void DrawOnce(WarmupState& state, Tessaline::Pass& pass, Shader& shader)
{
    const ChannelAssigns* channels = pass.ApplyPass(0, nullptr, &shader);
    // Only the compile matters: a pass that names no channels draws with its own.
    state.device.GetDynamicVBO().DrawChunk(channels != nullptr ? *channels : pass.GetChannels());
    GPUProfiler::GPUTimeSample();
}

// The combinations one pass adds: 0 for passes and programs drawn before.
int WarmupPass(WarmupState& state, Tessaline::Pass& pass, Shader& shader)
{
    if (pass.GetType() != Tessaline::Pass::kPassNormal)
        return 0;
    if (!state.seenPasses.insert(&pass).second)
        return 0;
    Tessaline::Program* vertex = pass.GetState().GetProgram(kShaderVertex);
    Tessaline::Program* fragment = pass.GetState().GetProgram(kShaderFragment);
    Tessaline::Program* program = fragment;
    // The stage with more variants drives the loop, and a tie goes to the fragment program. With
    // 12 vertex and 8 fragment variants the pass is drawn 12 times, with the vertex program's
    // keyword sets.
    if (vertex != nullptr && (fragment == nullptr || vertex->GetSubProgramCount() > fragment->GetSubProgramCount()))
        program = vertex;
    if (program == nullptr)
    {
        // A pass without programs has no variants to step through; one draw with the current
        // keywords covers it.
        DrawOnce(state, pass, shader);
        return 1;
    }
    // A different pass may share a program that was already drawn; it adds nothing to the count.
    if (!state.seenPrograms.insert(program).second)
        return 0;
    const int variants = program->GetSubProgramCount();
    for (int i = 0; i < variants; ++i)
    {
        // Overwrites the global keyword set, which WarmupAllShaders restores after each shader.
        g_ShaderKeywords = program->GetKeywords(i);
        DrawOnce(state, pass, shader);
    }
    return variants;
}

// Leaves the vertex chunk filled for the draws; false when none is given.
bool PrepareChunk(GfxDevice& device)
{
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    if (!vbo.GetChunk(kAllChannelsMask, kVertexCount, 0, DynamicVBO::kDrawTriangleStrip, &vertices, nullptr))
        return false;
    // The zeroes put all three vertices on one point, so no pixels are covered. A vertex takes 12
    // + 12 + 4 + 8 + 8 + 16 = 60 bytes, three of them 180; a change to the channel mask or the
    // vertex count must change kChunkBytes too.
    if (vertices != nullptr)
        std::memset(vertices, 0, kChunkBytes);
    vbo.ReleaseChunk(kVertexCount, 0);
    return true;
}
} // namespace

void WarmupAllShaders()
{
    GfxDevice* devicePtr = GetUncheckedGfxDevice();
    if (devicePtr == nullptr)
        return;
    GfxDevice& device = *devicePtr;
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            // The frame begun above is closed even when the device turned out unusable, to keep
            // the calls paired.
            device.EndFrame();
            return;
        }
    }

    {
        // This inner scope closes the profiler sample and restores the matrices before the frame
        // ends.
        ProfilerScope sample(gWarmupProfile);
        const double start = GetTimeSinceStartup();
        if (PrepareChunk(device))
        {
            DeviceMVPMatricesState savedMatrices(device);
            LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);

            WarmupState state{device, {}, {}};
            std::vector<Shader*> shaders;
            Object::FindObjectsOfType(shaders);
            int shaderCount = 0;
            int combinations = 0;
            for (Shader* shader : shaders)
            {
                Tessaline::IntShader* parsed = shader != nullptr ? shader->GetTessalineShader() : nullptr;
                if (parsed == nullptr)
                    continue;
                const ShaderKeywordSet savedKeywords = g_ShaderKeywords;
                for (int s = 0; s < parsed->GetSubShaderCount(); ++s)
                {
                    const Tessaline::SubShader& sub = parsed->GetSubShader(s);
                    for (int p = 0; p < sub.GetTotalPassCount(); ++p)
                        combinations += WarmupPass(state, *sub.GetPass(p), *shader);
                }
                g_ShaderKeywords = savedKeywords;
                ++shaderCount;
            }
            printf_console("Shader warmup: %i shaders %i combinations %.3fs\n", shaderCount, combinations,
                           GetTimeSinceStartup() - start);
        }
    }
    if (beganFrame)
        device.EndFrame();
}
