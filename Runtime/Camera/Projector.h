#pragma once
// A projector throws its material onto the renderers inside its own view
// volume, like a slide projector: decals, blob shadows, cookies. While
// enabled it is a camera renderable at its material's queue; each camera
// that renders calls it with its cull results, and the projector draws every
// visible renderer whose bounds touch its frustum again with each pass of
// its material, handing the shaders "_Projector", "_ProjectorDistance" and
// "_ProjectorClip". It looks along its local +z. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class Shader;
namespace Tovix
{
class Material;
}

// One drawing of one projector.
struct ProjectorRenderSettings
{
    Matrix4x4f projectorMatrix; // texture coordinates across the volume
    Matrix4x4f distanceMatrix;  // first component: depth / far
    Matrix4x4f clipMatrix;      // first component: 0 at near, 1 at far
    Matrix4x4f frustumMatrix;   // world to the projector's clip space
    Tovix::Material* material = nullptr;
    Shader* shader = nullptr;
    int subShaderIndex = 0;
    int passCount = 0;
};

class Projector : public Behaviour, public Renderable
{
    REGISTER_DERIVED_CLASS(Projector, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The older stored names of two fields.
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void CheckConsistency() override;
    // The queue is chosen here: a material changed later keeps the old one
    // until the projector is enabled again.
    void AddToManager() override;
    void RemoveFromManager() override;
    void RenderRenderable(const CullResults& cullResults) override;

    void SetupProjectorSettings(Tovix::Material* material, ProjectorRenderSettings& settings);
    Matrix4x4f CalculateProjectionMatrix() const;
    Matrix4x4f GetProjectorToPerspectiveMatrix() const;

    // Setters store the value as given, without the repairs of loading.
    float GetNearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float value) { m_NearClipPlane = value; }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float value) { m_FarClipPlane = value; }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers; }
    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers = layers; }
    Tovix::Material* GetMaterial() const;
    void SetMaterial(Tovix::Material* material);
    // Stores the reference as given, whether or not the object exists.
    void SetMaterialInstanceID(int instanceID) { m_Material.SetInstanceID(instanceID); }

private:
    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    PPtr<Tovix::Material> m_Material;
    uint32_t m_IgnoreLayers;
};
