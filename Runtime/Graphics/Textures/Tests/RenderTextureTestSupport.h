#pragma once
// The recording-device fixture with render-texture capabilities switched on,
// and a camera stub for camera-relative pool requests.

#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Textures/RenderTextureCameraServices.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"

class CameraStub : public IRenderTextureCameraServices
{
public:
    bool GetCurrentCameraRect(Rectf& rect) override
    {
        rect = cameraRect;
        return hasCamera;
    }
    bool GetWindowRect(Rectf& rect) override
    {
        rect = windowRect;
        return hasWindow;
    }
    void FlipScreenRectIfNeeded(int viewport[4]) override { viewport[1] = 1000 - viewport[1] - viewport[3]; }

    bool hasCamera = true;
    bool hasWindow = true;
    Rectf cameraRect = Rectf(0, 0, 1024, 768);
    Rectf windowRect = Rectf(10, 20, 300, 200);
};

class RenderTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // The camera class's services, installed once per process, go back
        // when the test ends.
        m_SavedCameraServices = GetRenderTextureCameraServices();
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.hasRenderToCubemap = true;
        gGraphicsCaps.supportsRenderTextureFormat[0] = true;
        gGraphicsCaps.supportsRenderTextureFormat[11] = true;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.npotRT = 1;
        // A device opened by an earlier test of the program leaves its own caps.
        gGraphicsCaps.hasAutoMipMapGeneration = false;
        gGraphicsCaps.hasMultiSample = false;
    }
    void TearDown() override
    {
        // Stubs live in the test bodies: gone by now.
        SetRenderTextureCameraServices(m_SavedCameraServices);
        RenderTexture::SetActive(nullptr);
        TextureTest::TearDown();
    }
    RenderTexture* MakeRT(int width, int height)
    {
        RenderTexture* rt = Make<RenderTexture>();
        rt->SetWidth(width);
        rt->SetHeight(height);
        rt->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return rt;
    }

private:
    IRenderTextureCameraServices* m_SavedCameraServices = nullptr;
};
