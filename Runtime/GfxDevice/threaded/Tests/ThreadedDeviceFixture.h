#pragma once
// The client device over a recording device, in the three threading modes:
// 0 the recorder alone, 1 a render thread runs it, 2 the client calls it on
// this thread. The recorder notes values, so two modes compare line by line.

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "External/tessaline/Runtime/Tests/RuntimeShaderFixture.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

class ThreadedTestDevice : public StandInProgramDevice
{
public:
    ThreadedTestDevice() : StandInProgramDevice(kGfxRendererOpenGL) { SetRecordValues(true); }

    // GLSL programs read the colour _Tint, so their value blocks carry it.
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override
    {
        GpuProgram* program = StandInProgramDevice::CreateGpuProgram(source, output);
        if (source.rfind("!!GLSL", 0) == 0)
            output.CreateParams().AddVectorParam(0, kShaderParamFloat, 4, "_Tint", -1, nullptr);
        return program;
    }

    // Uploads note where their bytes were and what they held.
    void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height, int format, int mipCount,
                         uint32_t uploadFlags, int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace) override
    {
        lastUploadData = srcData;
        lastUploadSum = 0;
        for (int i = 0; i < srcSize; ++i)
            lastUploadSum += uint64_t(srcData[i]) * uint64_t(i + 1);
        StandInProgramDevice::UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, skipMipLevels,
                                              usageMode, colorSpace);
    }
    // With refuseCombiners set, no stage list combines.
    TextureCombinersHandle CreateTextureCombiners(int count, const Tessaline::TextureBinding* texEnvs, const Tessaline::PropertySheet* props,
                                                  bool hasVertexColorOrLighting, bool usesAddSpecular) override
    {
        if (refuseCombiners)
            return TextureCombinersHandle();
        return StandInProgramDevice::CreateTextureCombiners(count, texEnvs, props, hasVertexColorOrLighting, usesAddSpecular);
    }
    bool refuseCombiners = false;
    void AcquireThreadOwnership() override { ++acquires; }
    void ReleaseThreadOwnership() override { ++releases; }
    // Marker kGate holds the render thread until Open.
    enum
    {
        kGate = 4242
    };
    void InsertCustomMarker(int eventId) override
    {
        if (eventId != kGate)
            return Record("InsertCustomMarker %d", eventId);
        std::unique_lock<std::mutex> lock(m_GateMutex);
        m_GateCondition.wait(lock, [this] { return m_GateOpen; });
    }
    void OpenGate()
    {
        std::lock_guard<std::mutex> lock(m_GateMutex);
        m_GateOpen = true;
        m_GateCondition.notify_all();
    }

    const uint8_t* lastUploadData = nullptr;
    uint64_t lastUploadSum = 0;
    std::atomic<int> acquires{0};
    std::atomic<int> releases{0};

private:
    std::mutex m_GateMutex;
    std::condition_variable m_GateCondition;
    bool m_GateOpen = false;
};

class ThreadedDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasGLSL = true;
        gGraphicsCaps.maxTexUnits = 8;
        Tessaline::InitTessaline();
        SetRealGfxDeviceFactory(&MakeRealDevice);
    }
    void TearDown() override
    {
        DestroyDevice();
        SetRealGfxDeviceFactory(nullptr);
        Tessaline::CleanupTessaline();
        gGraphicsCaps = m_SavedCaps;
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }

    // Mode 0, 1 or 2; ring bytes for mode 1 (0: the default).
    GfxDevice& UseMode(int mode, size_t ringBytes = 0)
    {
        DestroyDevice();
        const unsigned flags = mode == 0 ? 4u : mode == 1 ? 1u : 0u;
        m_Device = CreateClientGfxDevice(kGfxRendererOpenGL, flags, ringBytes);
        SetGfxDevice(m_Device);
        return *m_Device;
    }
    GfxDeviceClient& Client() { return *static_cast<GfxDeviceClient*>(m_Device); }
    // The device the calls reach, whatever the mode.
    static ThreadedTestDevice& Real() { return *s_LastReal; }
    // Everything written so far has run.
    void Finish() { m_Device->FinishRendering(); }

    void DestroyDevice()
    {
        if (m_Device != nullptr)
            DestroyGfxDevice();
        m_Device = nullptr;
    }

    struct ShaderDeleter
    {
        void operator()(Tessaline::IntShader* s) const
        {
            s->MainThreadCleanup();
            delete s;
        }
    };
    typedef std::unique_ptr<Tessaline::IntShader, ShaderDeleter> ShaderPtr;
    // Parsed with the current device, which makes its programs.
    ShaderPtr Parse(const char* text)
    {
        ShaderErrors errors;
        Tessaline::ParserShader* tree = nullptr;
        Tessaline::IntShader* shader = Tessaline::ParseShader(text, std::strlen(text), nullptr, true, &tree, errors, m_Device->GetRenderer(), nullptr);
        delete tree;
        return ShaderPtr(shader);
    }
    static Tessaline::Pass& FirstPass(Tessaline::IntShader& shader) { return *shader.GetSubShader(0).GetPass(0); }
    static Tessaline::FastPropertyName Name(const char* text)
    {
        Tessaline::FastPropertyName name;
        name.Init(text);
        return name;
    }

    GfxDevice* m_Device = nullptr;
    ConsoleLineCapture console;

private:
    static GfxDevice* MakeRealDevice(int renderer, bool)
    {
        if (renderer != kGfxRendererOpenGL)
            return nullptr;
        s_LastReal = new ThreadedTestDevice();
        return s_LastReal;
    }
    static inline ThreadedTestDevice* s_LastReal = nullptr;
    GraphicsCaps m_SavedCaps;
};
