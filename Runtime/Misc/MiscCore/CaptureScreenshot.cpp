#include "Runtime/Misc/MiscCore/CaptureScreenshot.h"

#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageConversion.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlatformServices.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

namespace
{
class DefaultScreenshotScene : public ScreenshotScene
{
public:
    Rectf GetWindowRect() override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        return screen ? Rectf(0, 0, float(screen->GetWidth()), float(screen->GetHeight())) : Rectf();
    }
    void GetCameras(std::vector<ScreenshotCamera*>&) override {}
    void BeginSuperSizeTextureSettings(int) override {}
    void RestoreTextureSettings() override {}
    void RenderFrame() override {}
};

DefaultScreenshotScene gDefaultScene;
ScreenshotScene* gScene = &gDefaultScene;

std::string gCaptureScreenshotPath; // empty when nothing is queued
bool gScreenshotQueued = false;
int s_CaptureSuperSize = 0;

uint64_t PhysicalMemoryBytes() { return uint64_t(systeminfo::GetPhysicalMemoryMB()) * 1024 * 1024; }

// The factor lowered (with a warning) until the shot is no wider or higher
// than kMaxScreenshotSide: every factor costs n² renders in one frame and a
// file that takes seconds per hundred million pixels to write.
int LimitSuperSize(int width, int height, int superSize)
{
    const int largest = std::max(1, kMaxScreenshotSide / std::max(width, height));
    if (superSize <= largest)
        return superSize;
    char message[160];
    std::snprintf(message, sizeof(message),
                  "Screen shot super size %d of a %d x %d window lowered to %d: the shot may be at most %d pixels across",
                  superSize, width, height, largest, kMaxScreenshotSide);
    WarningString(message);
    return largest;
}

// Null (with the error logged) when the shot would not fit in memory.
std::unique_ptr<Image> CaptureSuperSized(ScreenshotScene& scene, const Rectf& window, int width, int height, int n)
{
    if (!SuperSizeScreenshotFits(width, height, n, PhysicalMemoryBytes()))
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "Screen shot super size %d of a %d x %d window does not fit in memory; not captured", n, width,
                      height);
        ErrorString(message);
        return nullptr;
    }
    std::unique_ptr<Image> result(new Image(width * n, height * n, kTexFormatRGBA32));
    Image tile(width, height, kTexFormatRGBA32);

    std::vector<ScreenshotCamera*> cameras;
    scene.GetCameras(cameras);
    std::vector<Rectf> viewports;
    for (ScreenshotCamera* camera : cameras)
        viewports.push_back(camera->GetNormalizedViewportRect());
    scene.BeginSuperSizeTextureSettings(n);

    bool readFailed = false;
    for (int ty = 0; ty < n; ++ty)
    {
        for (int tx = 0; tx < n; ++tx)
        {
            const float ox = float(tx) / float(n) - 0.5f;
            const float oy = float(ty) / float(n) - 0.5f;
            for (ScreenshotCamera* camera : cameras)
            {
                camera->ResetProjectionMatrix();
                const Rectf rect = camera->GetCameraRect();
                Matrix4x4f projection = camera->GetProjectionMatrix();
                OffsetProjectionForSuperSizeTile(projection, camera->GetOrthographic(), ox, oy, rect.width * 0.5f,
                                                 rect.height * 0.5f);
                camera->SetProjectionMatrix(projection);
            }
            scene.RenderFrame();
            if (!scene.ReadPixels(int(window.x), int(window.y), width, height, tile.GetImageData()))
                readFailed = true;
            for (int r = 0; r < height; ++r)
            {
                const uint32_t* source = reinterpret_cast<const uint32_t*>(tile.GetRowPtr(r));
                uint32_t* target = reinterpret_cast<uint32_t*>(result->GetRowPtr(r * n + ty));
                for (int c = 0; c < width; ++c)
                    target[c * n + tx] = source[c];
            }
        }
    }

    scene.RestoreTextureSettings();
    for (size_t i = 0; i < cameras.size(); ++i)
    {
        cameras[i]->SetNormalizedViewportRect(viewports[i]);
        cameras[i]->ResetProjectionMatrix();
    }
    if (readFailed)
        return nullptr;
    return result;
}

std::unique_ptr<Image> CaptureFrame(ScreenshotScene& scene, int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0 || !SuperSizeScreenshotFits(width, height, 1, PhysicalMemoryBytes()))
        return nullptr;
    std::unique_ptr<Image> image(new Image(width, height, kTexFormatRGBA32));
    if (!scene.ReadPixels(x, y, width, height, image->GetImageData()))
        return nullptr;
    return image;
}
} // namespace

bool ScreenshotScene::ReadPixels(int x, int y, int width, int height, uint8_t* rgba32)
{
    return IsGfxDevice() && GetGfxDevice().CaptureScreenshot(x, y, width, height, rgba32);
}

void SetScreenshotScene(ScreenshotScene* scene) { gScene = scene ? scene : &gDefaultScene; }

ScreenshotScene* GetInstalledScreenshotScene() { return gScene == &gDefaultScene ? nullptr : gScene; }

void QueueScreenshot(const std::string& path, int superSize)
{
    gCaptureScreenshotPath = PathToAbsolutePath(path);
    gScreenshotQueued = true;
    s_CaptureSuperSize = std::clamp(superSize, 0, kMaxScreenshotSuperSize);
}

bool IsScreenshotQueued() { return gScreenshotQueued; }
std::string GetQueuedScreenshotPath() { return gCaptureScreenshotPath; }
int GetQueuedScreenshotSuperSize() { return s_CaptureSuperSize; }

void UpdateCaptureScreenshot()
{
    if (!gScreenshotQueued)
        return;
    const std::string path = gCaptureScreenshotPath;
    gCaptureScreenshotPath.clear();
    gScreenshotQueued = false;

    const Rectf window = gScene->GetWindowRect();
    const int width = int(window.width);
    const int height = int(window.height);
    int superSize = s_CaptureSuperSize;
    if (superSize >= 2 && SuperSizeScreenshotFits(width, height, superSize, PhysicalMemoryBytes()))
        superSize = LimitSuperSize(width, height, superSize);
    std::unique_ptr<Image> image;
    if (superSize < 2)
        image = CaptureFrame(*gScene, int(window.x), int(window.y), width, height);
    else if (width > 0 && height > 0)
        image = CaptureSuperSized(*gScene, window, width, height, superSize);

    if (image)
        WriteImageAsyncThread(path, image.release());
    else
        ErrorString("Failed to capture screen shot");
}

void CaptureScreenshotImmediate(const std::string& path, int x, int y, int width, int height)
{
    const Rectf window = gScene->GetWindowRect();
    std::unique_ptr<Image> image = CaptureFrame(*gScene, x + int(window.x), y + int(window.y), width, height);
    if (image)
        WriteImageAsyncThread(PathToAbsolutePath(path), image.release());
    else
        ErrorString("Failed to capture screen shot");
}

void FinishAllCaptureScreenshot() {}

void WriteImageAsyncThread(const std::string& path, Image* image)
{
    std::unique_ptr<Image> owned(image);
    owned->ReformatImage(owned->GetWidth(), owned->GetHeight(), kTexFormatRGB24);
    if (!ConvertImageToPNGFile(*owned, path.c_str()))
        ErrorString("Failed to store screen shot");
}

void OffsetProjectionForSuperSizeTile(Matrix4x4f& projection, bool orthographic, float ox, float oy, float halfWidth,
                                      float halfHeight)
{
    if (orthographic)
    {
        projection[12] -= ox / halfWidth;
        projection[13] -= oy / halfHeight;
    }
    else
    {
        projection[8] += ox / halfWidth;
        projection[9] += oy / halfHeight;
    }
}

bool SuperSizeScreenshotFits(int width, int height, int superSize, uint64_t physicalMemoryBytes)
{
    if (width <= 0 || height <= 0 || superSize <= 0)
        return false;
    const uint64_t resultWidth = uint64_t(width) * uint64_t(superSize);
    const uint64_t resultHeight = uint64_t(height) * uint64_t(superSize);
    // Images address their rows with int strides and sizes.
    const uint64_t resultBytes = resultWidth * resultHeight * 4;
    if (resultWidth * 4 > uint64_t(INT_MAX) || resultBytes > uint64_t(INT_MAX))
        return false;
    const uint64_t tileBytes = superSize > 1 ? uint64_t(width) * uint64_t(height) * 4 : 0;
    // The RGB copy made for the PNG encoder comes on top.
    const uint64_t needed = resultBytes + tileBytes + resultWidth * resultHeight * 3;
    return physicalMemoryBytes == 0 || needed <= physicalMemoryBytes / 2;
}
