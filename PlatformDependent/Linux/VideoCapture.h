#pragma once
// Camera capture over V4L2 (through libv4l2): the /dev/video* nodes that
// capture video, sessions that choose a size and frame rate and deliver
// 32-bit BGRA frames (bytes B, G, R, A) on a capture thread named
// "cameraQueue". Fake devices registered here share the same path, so
// machines without a camera (or without the kernel's video layer) test it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VideoCapture
{
struct FrameRateRange
{
    double minRate;
    double maxRate;
};

// Frames arrive on the capture thread: top row first, rowBytes apart.
typedef std::function<void(const std::uint8_t* bgra, int width, int height, int rowBytes)> FrameSink;

class Session
{
public:
    virtual ~Session() = default;
    // The device would deliver exactly this size (VIDIOC_TRY_FMT).
    virtual bool CanUseSize(int width, int height) = 0;
    virtual bool SetSize(int width, int height) = 0;
    virtual std::vector<FrameRateRange> GetFrameRateRanges() = 0;
    // Asks for a range's highest rate (its shortest frame duration).
    virtual void UseFrameRateRange(const FrameRateRange& range) = 0;
    // Starts (or resumes) delivery on the capture thread.
    virtual bool Start(FrameSink sink) = 0;
    // Stops delivery; Start resumes it. Returns once no frame is in flight.
    virtual void Pause() = 0;
};

struct DeviceInfo
{
    std::string name;
    bool frontFacing = false;
};

// False when neither the kernel's video layer nor any fake device exists.
bool IsAvailable();
// Capture devices in a stable order: fakes first, then /dev/video0, 1, ...
std::vector<DeviceInfo> ListDevices();
// The session of the device at that index of ListDevices; null when it
// cannot be opened.
std::unique_ptr<Session> OpenDevice(int index);

// A fake camera: what it accepts and what it shows.
struct FakeDevice
{
    std::string name;
    bool frontFacing = false;
    // Sizes TRY_FMT accepts; empty accepts every size.
    std::vector<std::pair<int, int>> sizes;
    std::vector<FrameRateRange> rates = {{1, 30}};
    // Writes frame number n (top row first) into bgra.
    std::function<void(int n, int width, int height, std::uint8_t* bgra, int rowBytes)> paint;
    // Milliseconds between frames on the capture thread.
    int intervalMs = 5;
};

// What a fake was asked for, for tests.
struct FakeDeviceState
{
    int width = 0, height = 0;
    FrameRateRange rate = {0, 0};
    int framesDelivered = 0;
    bool running = false;
    std::string threadName;
};

void RegisterFakeDevice(const FakeDevice& device);
void UnregisterFakeDevices();
FakeDeviceState GetFakeDeviceState(const std::string& name);
} // namespace VideoCapture
