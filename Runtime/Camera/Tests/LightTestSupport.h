#pragma once
// Lights on game objects of the test scene, woken as if created from code,
// and a camera frame for light culling without a camera component.

#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"

#include <gtest/gtest.h>
#include <vector>

// Stored fields set past their setters, as a damaged or old file would.
struct LightTestAccess
{
    static float& SpotAngle(Light& light) { return light.m_SpotAngle; }
    static int& Type(Light& light) { return light.m_Type; }
    static float& Range(Light& light) { return light.m_Range; }
    static float& CookieSize(Light& light) { return light.m_CookieSize; }
    static float& Intensity(Light& light) { return light.m_Intensity; }
};
inline float& LightTestAccessSpotAngle(Light& light) { return LightTestAccess::SpotAngle(light); }
inline int& LightTestAccessType(Light& light) { return LightTestAccess::Type(light); }

inline Light& NewLight(LightType type, const Vector3f& position, float range = 10.0f)
{
    Tovix::GameObject& go = NewGameObject("Light");
    go.GetTransform().SetPosition(position);
    Light* light = static_cast<Light*>(Object::Produce(ClassID(Light), 0, kMemBaseObject, kCreateObjectDefault));
    light->Reset();
    go.AddComponentInternal(light);
    light->SetType(type);
    light->SetRange(range);
    light->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *light;
}

// A camera at the origin looking down -z: 90 degrees, square, near 1, far 100.
struct LightCullCamera
{
    SceneCullingParameters params{};
    ShadowCullData cullData;

    LightCullCamera()
    {
        Matrix4x4f projection;
        projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        cullData.actualWorldToClip = projection;
        cullData.cameraNear = 1.0f;
        cullData.cameraFar = 100.0f;
        cullData.projectionNear = 1.0f;
        cullData.eyePos = Vector3f(0.0f, 0.0f, 0.0f);
        cullData.viewDir = Vector3f(0.0f, 0.0f, -1.0f);
        cullData.shadowDistance = 50.0f;
        ExtractProjectionPlanes(projection, params.planes);
        params.planeCount = 6;
        for (int i = 0; i < 6; ++i)
            cullData.shadowCullPlanes[i] = params.planes[i];
        cullData.shadowCullPlanes[5].SetNormalAndPosition(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, -50.0f));
    }

    void Cull(ActiveLights& out) const { FindAndCullActiveLights(params, cullData, out); }
};

// Destroys the lights it was given, so that the light manager's list is empty
// again after each test.
class LightTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSceneForTests(); }
    void TearDown() override
    {
        for (Light* light : m_Lights)
            DestroyHierarchy(light->GetGameObject());
        m_Lights.clear();
        EXPECT_EQ(nullptr, GetLightManager().GetFirstLight());
    }

    Light& Add(LightType type, const Vector3f& position, float range = 10.0f)
    {
        Light& light = NewLight(type, position, range);
        m_Lights.push_back(&light);
        return light;
    }

    std::vector<Light*> m_Lights;
};
