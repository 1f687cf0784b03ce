#pragma once
// Pixel matrices with the device's half-texel convention, float rectangles
// to integer viewports with the flip between top-left and bottom-left
// origins, points through a camera, frustum planes of a matrix, and guards
// that save and restore the device's matrices. Shared by cameras, GUI
// drawing, image filters, lights and shadows; it needs only the device.
//
// A rectangle is flipped to the device's vertical origin unless the device
// has a bottom-left origin and does not invert projection, or a render
// texture is the active colour target.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;
class Plane;

void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& out);
// Both 0 unless the device uses half-texel offsets.
void GetHalfTexelOffsets(const GfxDevice& device, float& x, float& y);
void ApplyTexelOffsetsToPixelMatrix(const GfxDevice& device, bool flipped, Matrix4x4f& matrix);
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool resetView, bool flipped);
// The unit square over the viewport; the view becomes identity.
void LoadFullScreenOrthoMatrix(float zNear, float zFar, bool skipHalfTexelOffset, GfxDevice& device);

// Edges are rounded, so adjacent rectangles share pixels exactly.
void RectfToViewport(const Rectf& rect, int viewport[4]);
bool NeedsScreenRectFlip(const GfxDevice& device);
void FlipScreenRectIfNeeded(const GfxDevice& device, int viewport[4], int screenHeight);
// Against the screen manager's height.
void FlipScreenRectIfNeeded(const GfxDevice& device, int viewport[4]);
void SetGLViewport(GfxDevice& device, const Rectf& rect, int screenHeight);
// One unit per pixel over the window rectangle (the render manager's): its
// viewport, the pixel projection and an identity view.
void SetupPixelCorrectCoordinates(GfxDevice& device, const Rectf& windowRect, int screenHeight);

// False (and a zero point) when the point lies on the camera plane. z of the
// result is the distance in front of the camera.
bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const int viewport[4],
                   Vector3f& out);
// The screen point's z is the distance from the camera.
bool CameraUnProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const int viewport[4],
                     Vector3f& out);

// Left, right, bottom, top, near, far; normals inwards and unit length.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6]);
void ExtractProjectionNearPlane(const Matrix4x4f& matrix, Plane& near);
// The world-space clip planes of the device's projection and view, as the
// built-in vectors "tovix_CameraWorldClipPlanes0" to 5.
void SetClippingPlaneShaderProps(GfxDevice& device);

// Restores projection, then view, then world, and the clip-plane vectors.
class DeviceMVPMatricesState
{
public:
    explicit DeviceMVPMatricesState(GfxDevice& device);
    ~DeviceMVPMatricesState();
    DeviceMVPMatricesState(const DeviceMVPMatricesState&) = delete;
    DeviceMVPMatricesState& operator=(const DeviceMVPMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Restores projection, then view, and the clip-plane vectors.
class DeviceViewProjMatricesState
{
public:
    explicit DeviceViewProjMatricesState(GfxDevice& device);
    ~DeviceViewProjMatricesState();
    DeviceViewProjMatricesState(const DeviceViewProjMatricesState&) = delete;
    DeviceViewProjMatricesState& operator=(const DeviceViewProjMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
