/*
 * Keeps all flares in numbered slots, with one fade value per slot for each registered camera, and
 * draws them through one material. m_Flares and every array in m_FadeValues share the slot as
 * index and must stay equally long, so adding a slot extends each array and adding a camera sizes
 * its array to the slots. RenderFlares first calls Update, which moves the current camera's fades
 * by a view test and a ray, then draws the flares whose fade is above 0. A camera that was not
 * added gets neither.
 */
#include "Runtime/Camera/FlareManager.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Shaders/Assets/InternalMaterial.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kDirectionalRayLength = 10000.0f;

int gFlareMaterialID = 0;

Tessaline::FastPropertyName FlareTextureName()
{
    return Tessaline::MakeFastPropertyName("_FlareTexture");
}

Camera* CurrentCamera()
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
}

// Points exactly on the border count as outside, and so does a NaN coordinate, as it fails each
// comparison.
bool InsideViewport(const Vector3f& viewport)
{
    return viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f;
}
} // namespace

Tovix::Material* GetFlareMaterial()
{
    // Made again when the project's shader is another than the one it was made for.
    return GetInternalMaterial("Hidden/Internal-Flare", gFlareMaterialID);
}

FlareManager& FlareManager::Get()
{
    // Held by pointer and not deleted here, so no destructor runs for it at exit and late callers
    // still find it.
    static FlareManager* s_FlareManager = new FlareManager();
    // Asked for on each call, so a shader that appears later still gets its material.
    GetFlareMaterial();
    return *s_FlareManager;
}

// The returned index is the owner's handle, so slots are reused in place and not shifted.
int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
        if (!m_Flares[i].used)
        {
            // The default entry marks the slot as used. Its ignoreLayers has all bits set, so
            // Update passes over it until UpdateFlare supplies real masks.
            m_Flares[i] = FlareEntry();
            // Without this the new flare would start with the visibility of the slot's previous
            // owner.
            for (auto& camera : m_FadeValues)
                camera.second[i] = 0.0f;
            return int(i);
        }
    m_Flares.push_back(FlareEntry());
    for (auto& camera : m_FadeValues)
        camera.second.push_back(0.0f);
    return int(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int slot, Flare* flare, const Vector3f& position, bool directional, float brightness,
                               const ColorRGBAf& color, float fadeSpeed, unsigned layerMask, unsigned ignoreLayers)
{
    if (slot < 0 || size_t(slot) >= m_Flares.size())
        return;
    FlareEntry& entry = m_Flares[size_t(slot)];
    // The instance ID is kept instead of the pointer, and drawing looks the object up each time; 0
    // stands for no flare.
    entry.flare = flare != nullptr ? flare->GetInstanceID() : 0;
    entry.position = position;
    entry.directional = directional;
    entry.brightness = brightness;
    entry.color = color;
    entry.fadeSpeed = fadeSpeed;
    entry.layerMask = layerMask;
    entry.ignoreLayers = ignoreLayers;
}

void FlareManager::DeleteFlare(int slot)
{
    // Only the flag changes: erasing the entry would renumber the slots that other owners hold.
    if (slot >= 0 && size_t(slot) < m_Flares.size())
        m_Flares[size_t(slot)].used = false;
}

void FlareManager::AddCamera(int cameraInstanceID)
{
    m_FadeValues[cameraInstanceID].assign(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(int cameraInstanceID)
{
    m_FadeValues.erase(cameraInstanceID);
}

const std::vector<float>* FlareManager::GetFadeValues(int cameraInstanceID) const
{
    auto found = m_FadeValues.find(cameraInstanceID);
    return found != m_FadeValues.end() ? &found->second : nullptr;
}

void FlareManager::Update()
{
    Camera* camera = CurrentCamera();
    if (camera == nullptr || m_Flares.empty())
        return;
    auto found = m_FadeValues.find(camera->GetInstanceID());
    if (found == m_FadeValues.end())
        return;
    std::vector<float>& fades = found->second;
    const TimeManager* time = GetTimeManagerPtr();
    // Outside play mode a whole second passes per update, so at the default speed of 3 a fade
    // reaches its target at once.
    const float delta = IsWorldPlaying() && time != nullptr ? time->GetDeltaTime() : 1.0f;
    const Vector3f eye = camera->GetPosition();
    IRaycast* raycast = GetRaycastInterface();
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        // A flare whose layers are all ignored is passed over and keeps its fade. Layers 6 with
        // ignored layers 4 leave 2, so that one is handled.
        if (!entry.used || (entry.layerMask & ~entry.ignoreLayers) == 0)
            continue;
        const float step = entry.fadeSpeed * delta;
        float target = 0.0f;
        bool inView;
        Ray ray;
        float length;
        if (entry.directional)
        {
            inView = InsideViewport(camera->WorldToViewportPoint(eye + entry.position));
            ray = Ray(eye, -entry.position);
            length = kDirectionalRayLength;
        }
        else
        {
            const Vector3f viewport = camera->WorldToViewportPoint(entry.position);
            inView = viewport.z < camera->GetFar() && InsideViewport(viewport);
            const Vector3f toFlare = entry.position - eye;
            // World positions reach past 1.8e19, where a float square overflows.
            const double wide = MagnitudeNoOverflow(toFlare);
            length = DoubleToFloatSaturated(wide);
            // A flare exactly at the eye has no direction; a fixed one stands in, with length 0.
            ray = Ray(eye, wide > 0.0 ? DivideNoOverflow(toFlare, wide) : Vector3f(0, 0, 1));
        }
        if (inView)
        {
            target = 1.0f;
            HitInfo hit;
            // The ray ends at a positioned flare, so colliders behind it do not hide it, and
            // colliders on ignored layers do not either. Without a raycast interface a flare in
            // view counts as visible.
            if (raycast != nullptr && raycast->Raycast(ray, length, int(~entry.ignoreLayers), hit))
                target = 0.0f;
        }
        float& fade = fades[i];
        // Hiding takes twice as long as appearing. With speed 3 and a frame of 0.02 seconds, the
        // fade rises by 0.06 or falls by 0.03, and the clamps keep it within 0 and 1.
        if (target > fade)
            fade = std::min(1.0f, fade + step);
        else if (target < fade)
            fade = std::max(0.0f, fade - step / 2.0f);
    }
}

void FlareManager::RenderFlares()
{
    Tovix::Material* material = GetFlareMaterial();
    Shader* shader = material != nullptr ? material->GetShaderPPtr() : nullptr;
    Camera* camera = CurrentCamera();
    // These tests come before any device state is touched, so leaving here needs no restoring.
    if (shader == nullptr || camera == nullptr || GetFadeValues(camera->GetInstanceID()) == nullptr)
        return;
    // A directional flare has no place of its own, so it is drawn at this distance, beyond the
    // near plane: near 0.3 gives 0.6.
    const float spriteDepth = 2.0f * camera->GetNear();
    Update();
    // The array was found above and Update does not remove it, so the lookup inserts nothing.
    const std::vector<float>& fades = m_FadeValues[camera->GetInstanceID()];

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // Flare::Render writes view-space positions, so the view matrix must be identity while it
    // draws. The saved matrices go back at the end.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const Tovix::Texture* boundTexture = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        if (!entry.used || fades[i] <= 0.0f)
            continue;
        // An ID that resolves to nothing, or to an object of another type, gives null and the slot
        // is skipped.
        Flare* flare = dynamic_cast<Flare*>(Object::IDToPointer(entry.flare));
        Tovix::Texture* texture = flare != nullptr ? flare->GetTexture() : nullptr;
        if (texture == nullptr)
            continue;
        // The stored direction points away from the flare, so it is negated, and it is turned
        // without the camera's translation.
        const Vector3f p = entry.directional ? worldToCamera.MultiplyVector3(-entry.position * spriteDepth)
                                             : worldToCamera.MultiplyPoint3(entry.position);
        // Neighbouring flares with the same texture share one pass setup: textures A, A, B, A set
        // the pass three times. The texture is set before the pass so that the pass can pick it
        // up.
        if (texture != boundTexture)
        {
            if (Tessaline::g_GlobalProperties != nullptr)
                Tessaline::g_GlobalProperties->SetTexture(FlareTextureName(), texture);
            channels = material->SetPassWithShader(0, shader, 0);
            boundTexture = texture;
        }
        // If the pass could not be set, the flares sharing that texture are skipped until another
        // texture comes up.
        if (channels != nullptr)
            flare->Render(p, fades[i] * entry.brightness, entry.color, *channels);
    }
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}
