#pragma once
// The camera texture of this platform: captures through the Linux capture
// back end and copies each frame into the texture's buffer on the capture
// thread, under a lock the upload takes too. Main thread, except the frame
// hand-off.

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Video/BaseWebCamTexture.h"

#include <atomic>
#include <memory>

namespace VideoCapture
{
class Session;
}

class WebCamTexture : public BaseWebCamTexture
{
    REGISTER_DERIVED_CLASS(WebCamTexture, BaseWebCamTexture)
public:
    int GetStorageMemorySize() const override { return 0; }
    int GetBufferTextureFormat() const override;
    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool IsRunning() const override { return m_IsCreated; }

    // The cameras, with unique names ("N", "N 1", "N 1 2"); the flag is unused.
    static void GetDeviceNames(std::vector<MonoWebCamDevice>& devices, bool);
    static std::vector<std::string> GetUniqueDeviceNames(std::vector<bool>* frontFacing = nullptr);
    static int GetDeviceIdFromDeviceList(const std::string& name);
    // The capture set-up of Play without starting it.
    bool Create();

    // The preset chosen for a requested width among the sizes a session takes.
    static int ChoosePreset(int requestedWidth, bool (*accepts)(int index, void* context), void* context);
    // The index of the frame-rate range whose nearest rate is closest to the request; -1 for none.
    static int ChooseFrameRateRange(double requested, const std::vector<std::pair<double, double>>& ranges);

private:
    void OnFrame(const std::uint8_t* bgra, int width, int height, int rowBytes);

    bool m_IsCreated = false;
    std::unique_ptr<VideoCapture::Session> m_Session;
    // The frame hand-off: the capture thread copies under it, the upload reads under it.
    mutable Mutex m_FrameLock;
    int m_FrameWidth = 0, m_FrameHeight = 0;
    std::atomic<bool> m_IsUpdated{false};
};
