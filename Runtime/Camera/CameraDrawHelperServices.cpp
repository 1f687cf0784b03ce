/*
 * Answers the draw helpers' questions about the current camera and about sprite geometry through a
 * single static object. The install function registers that object and the remove function takes
 * it out again; the object keeps no state, so each answer is worked out at the time of the call.
 */
#include "Runtime/Camera/CameraDrawHelperServices.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/DrawHelperServices.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteUtility.h"

namespace
{
class CameraDrawHelperServices : public IDrawHelperServices
{
public:
    bool GetCurrentCameraWorldToCamera(Matrix4x4f& outMatrix) override
    {
        RenderManager* manager = GetRenderManagerPtr();
        const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
        if (camera == nullptr)
            return false;
        // Written only on success; without a manager or current camera the caller's matrix is
        // untouched.
        outMatrix = camera->GetWorldToCameraMatrix();
        return true;
    }
    SpriteDrawData GetSpriteRenderData(Sprite& sprite) override
    {
        const SpriteRenderData& data = sprite.GetRenderData();
        // Runs before the vertex pointer is taken. The pointers borrow the sprite's own arrays;
        // sizes are in bytes, so 6 indices give 12.
        data.CalculateUVs();
        SpriteDrawData out;
        out.vertices = data.vertices.empty() ? nullptr : data.vertices.data();
        out.vertexBytes = uint32_t(data.vertices.size() * sizeof(SpriteVertex));
        out.indices = data.indices.empty() ? nullptr : data.indices.data();
        out.indexBytes = uint32_t(data.indices.size() * sizeof(uint16_t));
        return out;
    }
    uint32_t CalculateSpriteChannelMask(const ChannelAssigns& channels) override
    {
        return ::CalculateSpriteChannelMask(channels);
    }
};

CameraDrawHelperServices s_Services;
} // namespace

void InstallCameraDrawHelperServices()
{
    SetDrawHelperServices(&s_Services);
}

void RemoveCameraDrawHelperServices()
{
    // Leaves a different implementation in place if one was installed since.
    if (GetDrawHelperServices() == &s_Services)
        SetDrawHelperServices(nullptr);
}
