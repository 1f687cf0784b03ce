#pragma once
// Screenshots to PNG files. A request is queued and carried out at the end of
// the frame, once everything is rendered. With a super-size factor n of 2 or
// more the scene is rendered n × n times with sub-pixel camera offsets, and
// the tiles are interleaved into one image n times as wide and high (tile
// (x, y) supplies the result pixels (c·n + x, r·n + y)).
//
// The scene (window rectangle, cameras, texture quality, rendering) is reached
// through ScreenshotScene, which the render manager installs; without one the
// screen manager's size is the window and super-size renders change nothing.
// Main thread only.

#include "Runtime/Math/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

class Image;
class Matrix4x4f;

// The factor is clamped to this: n² renders in one frame.
const int kMaxScreenshotSuperSize = 16;
// A super-size shot is at most this many pixels across; a larger factor is
// lowered to fit. 8192 took the software renderer past 10 s in one frame.
const int kMaxScreenshotSide = 4096;

class ScreenshotCamera
{
public:
    virtual ~ScreenshotCamera() {}
    virtual Rectf GetNormalizedViewportRect() const = 0;
    virtual void SetNormalizedViewportRect(const Rectf& rect) = 0;
    // Back to the projection the camera computes itself.
    virtual void ResetProjectionMatrix() = 0;
    virtual Rectf GetCameraRect() const = 0; // pixels
    virtual Matrix4x4f GetProjectionMatrix() const = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual bool GetOrthographic() const = 0;
};

class ScreenshotScene
{
public:
    virtual ~ScreenshotScene() {}
    // Pixels; the read-back rectangle.
    virtual Rectf GetWindowRect() = 0;
    virtual void GetCameras(std::vector<ScreenshotCamera*>& cameras) = 0;
    // Sharper textures for a super-size shot of factor n: anisotropy limits
    // to 16, mip bias lowered by 1 + log2 n; Restore puts back what was.
    virtual void BeginSuperSizeTextureSettings(int superSize) = 0;
    virtual void RestoreTextureSettings() = 0;
    // All cameras, the immediate-mode GUI repaint and the overlay canvases.
    virtual void RenderFrame() = 0;
    // Reads width × height RGBA pixels at (x, y), bottom row first. The
    // default reads from the graphics device (false without one).
    virtual bool ReadPixels(int x, int y, int width, int height, uint8_t* rgba32);
};
// Null puts back the default scene (the screen manager's size, no cameras).
void SetScreenshotScene(ScreenshotScene* scene);
// The installed scene, null while the default one stands in.
ScreenshotScene* GetInstalledScreenshotScene();

void QueueScreenshot(const std::string& path, int superSize);
bool IsScreenshotQueued();
// Carries out the queued request; once per rendered frame.
void UpdateCaptureScreenshot();
// Reads the rectangle (offset by the window's origin) at once and writes it.
void CaptureScreenshotImmediate(const std::string& path, int x, int y, int width, int height);
// Writing is synchronous here, so nothing is ever pending.
void FinishAllCaptureScreenshot();
// Converts to 24-bit RGB and writes the PNG; takes ownership of the image.
void WriteImageAsyncThread(const std::string& path, Image* image);

// The queued request, for tests and diagnostics.
std::string GetQueuedScreenshotPath();
int GetQueuedScreenshotSuperSize();

// Moves a camera's projection by the sub-pixel offset (ox, oy) of a
// super-size tile; hw and hh are half the camera's pixel size.
void OffsetProjectionForSuperSizeTile(Matrix4x4f& projection, bool orthographic, float ox, float oy,
                                      float halfWidth, float halfHeight);

// Whether an n-times super-size shot of a width × height window fits: the
// image and its tile must be addressable and leave half the memory free.
bool SuperSizeScreenshotFits(int width, int height, int superSize, uint64_t physicalMemoryBytes);
