// Caster culling and parts over a culled scene: only materials with a
// caster pass make parts, an off-view caster between the light and the view
// is kept without growing the bounds of the casters in view, and casters
// the light cannot reach are dropped.
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Tests/LightTestSupport.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
class ShadowCasterPartsTest : public RenderLoopTest
{
};
} // namespace

TEST_F(ShadowCasterPartsTest, PartsOnlyForCasterPassesAndOffViewCastersKept)
{
    ScopedQualitySettings quality;
    quality.Level().shadowDistance = 50.0f;
    quality.Level().shadowProjection = 0;
    Tovix::Material* casting = MakeMaterial(MakeShader(
        "Shader \"Casting\" { SubShader { Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (1,1,1,1) } "
        "Pass { Color (1,1,1,1) } } }"));
    Tovix::Material* plain = MakeMaterial(MakeUnlitShader("Plain", ""));

    Camera& camera = NewListeningCamera();
    TestRenderer& noPass = NewRenderer(Vector3f(-2, 0, 10), {plain});
    TestRenderer& inView = NewRenderer(Vector3f(2, 0, 10), {plain, casting});
    TestRenderer& above = NewRenderer(Vector3f(0, 30, 10), {casting}); // off view, between the light and the view
    TestRenderer& below = NewRenderer(Vector3f(0, -30, 10), {casting}); // its shadow falls away from the view
    for (TestRenderer* r : {&noPass, &inView, &above, &below})
    {
        r->SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
        r->SetCastShadows(true);
    }
    Renderer::UpdateAllRenderersInternal();
    Light& light = NewLight(kLightDirectional, Vector3f(0, 50, 10));
    light.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(1.5707963f, 0, 0))); // straight down

    CullResults results;
    camera.Cull(results);
    const ShadowCullData& data = results.shadowCullData;
    CullingOutput output;
    CreateCullingOutput(results.sceneCullParameters.renderers, output);
    CullShadowCasters(light, data, false, output);
    MinMaxAABB bounds;
    ShadowCasters casters;
    ShadowCasterParts parts;
    GenerateShadowCasterParts(light, data, output, bounds, casters, parts);
    DestroyCullingOutput(output);

    std::vector<const BaseRenderer*> kept;
    for (const ShadowCasterData& caster : casters)
        kept.push_back(caster.node->renderer);
    ASSERT_EQ(2u, casters.size());
    EXPECT_NE(kept.end(), std::find(kept.begin(), kept.end(), static_cast<BaseRenderer*>(&inView)));
    EXPECT_NE(kept.end(), std::find(kept.begin(), kept.end(), static_cast<BaseRenderer*>(&above)));
    ASSERT_EQ(2u, parts.size());
    for (const ShadowCasterData& caster : casters)
    {
        ASSERT_EQ(caster.partsStart + 1, caster.partsEnd);
        EXPECT_EQ(casting, parts[caster.partsStart].material);
        // The in-view renderer's caster material is its second slot.
        if (caster.node->renderer == &inView)
        {
            EXPECT_EQ(1, parts[caster.partsStart].subMeshIndex);
        }
    }
    // Only the caster the camera sees grows the bounds.
    EXPECT_NEAR(2.0f, bounds.GetCenter().x, 1e-4f);
    EXPECT_NEAR(0.0f, bounds.GetCenter().y, 1e-4f);
    DestroyHierarchy(light.GetGameObject());
}
