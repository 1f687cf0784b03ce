/*
 * Lays the prototypes out as strips of one texture, then redraws all strips when the viewing
 * angles have changed enough. LayOut fixes the rectangles once, in the constructor;
 * UpdateImposters aims the hidden camera, clears the whole texture, calls UpdateImposter per strip
 * and then hands rendering back to the previous camera. The stored angles and camera matrix
 * describe the pictures as drawn, so GetBillboardParams and GetCameraMatrix should be read after
 * UpdateImposters.
 */
#include "Runtime/Terrain/TreeImposters.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueueUtility.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/AngleConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const int kRuntimeHideFlags = 13;
const float kPi = 3.14159265358979f;
const float kReRenderAngle = 0.0017453292f; // 0.1 degree

// Smallest angle, 0 to pi, for a difference in radians. A step from 359.95 to 0 degrees counts as
// 0.05, not 359.95, so crossing zero does not force a redraw.
float WrappedDifference(float d)
{
    float e = d - 2.0f * kPi * std::floor(d / (2.0f * kPi));
    if (e > kPi)
        e -= 2.0f * kPi;
    return std::fabs(e);
}

template<class T>
T* Produce()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}
} // namespace

namespace
{
// A tree whose bounds give no usable aspect ratio (empty or damaged: NaN,
// infinite or not above 0) is left out of the layout with an empty strip,
// instead of spoiling everyone's rectangles and the texture width.
bool HasPicture(float ratio) { return std::isfinite(ratio) && ratio > 0.0f; }
} // namespace

// Each picture asks for min(ratio, 1) * 256 texels plus one, and the width is whichever power of
// two is nearer to the sum, the larger on a tie. Ratios 1 and 0.5 ask for 257 + 129 = 386, which
// is 130 above 256 and 126 below 512, so 512 is used. Shares are fractions of the sum, so the row
// fits even when the width is capped.
int ImposterRenderTexture::LayOut(const std::vector<float>& aspectRatios, std::vector<Rectf>& rects)
{
    float sum = 0.0f;
    for (float ratio : aspectRatios)
        if (HasPicture(ratio))
            sum += std::min(ratio, 1.0f) * float(kTextureHeight) + 1.0f;
    const int w = int(sum + 0.5f);
    int h = 1;
    while (h < w)
        h *= 2;
    int width = (w - h / 2 < h - w) ? h / 2 : h;
    width = std::min(width, int(kMaxTextureWidth));
    const float texel = 1.0f / float(width);
    float offset = 0.0f;
    rects.clear();
    for (float ratio : aspectRatios)
    {
        if (!HasPicture(ratio))
        {
            rects.push_back(Rectf(offset, 0.0f, 0.0f, 1.0f));
            continue;
        }
        const float share = std::min(ratio, 1.0f) * float(kTextureHeight) / sum;
        // A texel is left free on both sides to keep neighbouring pictures apart. A share under
        // two texels gives a negative width, which UpdateImposter skips.
        rects.push_back(Rectf(texel + offset, 0.0f, share - 2.0f * texel, 1.0f));
        offset += share;
    }
    return width;
}

// Infinite last angles force the first UpdateImposters to draw. Without render textures the
// constructor stops early, leaving no camera, texture or rectangles.
ImposterRenderTexture::ImposterRenderTexture(TreeDatabase& database)
    : m_Database(&database), m_LastAngleX(std::numeric_limits<float>::infinity()),
      m_LastAngleY(std::numeric_limits<float>::infinity())
{
    m_ImposterCameraMatrix.SetIdentity();
    if (!RenderTexture::IsEnabled())
        return;
    m_IsSupported = true;
    std::vector<float> ratios;
    for (const TreeDatabase::Prototype& prototype : database.GetPrototypes())
        ratios.push_back(prototype.treeAspectRatio);
    m_TextureWidth = LayOut(ratios, m_ImposterRects);

    m_ImposterTexture = Produce<RenderTexture>();
    m_ImposterTexture->SetHideFlags(kRuntimeHideFlags);
    m_ImposterTexture->SetName("Tree Imposter Texture");
    // LayOut returns 0 when no tree has a picture, and the texture still needs one column.
    m_ImposterTexture->SetWidth(std::max(m_TextureWidth, 1));
    m_ImposterTexture->SetHeight(kTextureHeight);
    m_ImposterTexture->SetColorFormat(RenderTextureFormat(0));
    m_ImposterTexture->SetDepthFormat(kDepthFormat16);
    m_ImposterTexture->SetMipMap(true);
    m_ImposterTexture->SetMipMapBias(-1.0f);
    m_ImposterTexture->SetSRGBReadWrite(false);
    m_ImposterTexture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    Tovix::GameObject* go = Produce<Tovix::GameObject>();
    go->SetName("Imposter Camera");
    Transform* transform = Produce<Transform>();
    Tovix::GameObject::AddComponentInternal(*go, *transform);
    m_ImposterCamera = Produce<Camera>();
    Tovix::GameObject::AddComponentInternal(*go, *m_ImposterCamera);
    go->SetHideFlags(kRuntimeHideFlags);
    go->Activate();
    m_ImposterCamera->SetTargetTexture(m_ImposterTexture);
    m_ImposterCamera->SetClearFlags(2);
    m_ImposterCamera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    m_ImposterCamera->SetOrthographic(true);
    // The mask is empty and the camera disabled because it draws no scene objects by itself;
    // UpdateImposter issues the meshes.
    m_ImposterCamera->SetCullingMask(0);
    m_ImposterCamera->SetEnabled(false);
}

// The transform and game object are reached through the camera, so both are fetched before it is
// destroyed. The texture goes last because it is the camera's target.
ImposterRenderTexture::~ImposterRenderTexture()
{
    if (m_ImposterCamera != nullptr)
    {
        Tovix::GameObject* go = m_ImposterCamera->GetGameObjectPtr();
        Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
        DestroySingleObject(m_ImposterCamera);
        DestroySingleObject(transform);
        DestroySingleObject(go);
    }
    DestroySingleObject(m_ImposterTexture);
}

// first is 1 - cos(pitch). second is a smooth step over 40 to 90 degrees of pitch in either
// direction, but at least 0.1: 65 degrees gives x = 0.5 and second = 0.5. A pitch of 330 degrees
// is brought to -30 first.
void ImposterRenderTexture::BillboardParams(float pitch, float& first, float& second)
{
    float a = pitch * 0.5f / kPi * 360.0f;
    if (!(a <= 90.0f))
        a -= 360.0f;
    first = 1.0f - std::cos(a / 360.0f * 2.0f * kPi);
    second = 0.0f;
    if (std::fabs(a) >= 40.0f)
    {
        const float x = std::clamp((std::fabs(a) - 40.0f) / 50.0f, 0.0f, 1.0f);
        second = 3.0f * x * x - 2.0f * x * x * x;
    }
    second = std::max(second, 0.1f);
}

void ImposterRenderTexture::GetBillboardParams(float& first, float& second) const
{
    BillboardParams(m_LastAngleX, first, second);
}

// Only pitch and yaw count: roll is set to 0, and moving the camera does not change an
// orthographic picture. The angles are compared with those last drawn, so turns too small by
// themselves add up until they reach the limit. A texture that is not created is redrawn whatever
// the angles.
void ImposterRenderTexture::UpdateImposters(Camera& camera)
{
    if (!m_IsSupported || m_ImposterCamera == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    const Vector3f angles = QuaternionToEuler(camera.GetGameObject().GetTransform().GetRotation());
    if (m_ImposterTexture->IsCreated() && std::isfinite(m_LastAngleX) && std::isfinite(m_LastAngleY) &&
        WrappedDifference(angles.x - m_LastAngleX) < kReRenderAngle && WrappedDifference(angles.y - m_LastAngleY) < kReRenderAngle)
        return;
    m_LastAngleX = angles.x;
    m_LastAngleY = angles.y;
    Transform& transform = m_ImposterCamera->GetGameObject().GetTransform();
    transform.SetLocalEulerAngles(Vector3f(angles.x * kEulerRadiansToDegrees, angles.y * kEulerRadiansToDegrees, 0.0f));
    // Read once the rotation is set. UpdateImposter moves the camera later, which leaves the axes
    // in this matrix valid.
    m_ImposterCameraMatrix = m_ImposterCamera->GetCameraToWorldMatrix();

    RenderManager& manager = GetRenderManager();
    Camera* previous = manager.GetCurrentCameraPtr();
    // The last strip drawn left a narrow viewport behind, and the clear has to cover the whole
    // texture.
    m_ImposterCamera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    m_ImposterCamera->SetClearFlags(2);
    manager.SetCurrentCamera(m_ImposterCamera);
    m_ImposterCamera->SetupRender(kRenderFlagSetRenderTarget);
    m_ImposterCamera->ClearNoSkybox(false);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
    for (size_t i = 0; i < m_ImposterRects.size() && i < m_Database->GetPrototypes().size(); ++i)
        UpdateImposter(m_ImposterRects[i], int(i));
    ++m_RenderCount;
    manager.SetCurrentCamera(previous);
    if (previous != nullptr)
        previous->StandaloneSetup();
}

// Aims at the middle of the tree's height and backs off along the view. With top 6, height 6 and
// width 5.7 the camera looks at y = 3 from 23.4 away, with half-height 3 and aspect 0.95.
// TreeRenderer::GenerateBillboardMesh sizes its quads by the same larger side, so the two must
// change together.
void ImposterRenderTexture::UpdateImposter(const Rectf& rect, int index)
{
    const TreeDatabase::Prototype& prototype = m_Database->GetPrototypes()[size_t(index)];
    Mesh* mesh = prototype.mesh.Get();
    if (prototype.imposterMaterials.empty() || mesh == nullptr || !(rect.width > 0.0f))
        return;
    Transform& transform = m_ImposterCamera->GetGameObject().GetTransform();
    transform.SetPosition(Vector3f(0, prototype.treeTop - prototype.treeHeight * 0.5f, 0));
    transform.SetPosition(transform.GetPosition() +
                          transform.TransformDirection(Vector3f(0, 0, -2.0f * (prototype.treeHeight + prototype.treeWidth))));
    m_ImposterCamera->SetClearFlags(4);
    m_ImposterCamera->SetNormalizedViewportRect(rect);
    m_ImposterCamera->SetAspect(std::min(prototype.treeAspectRatio, 1.0f));
    m_ImposterCamera->SetOrthographicSize(std::max(prototype.treeWidth, prototype.treeHeight) * 0.5f);
    m_ImposterCamera->SetupRender(kRenderFlagSetRenderTarget);
    for (size_t k = 0; k < prototype.imposterMaterials.size(); ++k)
    {
        Tovix::Material* material = prototype.imposterMaterials[k];
        if (material == nullptr || k >= mesh->GetSubMeshCount())
            continue;
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            if (!CheckShouldRenderPass(pass, *material))
                continue;
            if (const ChannelAssigns* channels = material->SetPass(pass))
                DrawUtil::DrawMesh(*channels, *mesh, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), int(k));
        }
    }
}
