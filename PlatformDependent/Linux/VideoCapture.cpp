#include "PlatformDependent/Linux/VideoCapture.h"

#include <libv4l2.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace VideoCapture
{
namespace
{
// The serial delivery thread of one session.
class CaptureThread
{
public:
    ~CaptureThread() { Stop(); }
    // body runs until it returns false or Stop is called.
    void Start(std::function<bool(const std::atomic<bool>& stop)> body)
    {
        Stop();
        m_Stop = false;
        m_Thread = std::thread([this, body]() {
            pthread_setname_np(pthread_self(), "cameraQueue");
            body(m_Stop);
        });
    }
    void Stop()
    {
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
    }
    bool Running() const { return m_Thread.joinable(); }

private:
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
};

// ---- Fake devices

struct FakeRecord
{
    FakeDevice device;
    FakeDeviceState state;
};

std::mutex gFakeLock;
std::vector<std::shared_ptr<FakeRecord>> gFakes;

class FakeSession : public Session
{
public:
    explicit FakeSession(std::shared_ptr<FakeRecord> record) : m_Record(std::move(record)) {}
    ~FakeSession() override
    {
        Pause();
        std::lock_guard<std::mutex> guard(gFakeLock);
        m_Record->state.running = false;
    }
    bool CanUseSize(int width, int height) override
    {
        const auto& sizes = m_Record->device.sizes;
        return sizes.empty() || std::find(sizes.begin(), sizes.end(), std::make_pair(width, height)) != sizes.end();
    }
    bool SetSize(int width, int height) override
    {
        if (width <= 0 || height <= 0)
            return false;
        std::lock_guard<std::mutex> guard(gFakeLock);
        m_Width = width;
        m_Height = height;
        m_Record->state.width = width;
        m_Record->state.height = height;
        return true;
    }
    std::vector<FrameRateRange> GetFrameRateRanges() override { return m_Record->device.rates; }
    void UseFrameRateRange(const FrameRateRange& range) override
    {
        std::lock_guard<std::mutex> guard(gFakeLock);
        m_Record->state.rate = range;
    }
    bool Start(FrameSink sink) override
    {
        Pause();
        const int width = m_Width > 0 ? m_Width : 640, height = m_Height > 0 ? m_Height : 480;
        std::shared_ptr<FakeRecord> record = m_Record;
        {
            std::lock_guard<std::mutex> guard(gFakeLock);
            record->state.running = true;
        }
        m_Thread.Start([record, sink, width, height](const std::atomic<bool>& stop) {
            std::vector<std::uint8_t> frame(size_t(width) * size_t(height) * 4);
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            int n = 0;
            while (!stop)
            {
                if (record->device.paint)
                    record->device.paint(n, width, height, frame.data(), width * 4);
                sink(frame.data(), width, height, width * 4);
                {
                    std::lock_guard<std::mutex> guard(gFakeLock);
                    record->state.framesDelivered = ++n;
                    record->state.threadName = name;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, record->device.intervalMs)));
            }
            return true;
        });
        return true;
    }
    void Pause() override { m_Thread.Stop(); }

private:
    std::shared_ptr<FakeRecord> m_Record;
    CaptureThread m_Thread;
    int m_Width = 0, m_Height = 0;
};

// ---- V4L2 devices

int Ioctl(int fd, unsigned long request, void* argument)
{
    int result;
    do
        result = v4l2_ioctl(fd, request, argument);
    while (result == -1 && errno == EINTR);
    return result;
}

bool CapturesVideo(const v4l2_capability& caps)
{
    const std::uint32_t flags = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities;
    return (flags & V4L2_CAP_VIDEO_CAPTURE) != 0 && (flags & V4L2_CAP_STREAMING) != 0;
}

// /dev/videoN nodes in number order.
std::vector<std::string> VideoNodes()
{
    std::vector<std::pair<int, std::string>> nodes;
    if (DIR* dir = opendir("/dev"))
    {
        while (dirent* entry = readdir(dir))
        {
            const char* name = entry->d_name;
            if (std::strncmp(name, "video", 5) != 0 || name[5] == '\0')
                continue;
            char* end = nullptr;
            const long number = std::strtol(name + 5, &end, 10);
            if (end == nullptr || *end != '\0' || number < 0)
                continue;
            nodes.emplace_back(int(number), std::string("/dev/") + name);
        }
        closedir(dir);
    }
    std::sort(nodes.begin(), nodes.end());
    std::vector<std::string> out;
    for (auto& node : nodes)
        out.push_back(node.second);
    return out;
}

struct V4L2Node
{
    std::string path;
    std::string name;
};

std::vector<V4L2Node> CaptureNodes()
{
    std::vector<V4L2Node> out;
    for (const std::string& path : VideoNodes())
    {
        const int fd = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0)
            continue;
        v4l2_capability caps = {};
        if (Ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0 && CapturesVideo(caps))
        {
            const char* card = reinterpret_cast<const char*>(caps.card);
            out.push_back({path, std::string(card, strnlen(card, sizeof(caps.card)))});
        }
        v4l2_close(fd);
    }
    return out;
}

class V4L2Session : public Session
{
public:
    explicit V4L2Session(int fd) : m_Fd(fd) {}
    ~V4L2Session() override
    {
        Pause();
        v4l2_close(m_Fd);
    }
    bool CanUseSize(int width, int height) override
    {
        v4l2_format format = {};
        return TryFormat(width, height, V4L2_PIX_FMT_BGR32, format) || TryFormat(width, height, V4L2_PIX_FMT_BGR24, format);
    }
    bool SetSize(int width, int height) override
    {
        for (std::uint32_t pixel : {std::uint32_t(V4L2_PIX_FMT_BGR32), std::uint32_t(V4L2_PIX_FMT_BGR24)})
        {
            v4l2_format format = {};
            if (!TryFormat(width, height, pixel, format) || Ioctl(m_Fd, VIDIOC_S_FMT, &format) != 0)
                continue;
            m_Format = format.fmt.pix;
            return m_Format.pixelformat == pixel;
        }
        return false;
    }
    std::vector<FrameRateRange> GetFrameRateRanges() override
    {
        std::vector<FrameRateRange> ranges;
        v4l2_frmivalenum interval = {};
        interval.pixel_format = m_Format.pixelformat;
        interval.width = m_Format.width;
        interval.height = m_Format.height;
        for (interval.index = 0; Ioctl(m_Fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0 && interval.index < 64; ++interval.index)
        {
            auto rate = [](const v4l2_fract& f) { return f.numerator > 0 ? double(f.denominator) / double(f.numerator) : 0.0; };
            if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE)
                ranges.push_back({rate(interval.discrete), rate(interval.discrete)});
            else
            {
                ranges.push_back({rate(interval.stepwise.max), rate(interval.stepwise.min)});
                break;
            }
        }
        return ranges;
    }
    void UseFrameRateRange(const FrameRateRange& range) override
    {
        v4l2_streamparm parm = {};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (range.maxRate <= 0)
            return;
        parm.parm.capture.timeperframe.numerator = 1000;
        parm.parm.capture.timeperframe.denominator = std::uint32_t(range.maxRate * 1000.0 + 0.5);
        Ioctl(m_Fd, VIDIOC_S_PARM, &parm);
    }
    bool Start(FrameSink sink) override
    {
        Pause();
        if (m_Format.width == 0 && !SetSize(640, 480))
            return false;
        if (!MapBuffers())
            return false;
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(m_Fd, VIDIOC_STREAMON, &type) != 0)
        {
            UnmapBuffers();
            return false;
        }
        const int fd = m_Fd;
        const v4l2_pix_format format = m_Format;
        std::vector<Mapping>* buffers = &m_Buffers;
        m_Thread.Start([fd, format, buffers, sink](const std::atomic<bool>& stop) {
            std::vector<std::uint8_t> expanded;
            while (!stop)
            {
                pollfd p = {fd, POLLIN, 0};
                const int ready = poll(&p, 1, 100);
                if (ready <= 0)
                    continue;
                v4l2_buffer buffer = {};
                buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
                buffer.memory = V4L2_MEMORY_MMAP;
                if (Ioctl(fd, VIDIOC_DQBUF, &buffer) != 0)
                    continue;
                if (buffer.index < buffers->size())
                {
                    const std::uint8_t* bytes = static_cast<const std::uint8_t*>((*buffers)[buffer.index].start);
                    const int width = int(format.width), height = int(format.height);
                    const size_t used = std::min<size_t>(buffer.bytesused, (*buffers)[buffer.index].length);
                    if (format.pixelformat == V4L2_PIX_FMT_BGR32 && used >= size_t(format.bytesperline) * size_t(height))
                        sink(bytes, width, height, int(format.bytesperline));
                    else if (format.pixelformat == V4L2_PIX_FMT_BGR24 && used >= size_t(format.bytesperline) * size_t(height))
                    {
                        expanded.resize(size_t(width) * size_t(height) * 4);
                        for (int row = 0; row < height; ++row)
                        {
                            const std::uint8_t* in = bytes + size_t(row) * format.bytesperline;
                            std::uint8_t* out = expanded.data() + size_t(row) * size_t(width) * 4;
                            for (int x = 0; x < width; ++x)
                            {
                                out[x * 4] = in[x * 3];
                                out[x * 4 + 1] = in[x * 3 + 1];
                                out[x * 4 + 2] = in[x * 3 + 2];
                                out[x * 4 + 3] = 255;
                            }
                        }
                        sink(expanded.data(), width, height, width * 4);
                    }
                }
                Ioctl(fd, VIDIOC_QBUF, &buffer);
            }
            return true;
        });
        return true;
    }
    void Pause() override
    {
        if (!m_Thread.Running())
            return;
        m_Thread.Stop();
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Ioctl(m_Fd, VIDIOC_STREAMOFF, &type);
        UnmapBuffers();
    }

private:
    struct Mapping
    {
        void* start;
        size_t length;
    };

    bool TryFormat(int width, int height, std::uint32_t pixel, v4l2_format& format)
    {
        if (width <= 0 || height <= 0)
            return false;
        format = {};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = std::uint32_t(width);
        format.fmt.pix.height = std::uint32_t(height);
        format.fmt.pix.pixelformat = pixel;
        format.fmt.pix.field = V4L2_FIELD_NONE;
        return Ioctl(m_Fd, VIDIOC_TRY_FMT, &format) == 0 && format.fmt.pix.width == std::uint32_t(width) &&
               format.fmt.pix.height == std::uint32_t(height) && format.fmt.pix.pixelformat == pixel;
    }
    bool MapBuffers()
    {
        v4l2_requestbuffers request = {};
        request.count = 4;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(m_Fd, VIDIOC_REQBUFS, &request) != 0 || request.count == 0)
            return false;
        for (std::uint32_t i = 0; i < request.count; ++i)
        {
            v4l2_buffer buffer = {};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (Ioctl(m_Fd, VIDIOC_QUERYBUF, &buffer) != 0)
                break;
            void* start = v4l2_mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_Fd, buffer.m.offset);
            if (start == MAP_FAILED)
                break;
            m_Buffers.push_back({start, buffer.length});
            Ioctl(m_Fd, VIDIOC_QBUF, &buffer);
        }
        if (m_Buffers.size() == request.count)
            return true;
        UnmapBuffers();
        return false;
    }
    void UnmapBuffers()
    {
        for (const Mapping& mapping : m_Buffers)
            v4l2_munmap(mapping.start, mapping.length);
        m_Buffers.clear();
        v4l2_requestbuffers release = {};
        release.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        release.memory = V4L2_MEMORY_MMAP;
        Ioctl(m_Fd, VIDIOC_REQBUFS, &release);
    }

    int m_Fd;
    v4l2_pix_format m_Format = {};
    std::vector<Mapping> m_Buffers;
    CaptureThread m_Thread;
};

bool KernelVideoLayerExists()
{
    struct stat info;
    return stat("/sys/class/video4linux", &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

bool IsAvailable()
{
    {
        std::lock_guard<std::mutex> guard(gFakeLock);
        if (!gFakes.empty())
            return true;
    }
    return KernelVideoLayerExists();
}

std::vector<DeviceInfo> ListDevices()
{
    std::vector<DeviceInfo> out;
    {
        std::lock_guard<std::mutex> guard(gFakeLock);
        for (const auto& fake : gFakes)
            out.push_back({fake->device.name, fake->device.frontFacing});
    }
    for (const V4L2Node& node : CaptureNodes())
        out.push_back({node.name, false});
    return out;
}

std::unique_ptr<Session> OpenDevice(int index)
{
    if (index < 0)
        return nullptr;
    {
        std::lock_guard<std::mutex> guard(gFakeLock);
        if (size_t(index) < gFakes.size())
            return std::make_unique<FakeSession>(gFakes[size_t(index)]);
        index -= int(gFakes.size());
    }
    const std::vector<V4L2Node> nodes = CaptureNodes();
    if (size_t(index) >= nodes.size())
        return nullptr;
    const int fd = v4l2_open(nodes[size_t(index)].path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    return std::make_unique<V4L2Session>(fd);
}

void RegisterFakeDevice(const FakeDevice& device)
{
    std::lock_guard<std::mutex> guard(gFakeLock);
    gFakes.push_back(std::make_shared<FakeRecord>(FakeRecord{device, {}}));
}

void UnregisterFakeDevices()
{
    std::lock_guard<std::mutex> guard(gFakeLock);
    gFakes.clear();
}

FakeDeviceState GetFakeDeviceState(const std::string& name)
{
    std::lock_guard<std::mutex> guard(gFakeLock);
    for (const auto& fake : gFakes)
        if (fake->device.name == name)
            return fake->state;
    return {};
}
} // namespace VideoCapture
