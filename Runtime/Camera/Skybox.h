#pragma once
// The skybox: a material drawn as a huge cube centred on the eye, behind the
// scene. The component lets one camera draw its own material instead of the
// render settings' one; RenderSkybox is the one routine every skybox draw
// goes through. A shader whose active sub-shader has exactly six passes is a
// six-sided skybox (face i with pass i); any other count draws the whole
// cube per pass, the positions doubling as cube-map directions.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

class Camera;
namespace Tovix
{
class Material;
}

class Skybox : public Behaviour
{
    REGISTER_DERIVED_CLASS(Skybox, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Found by querying the camera's game object, not through a manager.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Null when unset or unresolvable.
    Tovix::Material* GetMaterial() const;
    void SetMaterial(Tovix::Material* material);

    // Nothing for a null material. Leaves the device's world, view and
    // projection matrices as it found them.
    static void RenderSkybox(Tovix::Material* material, const Camera& camera);

private:
    PPtr<Tovix::Material> m_CustomSkybox;
};

// The skybox behind a script's own drawing: the camera's skybox projection
// and view on the device, depth and stencil cleared when asked, then the
// camera's skybox. Nothing without a camera or a skybox material.
void ClearWithSkybox(bool clearDepth, const Camera* camera);
