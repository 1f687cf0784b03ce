/*
 * Turns camera frames into texture data in two halves that meet at the image buffer. On the main
 * thread Play creates the capture session, choosing device, preset and frame-rate range from the
 * request, and starts it with OnFrame as its callback. On the capture thread OnFrame notes the
 * frame's size, copies the pixels if a buffer exists and raises m_IsUpdated. Update, on the main
 * thread, allocates the buffer at the first frame, uploads it and clears the flag. Stop ends the
 * session, and with it the thread, before it frees the buffer.
 */
#include "Runtime/Video/WebCamTexture.h"

#include "PlatformDependent/Linux/VideoCapture.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
struct Resolution
{
    int width, height;
};
// The six capture presets, smallest first.
const Resolution kAvailableResolutions[6] = {{192, 144}, {320, 240}, {480, 360}, {640, 480}, {960, 540}, {1280, 720}};

// Adapter between ChoosePreset's plain function pointer and a session: context must be a
// VideoCapture::Session, and index must lie within the table.
bool SessionAcceptsPreset(int index, void* context)
{
    const Resolution& r = kAvailableResolutions[index];
    return static_cast<VideoCapture::Session*>(context)->CanUseSize(r.width, r.height);
}
} // namespace

WebCamTexture::WebCamTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

WebCamTexture::~WebCamTexture()
{
    // The capture thread writes into this texture: it ends first.
    m_Session.reset();
}

IMPLEMENT_CLASS(WebCamTexture)

int WebCamTexture::GetBufferTextureFormat() const
{
    return kTexFormatBGRA32;
}

// Gives one name per device in the order of ListDevices, so a position here doubles as the device
// index that Create opens. frontFacing, if given, is filled in step with the names.
std::vector<std::string> WebCamTexture::GetUniqueDeviceNames(std::vector<bool>* frontFacing)
{
    std::vector<std::string> names;
    if (frontFacing != nullptr)
        frontFacing->clear();
    if (!VideoCapture::IsAvailable())
    {
        ErrorString("Video Capture is not available on this device. Make sure you are running iOS 4.0 or newer");
        return names;
    }
    for (const VideoCapture::DeviceInfo& device : VideoCapture::ListDevices())
    {
        // Suffixes accumulate: "N", "N 1", "N 1 2".
        std::string name = device.name;
        for (int attempt = 1; std::find(names.begin(), names.end(), name) != names.end(); ++attempt)
            name += " " + std::to_string(attempt);
        names.push_back(name);
        if (frontFacing != nullptr)
            frontFacing->push_back(device.frontFacing);
    }
    return names;
}

void WebCamTexture::GetDeviceNames(std::vector<MonoWebCamDevice>& devices, bool)
{
    devices.clear();
    std::vector<bool> front;
    const std::vector<std::string> names = GetUniqueDeviceNames(&front);
    for (size_t i = 0; i < names.size(); ++i)
        devices.push_back({scripting_string_new(names[i].c_str()), front[i] ? 1 : 0});
}

int WebCamTexture::GetDeviceIdFromDeviceList(const std::string& name)
{
    const std::vector<std::string> names = GetUniqueDeviceNames();
    if (!name.empty())
    {
        auto found = std::find(names.begin(), names.end(), name);
        if (found != names.end())
            return int(found - names.begin());
        ErrorString(("Cannot find webcam device " + name + ".").c_str());
        return -1;
    }
    if (names.empty())
    {
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by other applications (like Skype).");
        return -1;
    }
    return 0;
}

// Nearest accepted width wins, and the strict comparison leaves a tie with the smaller preset. The
// first accepted preset becomes the starting point; after that, accepts is asked only about
// presets that would be nearer. For 700, 640 (60 away) beats 480 (220) and 960 (260).
int WebCamTexture::ChoosePreset(int requestedWidth, bool (*accepts)(int index, void* context), void* context)
{
    int best = -1;
    for (int i = 0; i < 6; ++i)
    {
        if (best < 0)
        {
            if (accepts(i, context))
                best = i;
        }
        else if (std::abs(requestedWidth - kAvailableResolutions[i].width) < std::abs(requestedWidth - kAvailableResolutions[best].width) &&
                 accepts(i, context))
            best = i;
    }
    return best;
}

int WebCamTexture::ChooseFrameRateRange(double requested, const std::vector<std::pair<double, double>>& ranges)
{
    double bestDifference = std::numeric_limits<double>::infinity();
    int best = -1;
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        const double minimum = ranges[i].first, maximum = ranges[i].second;
        // The request clamped into the range, which is the nearest rate the range can give: 60 in
        // 1 to 30 becomes 30, 0 in 15 to 30 becomes 15.
        const double candidate = requested > maximum ? maximum : requested > minimum ? requested : minimum;
        // Strict, so of two equally near ranges the earlier one stays. The infinite start lets any
        // finite difference win the first round.
        if (std::fabs(requested - candidate) < bestDifference)
        {
            bestDifference = std::fabs(requested - candidate);
            best = int(i);
        }
    }
    return best;
}

bool WebCamTexture::Create()
{
    const int index = GetDeviceIdFromDeviceList(m_DeviceName);
    if (index < 0)
        return false;
    // The session stays local until it is fully set up; an early return leaves m_Session
    // untouched.
    std::unique_ptr<VideoCapture::Session> session = VideoCapture::OpenDevice(index);
    if (session == nullptr)
        return false;
    const int preset = ChoosePreset(m_RequestedWidth, &SessionAcceptsPreset, session.get());
    if (preset >= 0)
        session->SetSize(kAvailableResolutions[preset].width, kAvailableResolutions[preset].height);
    std::vector<std::pair<double, double>> ranges;
    const std::vector<VideoCapture::FrameRateRange> rates = session->GetFrameRateRanges();
    for (const VideoCapture::FrameRateRange& r : rates)
        ranges.emplace_back(r.minRate, r.maxRate);
    // The fraction of the requested rate is dropped first: 60.9 asks for 60. The returned index is
    // valid for rates too, because ranges was filled in the same order.
    const int range = ChooseFrameRateRange(double(int(m_RequestedFPS)), ranges);
    if (range >= 0)
        session->UseFrameRateRange(rates[size_t(range)]);
    {
        // Clears the size and flag of an earlier session before this one can deliver, so Update
        // doesn't size the texture from an old frame.
        Mutex::AutoLock lock(m_FrameLock);
        m_FrameWidth = m_FrameHeight = 0;
        m_IsUpdated = false;
    }
    m_Session = std::move(session);
    return true;
}

void WebCamTexture::Play()
{
    if (!m_IsCreated)
    {
        m_IsCreated = Create();
        if (!m_IsCreated)
            Stop();
    }
    // Also the way back from Pause: the session still exists, so it is started again without a new
    // set-up.
    if (m_IsCreated && m_Session != nullptr)
        m_Session->Start([this](const std::uint8_t* bgra, int width, int height, int rowBytes) { OnFrame(bgra, width, height, rowBytes); });
    m_IsPlaying = true;
}

void WebCamTexture::Pause()
{
    if (m_Session != nullptr)
        m_Session->Pause();
    m_IsPlaying = false;
}

void WebCamTexture::Stop()
{
    if (m_Session != nullptr)
    {
        // Must come before the lock is taken: OnFrame takes m_FrameLock on the capture thread, so
        // joining that thread while holding the lock could wait forever.
        m_Session.reset(); // joins the capture thread
        m_IsCreated = false;
        Mutex::AutoLock lock(m_FrameLock);
        ReleaseVideoMemory();
    }
    m_IsPlaying = false;
}

void WebCamTexture::OnFrame(const std::uint8_t* bgra, int width, int height, int rowBytes)
{
    Mutex::AutoLock lock(m_FrameLock);
    // Noted even when there is no buffer yet, since Update sizes the texture from these two
    // values.
    m_FrameWidth = width;
    m_FrameHeight = height;
    if (m_ImageBuffer != nullptr && bgra != nullptr && width > 0 && height > 0)
    {
        // Bottom-up, and never past the buffer: a frame larger than it (the
        // camera changed its format) is cut.
        const size_t rowCopy = std::min<size_t>(size_t(std::max(rowBytes, 0)), size_t(m_PaddedWidth) * 4);
        // A frame that is too tall loses its top rows: with 720 rows and a buffer of 480, source
        // rows 719 down to 240 are kept.
        const int rows = std::min(height, m_PaddedHeight);
        for (int r = 0; r < rows; ++r)
            std::memcpy(BufferRow(r), bgra + size_t(height - 1 - r) * size_t(rowBytes), std::min(rowCopy, size_t(width) * 4));
    }
    m_IsUpdated = true;
}

void WebCamTexture::Update()
{
    // The flag is atomic, so passes without a new frame return without taking the lock.
    if (m_Session == nullptr || !m_IsUpdated)
        return;
    Mutex::AutoLock lock(m_FrameLock);
    // The first frame only sizes the texture; later ones are copied in by the capture thread.
    if (m_ImageBuffer == nullptr)
        InitVideoMemory(m_FrameWidth, m_FrameHeight);
    UploadTextureData();
    // Cleared while the lock is still held, so a frame that arrives during the upload waits and
    // raises the flag afterwards instead of being lost.
    m_IsUpdated = false;
}
