/*
 * Describes the sample's first level as a list of object rows, then fills the objects made from
 * them with components, assets and settings. The Entry enum ties the two steps together: a row's
 * place in SampleFirstLevelObjects is the index that BuildLevel uses. MakeSampleFirstLevelContent
 * packs BuildLevel and ConfigureManager into callbacks for the code that writes the level.
 * BuildLevel makes shared pieces, such as the cube mesh, and passes them to one helper per larger
 * object; a helper's failure ends the build. Whether the sparks collide is a file-wide switch that
 * must be set before the build.
 */
#include "Tools/SampleGame/SampleScene.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/ParticleSystem/Component/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceArchive.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/kinemar/generic/ValueArray.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"
#include "Tools/AnimatorContent/ControllerMaker.h"
#include "Tools/AnimatorContent/GenericClipMaker.h"
#include "Tools/AnimatorContent/HumanoidMaker.h"
#include "Tools/DataFolderWriter/BuiltinResourcesFile.h"
#include "Tools/DataFolderWriter/PrimitiveMeshes.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"
#include "Tools/SampleGame/SampleGameplay.h"
#include "Runtime/Input/InputManager.h"
#include "Tools/SampleGame/SampleInputNames.h"
#include "Tools/SampleGame/SampleNetSession.h"
#include "Tools/SampleGame/SamplePanelPackage.h"
#include "Tools/SampleGame/SampleSceneLayout.h"
#include "Tools/SampleGame/SampleSceneMaker.h"
#include "Tools/SampleGame/SampleTerrain.h"

#include "External/FMOD/Tests/Writer/AudioFixtureWriter.h"

#include <cmath>
#include <vector>

using namespace SampleScene;

namespace
{
// Each value is both a row number in SampleFirstLevelObjects and an index into the built objects,
// so a new value needs a row at the same place. The named objects run from 0 to 20.
enum Entry
{
    kMain,
    kGround,
    kPlayer,
    kLight,
    kBadge,
    kTitle,
    kCrate,
    kGoal,
    kPanel,
    kPendulum,
    kNavWalker,
    kPillar,
    kLamp,
    kSparks,
    kTerrain,
    kTreePrefab,
    kUI,
    kPole,
    kBanner,
    kSpinner,
    kWalker,
    // Then the game's objects (SampleGameplay.h), then the walker's bones in
    // the rig's row order, then one cube below each.
    kGameplayFirst,
    // 21 + 28 = 49: bone i is object 49 + i, and its cube lies one bone count further on.
    kWalkerBones = kGameplayFirst + kGameplayEntryCount
};

// Taken from the rig's table, so the size test in BuildLevel and the bone and cube ranges follow a
// change to the rig.
size_t WalkerBoneCount()
{
    return AnimatorContent::HumanoidRigRows().size();
}


// Makes a square texture; `pixels` must hold size * size colours, row after row.
Texture2D* MakeTexture(Maker& maker, int size, const std::vector<ColorRGBA32>& pixels, const char* name)
{
    Texture2D* texture = maker.Make<Texture2D>(ClassID(Texture2D));
    if (texture == nullptr || !texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1, 0))
        return nullptr;
    texture->SetName(name);
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    return texture;
}

// Integer division turns pixels into cells. With 64 pixels and 8 cells a cell is 8 wide: pixel (9,
// 0) is in cells 1 + 0, odd, and takes kCheckerB; pixel (9, 9) gives 2, even, and takes kCheckerA.
// The size should be a multiple of the cell count to keep the cells equal.
Texture2D* MakeCheckerTexture(Maker& maker)
{
    const int cell = kCheckerSize / kCheckerCells;
    std::vector<ColorRGBA32> pixels;
    for (int y = 0; y < kCheckerSize; ++y)
        for (int x = 0; x < kCheckerSize; ++x)
            pixels.push_back(ToColor32(((x / cell + y / cell) % 2 == 0) ? kCheckerA : kCheckerB));
    return MakeTexture(maker, kCheckerSize, pixels, "Checker");
}

// A white frame around a plain field. With a size of 32 and a border of 2, columns and rows 0, 1,
// 30 and 31 are white.
Texture2D* MakeBadgeTexture(Maker& maker)
{
    std::vector<ColorRGBA32> pixels;
    for (int y = 0; y < kBadgeSize; ++y)
        for (int x = 0; x < kBadgeSize; ++x)
        {
            const bool border = x < kBadgeBorder || y < kBadgeBorder || x >= kBadgeSize - kBadgeBorder ||
                                y >= kBadgeSize - kBadgeBorder;
            pixels.push_back(border ? ColorRGBA32(255, 255, 255, 255) : ToColor32(kBadgeColor));
        }
    return MakeTexture(maker, kBadgeSize, pixels, "Badge");
}


// Additive sparks in their vertex colour; parsed by the player.
const char* const kSparksShaderText = R"(Shader "Sample/Sparks" {
    SubShader {
        Tags { "Queue" = "Transparent" }
        Pass { ZWrite Off Cull Off Lighting Off Fog { Mode Off } Blend SrcAlpha One BindChannels { Bind "vertex", vertex Bind "color", color } }
    }
})";

// Read when AddSparks runs; the value stays for later builds in the same process until it is set
// again.
bool gSparksCollide = false;

// `material` is the sparks' additive material, for others to share.
bool AddSparks(Maker& maker, Tovix::GameObject& go, std::vector<Object*>& assets, Tovix::Material*& material)
{
    // The pieces are made before the one null test, so `material` may already be set when the
    // result is false.
    Shader* shader = maker.Make<Shader>(ClassID(Shader));
    material = maker.Make<Tovix::Material>(ClassID(Material));
    ParticleSystem* system = maker.Add<ParticleSystem>(go, ClassID(ParticleSystem));
    ParticleSystemRenderer* renderer = maker.Add<ParticleSystemRenderer>(go, ClassID(ParticleSystemRenderer));
    if (shader == nullptr || material == nullptr || system == nullptr || renderer == nullptr)
        return false;
    // Repeats the name inside the shader text; keep the two alike.
    shader->SetName("Sample/Sparks");
    shader->SetScriptDontDirty(kSparksShaderText);
    material->SetName("Sparks");
    material->SetShader(shader);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Tovix::Material>(material), 0);
    renderer->SetCastShadows(false);
    renderer->SetReceiveShadows(false);

    ParticleSystemReadOnlyState& settings = system->GetReadOnlyState();
    // The fixed seed makes the sparks repeat from run to run. Prewarming starts the system as if
    // it had already run a whole cycle, so the first frame shows sparks; it needs looping to be
    // on.
    settings.randomSeed = kSparksSeed;
    settings.prewarm = true;
    settings.looping = true;
    system->SetEmissionRate(kSparksRate);
    system->SetStartLifeTime(kSparksLifetime);
    system->SetStartSpeed(kSparksSpeed);
    system->SetStartSize(kSparksSize);
    system->GetInitialModule().GetColor().maxColor = ToColor32(kSparksColor);
    system->GetShapeModule().SetType(ShapeModule::kCone);
    system->GetShapeModule().SetAngle(kSparksConeAngle);
    system->GetShapeModule().SetRadius(0.05f);
    // Collision brings gravity with it, so that the rising sparks come back down and can hit
    // something.
    if (gSparksCollide)
    {
        CollisionModule& collision = system->GetCollisionModule();
        collision.SetEnabled(true);
        collision.SetType(CollisionModule::kWorldCollision);
        collision.SetSendCollisionMessages(true);
        system->SetGravityModifier(1.0f);
    }
    // The cone opens along +z: turned to rise.
    go.GetTransform().SetPosition(ToVector(kSparksCentre));
    // Minus 90 degrees about x turns +z to +y. The factor is needed because EulerToQuaternion
    // takes radians.
    go.GetTransform().SetRotation(EulerToQuaternion(Vector3f(-90.0f * kDegrees, 0.0f, 0.0f)));
    assets.insert(assets.end(), {shader, material});
    return true;
}

// A two-part input gets the value in both parts: the size becomes (6, 6), while the seed becomes
// (3, 0).
SubstanceInput PanelInput(const char* name, int internalType, uint32_t identifier, float value)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.internalIdentifier = identifier;
    input.value.scalar[0] = value;
    input.value.scalar[1] = internalType == kSubstanceInputInteger2 ? value : 0.0f;
    return input;
}

// The panel's package, its material (generated when the level loads, over
// the lit shader) and the material's two outputs; the gradient is its
// texture.
bool AddPanel(Maker& maker, Tovix::GameObject& go, Shader* lit, Mesh* quad, std::vector<Object*>& assets)
{
    SubstanceArchive* package = maker.Make<SubstanceArchive>(ClassID(SubstanceArchive));
    ProceduralMaterial* material = maker.Make<ProceduralMaterial>(ClassID(ProceduralMaterial));
    if (package == nullptr || material == nullptr || quad == nullptr)
        return false;
    const std::vector<uint8_t> data = WriteSamplePanelPackage();
    package->SetName("Panel");
    package->SetPackageData(data.data(), data.size());
    material->SetName("Panel");
    material->SetShader(lit);
    material->SetSubstancePackage(package);
    // Selects the graph by name, so it must equal the prototypeName that SamplePanelGraph sets.
    material->SetPrototypeName("Panel");
    material->SetLoadingBehavior(kProceduralGenerate);
    // Both are log2 values: 6 stands for 64 pixels a side.
    material->SetStoredSize(kPanelOutputSizeLog2, kPanelOutputSizeLog2);
    // Names, types, identifiers and values repeat the inputs declared in SamplePanelGraph; a
    // change there has to be made here as well.
    material->GetSubstanceInputs() = {
        PanelInput("$outputsize", kSubstanceInputInteger2, kPanelSizeInput, float(kPanelOutputSizeLog2)),
        PanelInput("$randomseed", kSubstanceInputInteger, kPanelSeedInput, float(kPanelSeed))};
    // White leaves the texture's own colours untinted.
    material->GetSavedProperties().m_Colors[Tessaline::MakeFastPropertyName("_Color")] = ColorRGBAf(1, 1, 1, 1);
    assets.insert(assets.end(), {package, material});
    for (uint32_t output : {kPanelGradient, kPanelNoise})
    {
        ProceduralTexture* texture = maker.Make<ProceduralTexture>(ClassID(ProceduralTexture));
        if (texture == nullptr)
            return false;
        texture->SetName(output == kPanelGradient ? "Panel_gradient" : "Panel_noise");
        // The output's identifier goes in the upper 32 bits, 311 or 312 here. The widening must
        // come before the shift, since shifting a 32-bit value by 32 is undefined.
        texture->SetSubstanceTextureUID(uint64_t(output) << 32);
        texture->SetSubstanceFormat(1); // raw RGBA
        texture->SetMipmapCountRequested(1);
        texture->SetAlphaSourceIsGrayscale(false);
        // The link runs both ways: the texture points to its material here, and the material lists
        // the texture just below.
        texture->SetSubstanceMaterialPPtr(PPtr<ProceduralMaterial>(material));
        texture->FixNormalUsageAndFormatAtRuntime();
        material->GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(texture));
        // The noise is stored with the material as its second output, but the panel shows the
        // gradient alone.
        if (output == kPanelGradient)
            material->GetSavedProperties().m_TexEnvs[Tessaline::MakeFastPropertyName("_MainTex")].m_Texture =
                PPtr<Tovix::Texture>(texture);
        assets.push_back(texture);
    }
    if (!AddMeshRenderer(maker, go, quad, material, false))
        return false;
    // The flag passed to AddMeshRenderer deals with casting shadows, so receiving them is switched
    // off separately.
    MeshRenderer* renderer = go.QueryComponent<MeshRenderer>();
    if (renderer != nullptr)
        renderer->SetReceiveShadows(false);
    go.GetTransform().SetPosition(ToVector(kPanelCentre));
    go.GetTransform().SetLocalScale(Vector3f(kPanelSize, kPanelSize, 1.0f));
    return true;
}

// The mesh baked over "Ground": one tile of 10 x 10 one-metre cells on the
// plane, handed to the level's navigation settings.
NavMesh* MakeGroundNavMesh(Maker& maker)
{
    NavGridLayout layout;
    layout.cellsPerTile = 10;
    layout.maxPolys = 128;
    // Ten one-metre cells from -5 reach to 5 in x and z, which centres the tile on the world's
    // origin.
    layout.origin[0] = -5.0f;
    layout.origin[2] = -5.0f;
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The bytes are built first, so a failed bake leaves no empty NavMesh object behind.
    if (!BuildNavMeshSetBytes(MakeNavGridSet(layout), bytes, error))
        return nullptr;
    NavMesh* navmesh = maker.Make<NavMesh>(ClassID(NavMesh));
    if (navmesh == nullptr)
        return nullptr;
    navmesh->SetName("NavMesh");
    navmesh->SetData(bytes.data(), bytes.size());
    return navmesh;
}

// One second of the tone, encoded as the authoring tool stores a clip.
AudioClip* MakeToneClip(Maker& maker)
{
    // As many samples as the rate has per second, so exactly one second. A whole number of hertz
    // then ends on a completed cycle, which lets the cube's hum loop without a jump.
    return MakeVorbisClip(maker, "Tone", MakeSine(kToneRate, 1, kToneRate, kToneHz, kToneAmplitude), true);
}

// The pendulum's looping swing with its event, as the authoring tool stores a
// legacy clip.
AnimationClip* MakeSwingClip(Maker& maker)
{
    AnimationClip* clip = maker.Make<AnimationClip>(ClassID(AnimationClip));
    if (clip == nullptr)
        return nullptr;
    clip->SetName("Swing");
    // The Animation component plays legacy clips; the clips for Animators are made through
    // AnimatorContent instead.
    clip->SetAnimationType(AnimationClip::kLegacy);
    clip->SetWrapMode(2); // loop
    AnimationCurveQuat rotation;
    for (int i = 0; i < kPendulumKeyCount; ++i)
    {
        // The swing is about z alone, so x and y stay 0. The same slope on both sides of a key
        // keeps the motion smooth through it.
        const SwingKey key = PendulumKey(i);
        KeyframeTpl<Quaternionf> frame;
        frame.time = key.time;
        frame.value = Quaternionf(0.0f, 0.0f, key.z, key.w);
        frame.inSlope = frame.outSlope = Quaternionf(0.0f, 0.0f, key.zSlope, key.wSlope);
        rotation.AddKey(frame);
    }
    clip->AddRotationCurve(rotation, "");
    // The event calls a script method by name on the pendulum's object, so "Swing" must match a
    // method there. It fires once in each pass of the loop.
    AnimationEvent swing;
    swing.time = kPendulumEventTime;
    swing.functionName = "Swing";
    swing.intParameter = 1;
    clip->AddRuntimeEvent(swing);
    return clip;
}

// The lamp: the sphere turned by the start angle about z around its pivot,
// its hinge's anchor at the pivot (in the sphere's scaled local space).
bool AddLamp(Maker& maker, Tovix::GameObject& lamp, Shader* lit, std::vector<Object*>& assets)
{
    Mesh* sphere = MakePrimitive(maker, "New-Sphere.fbx", "Sphere");
    Tovix::Material* material = MakeLitMaterial(maker, lit, "Lamp", ToColor(kLampColor), nullptr);
    if (!AddMeshRenderer(maker, lamp, sphere, material, false))
        return false;
    SphereCollider* collider = maker.Add<SphereCollider>(lamp, ClassID(SphereCollider));
    Rigidbody* body = maker.Add<Rigidbody>(lamp, ClassID(Rigidbody));
    Tovix::HingeJoint* hinge = maker.Add<Tovix::HingeJoint>(lamp, ClassID(HingeJoint));
    if (collider == nullptr || body == nullptr || hinge == nullptr)
        return false;
    const float angle = kLampStartAngle * kDegrees;
    Transform& t = lamp.GetTransform();
    // The offset has length kLampLength at any angle: 30 degrees and a length of 1 give (0.5,
    // -0.866), to the right of the pivot and below it.
    t.SetPosition(ToVector(kLampPivot) + Vector3f(kLampLength * std::sin(angle), -kLampLength * std::cos(angle), 0.0f));
    // The same angle as in the position, so the sphere's local up points at the pivot. If the two
    // differed, the anchor below would miss it.
    t.SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, angle)));
    t.SetLocalScale(Vector3f(kLampSize, kLampSize, kLampSize));
    // The start rotation is about z as well, so this local axis is also the world's z and the lamp
    // swings in the x-y plane.
    hinge->SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
    // The scale multiplies the anchor back to kLampLength: a length of 1 and a size of 0.25 give
    // 4, and 4 * 0.25 = 1. Setting it unscaled would put the pivot too near the sphere.
    hinge->SetAnchor(Vector3f(0.0f, kLampLength / kLampSize, 0.0f));
    assets.insert(assets.end(), {sphere, material});
    return true;
}

// The banner's square grid in its game object's space, hanging down from
// the middle of its top edge, facing -z, with texture coordinates.
Mesh* MakeBannerMesh(Maker& maker)
{
    Mesh* mesh = maker.Make<Mesh>(ClassID(Mesh));
    if (mesh == nullptr)
        return nullptr;
    std::vector<Vector3f> vertices, normals;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    // Vertices per side, so n - 1 cells: 8 would give 64 vertices, 49 cells and 294 indices. It
    // must be at least 2, because n - 1 is a divisor, and at most 256, because the indices have 16
    // bits.
    const int n = kBannerGrid;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
        {
            // Row 0 is the top edge: v grows downwards, so y runs from 0 to -kBannerSize while x
            // runs half a banner to either side of the middle. The texture's v is flipped to 1 -
            // v, so the top row gets 1.
            const float u = float(c) / float(n - 1), v = float(r) / float(n - 1);
            vertices.emplace_back(kBannerSize * (u - 0.5f), -kBannerSize * v, 0.0f);
            normals.emplace_back(0.0f, 0.0f, -1.0f);
            uvs.emplace_back(u, 1.0f - v);
        }
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c)
        {
            // The cell's corners are a top left, b top right, d bottom left and e bottom right.
            // With n = 8, row 1 and column 2 give 10, 11, 18 and 19.
            const uint16_t a = uint16_t(r * n + c), b = uint16_t(a + 1), d = uint16_t(a + n), e = uint16_t(d + 1);
            // Clockwise as the camera on the -z side sees it, so the Diffuse
            // pass's back-face culling keeps it: (bottom left, top right,
            // bottom right), (bottom left, top left, top right).
            indices.insert(indices.end(), {d, b, e, d, a, b});
        }
    mesh->SetName("Banner");
    mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetUv(0, uvs.data(), uint32_t(uvs.size()));
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}

// The pole: a thin bar along the banner's top edge, with a small box
// collider around each top corner; the banner's cloth is fastened to both.
bool AddBanner(Maker& maker, Tovix::GameObject& pole, Tovix::GameObject& banner, Shader* lit, Shader* diffuse, Mesh* cube,
               std::vector<Object*>& assets)
{
    const float thickness = 0.05f;
    // A tenth longer than the banner, so the bar sticks out by a twentieth of the banner's size at
    // each end.
    const float length = kBannerSize * 1.1f;
    Tovix::Material* poleMaterial = MakeLitMaterial(maker, lit, "Pole", ToColor(kCrateColor), nullptr);
    if (!AddMeshRenderer(maker, pole, cube, poleMaterial, false))
        return false;
    pole.QueryComponent<MeshRenderer>()->SetReceiveShadows(false);
    pole.GetTransform().SetPosition(ToVector(kBannerTop));
    pole.GetTransform().SetLocalScale(Vector3f(length, thickness, thickness));
    ClothAttachment attachments[2];
    for (int side = 0; side < 2; ++side)
    {
        BoxCollider* corner = maker.Add<BoxCollider>(pole, ClassID(BoxCollider));
        if (corner == nullptr)
            return false;
        // In the bar's scaled space: 0.1 across the corner, 0.08 high and deep.
        corner->SetSize(Vector3f(0.1f / length, 0.08f / thickness, 0.08f / thickness));
        // Half a banner over the bar's length is 0.5 / 1.1 = 0.4545, inside the bar's own 0.5. The
        // bar's scale turns it back into half a banner, so each box is centred on a top corner of
        // the cloth.
        corner->SetCenter(Vector3f((side == 0 ? -0.5f : 0.5f) * kBannerSize / length, 0.0f, 0.0f));
        attachments[side].m_Collider = PPtr<Collider>(corner);
    }

    Mesh* mesh = MakeBannerMesh(maker);
    Tovix::Material* material = MakeLitMaterial(maker, diffuse, "Banner", ToColor(kBannerColor), nullptr);
    // The same point as the pole's: the mesh has its top edge at y = 0, so the edge runs along the
    // bar and its corners lie inside the two boxes.
    banner.GetTransform().SetPosition(ToVector(kBannerTop));
    Tovix::InteractiveCloth* cloth = maker.Add<Tovix::InteractiveCloth>(banner, ClassID(InteractiveCloth));
    ClothRenderer* renderer = maker.Add<ClothRenderer>(banner, ClassID(ClothRenderer));
    if (mesh == nullptr || material == nullptr || cloth == nullptr || renderer == nullptr)
        return false;
    cloth->SetThickness(0.02f);
    cloth->SetBendingStiffness(0.5f);
    cloth->SetDamping(0.3f);
    cloth->GetAttachedColliders().assign(attachments, attachments + 2);
    cloth->SetMesh(PPtr<Mesh>(mesh));
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Tovix::Material>(material), 0);
    renderer->SetCastShadows(false);
    renderer->SetReceiveShadows(false);
    // The cube is missing from this list because it is shared; BuildLevel lists it.
    assets.insert(assets.end(), {poleMaterial, mesh, material});
    return true;
}

// The spinner's two clips, its controller and its Animator: it bobs in
// "Idle", then turns in "Spin" (SampleSceneLayout.h). Its clips animate the
// Animator's own Transform, which has no avatar to move it by root motion:
// the curves set it directly.
bool AddSpinner(Maker& maker, Tovix::GameObject& go, Shader* lit, Mesh* cube, std::vector<Object*>& made,
                std::vector<Object*>& assets)
{
    using namespace AnimatorContent;
    // Each recipe gets its single track here, so that positions[0] and rotations[0] exist when the
    // loop adds keys.
    ClipRecipe bob{"Bob", {{"", {}}}, {}};
    ClipRecipe spin{"Spin", {}, {{"", {}}}};
    for (int i = 0; i < kSpinnerKeyCount; ++i)
    {
        const SpinnerKey key = SpinnerKeyAt(i);
        // The curve replaces the object's position instead of adding to it, so the centre must be
        // part of each key; without it the spinner would bob around its parent's origin.
        bob.positions[0].keys.push_back({key.time, ToVector(kSpinnerCentre) + Vector3f(0.0f, key.height, 0.0f)});
        // Half the angle about y, in radians: a half turn gives (0, 1, 0, 0).
        spin.rotations[0].keys.push_back(
            {key.time, Quaternionf(0.0f, std::sin(0.5f * key.angle), 0.0f, std::cos(0.5f * key.angle))});
    }
    AnimationClip* bobClip = MakeGenericClip(bob);
    AnimationClip* spinClip = MakeGenericClip(spin);
    // Recorded before the null test, so that one clip is still known to the caller when the other
    // could not be made.
    for (Object* clip : {static_cast<Object*>(bobClip), static_cast<Object*>(spinClip)})
        if (clip != nullptr)
            made.push_back(clip);
    if (bobClip == nullptr || spinClip == nullptr)
        return false;

    ControllerRecipe recipe;
    recipe.name = "Spinner";
    recipe.parameters = {{"Speed", kinemar::kValueFloat, kSpinnerSpeed}};
    recipe.states = {{"Idle", bobClip}, {"Spin", spinClip}};
    // 0 and 1 are places in recipe.states, so reordering the states changes the transition. Both
    // conditions must hold: "Speed" above the threshold, and "Idle" played as far as its exit
    // time. There is no transition back.
    recipe.transitions = {{0, 1, kSpinnerFade,
                         {{kinemar::statemachine::kConditionGreater, "Speed", kSpinnerThreshold},
                          {kinemar::statemachine::kConditionExitTime, "", 0.0f, kSpinnerExitTime}}}};
    AnimatorController* controller = MakeController(recipe);
    if (controller == nullptr)
        return false;
    made.push_back(controller);

    Tovix::Material* material = MakeLitMaterial(maker, lit, "Spinner", ToColor(kSpinnerColor), nullptr);
    if (!AddMeshRenderer(maker, go, cube, material, true))
        return false;
    go.GetTransform().SetPosition(ToVector(kSpinnerCentre));
    go.GetTransform().SetLocalScale(Vector3f(kSpinnerSize, kSpinnerSize, kSpinnerSize));
    Animator* animator = maker.Add<Animator>(go, ClassID(Animator));
    if (animator == nullptr)
        return false;
    animator->SetRuntimeAnimatorController(controller);
    assets.insert(assets.end(), {bobClip, spinClip, controller, material});
    return true;
}

// The walker: its rig posed, its avatar built from it while it stands
// unturned at the origin, a cube on every bone, then placed and turned; its
// Animator walks in place (the clip's motion is not applied) with its feet
// on their goals.
bool AddWalker(Maker& maker, const std::vector<Tovix::GameObject*>& gameObjects, Shader* lit, Mesh* cube,
               std::vector<Object*>& made, std::vector<Object*>& assets)
{
    using namespace AnimatorContent;
    Tovix::GameObject& root = *gameObjects[kWalker];
    const size_t count = WalkerBoneCount();
    // The bones alone, in the rig's row order; their cubes follow directly after this range.
    const std::vector<Tovix::GameObject*> bones(gameObjects.begin() + kWalkerBones,
                                                gameObjects.begin() + kWalkerBones + std::ptrdiff_t(count));
    // The pose must be set before the avatar is built, and the walker's placement further down
    // must stay after it, because the avatar is taken from the objects as they stand.
    if (!PoseHumanoidRig(bones))
        return false;
    Avatar* avatar = MakeHumanoidAvatar(root, "Walker");
    if (avatar == nullptr)
        return false;
    made.push_back(avatar);
    AnimationClip* walk = MakeHumanoidWalkClip("Walk", kWalkerClipLength, kWalkerClipSpeed);
    if (walk == nullptr)
        return false;
    made.push_back(walk);
    ControllerRecipe recipe;
    recipe.name = "Walker";
    recipe.states = {{"Walk", walk, 1.0f, true, true}};
    AnimatorController* controller = MakeController(recipe);
    if (controller == nullptr)
        return false;
    made.push_back(controller);

    Tovix::Material* material = MakeLitMaterial(maker, lit, "Walker", ToColor(kWalkerColor), nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        // With 20 bones, bone 3 would be object 52 and its cube 72.
        Tovix::GameObject& box = *gameObjects[kWalkerBones + count + i];
        if (!AddMeshRenderer(maker, box, cube, material, true))
            return false;
        // The cube is scaled and not the bone, because a bone's scale would pass on to the bones
        // below it.
        box.GetTransform().SetLocalScale(Vector3f(kWalkerCubeSize, kWalkerCubeSize, kWalkerCubeSize));
    }
    root.GetTransform().SetPosition(ToVector(kWalkerPosition));
    root.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.0f, kWalkerYaw * kDegrees, 0.0f)));
    Animator* animator = maker.Add<Animator>(root, ClassID(Animator));
    if (animator == nullptr)
        return false;
    animator->SetAvatar(avatar);
    animator->SetApplyRootMotion(false);
    animator->SetRuntimeAnimatorController(controller);
    assets.insert(assets.end(), {avatar, walk, controller, material});
    return true;
}

// Fills the level object by object and stops with false at the first piece that is missing;
// components added until then stay on their objects. Assets go to `assets`, while the render and
// navigation settings go to `levelManagers`.
bool BuildLevel(const std::vector<Tovix::GameObject*>& gameObjects, SerializedFileWriter& writer, Shader* lit, Shader* diffuse,
                std::vector<Object*>& made, std::vector<Object*>& assets, std::vector<Object*>& levelManagers)
{
    // The named and gameplay objects, then two for each bone, one for the bone and one for its
    // cube: 20 bones would make 49 + 40 = 89. The indexing below relies on this test.
    if (gameObjects.size() != size_t(kWalkerBones) + 2 * WalkerBoneCount())
        return false;
    Maker maker(made);
    auto transform = [&](Entry entry) -> Transform& { return gameObjects[entry]->GetTransform(); };

    Camera* camera = maker.Add<Camera>(*gameObjects[kMain], ClassID(Camera));
    // The GUILayer is what makes the camera draw the title's GUIText.
    if (camera == nullptr || maker.Add<GUILayer>(*gameObjects[kMain], ClassID(GUILayer)) == nullptr ||
        !AddSampleSessionView(*gameObjects[kMain], made))
        return false;
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ToColor(kBackground));
    camera->SetRenderingPath(kRenderPathForward);
    camera->SetFov(kCameraFieldOfView);
    camera->SetNear(kCameraNear);
    camera->SetFar(kCameraFar);
    transform(kMain).SetPosition(ToVector(kCameraPosition));
    transform(kMain).SetRotation(EulerToQuaternion(Vector3f(kCameraPitch * kDegrees, 0.0f, 0.0f)));

    Light* light = maker.Add<Light>(*gameObjects[kLight], ClassID(Light));
    if (light == nullptr)
        return false;
    light->SetType(kLightDirectional);
    light->SetColor(ToColor(kLightColor));
    light->SetIntensity(kLightIntensity);
    light->SetShadows(1); // hard
    // A directional light shines the same from anywhere; the rotation alone decides how the level
    // is lit.
    transform(kLight).SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    transform(kLight).SetRotation(EulerToQuaternion(Vector3f(kLightPitch * kDegrees, kLightYaw * kDegrees, 0.0f)));

    Texture2D* checker = MakeCheckerTexture(maker);
    Texture2D* badgeTexture = MakeBadgeTexture(maker);
    Mesh* plane = MakePrimitive(maker, "New-Plane.fbx", "Plane");
    // One cube mesh is shared by many objects, from the player to the walker's bones, and each
    // gets its size from its Transform. It is listed in `assets` once, at the end.
    Mesh* cube = MakePrimitive(maker, "Cube.fbx", "Cube");
    Tovix::Material* groundMaterial = MakeLitMaterial(maker, lit, "Ground", ToColor(kGroundColor), nullptr);
    // White, so that the checker's two colours show unchanged.
    Tovix::Material* cubeMaterial = MakeLitMaterial(maker, lit, "Checker", ColorRGBAf(1, 1, 1, 1), checker);
    Tovix::Material* crateMaterial = MakeLitMaterial(maker, lit, "Crate", ToColor(kCrateColor), nullptr);
    if (checker == nullptr || badgeTexture == nullptr)
        return false;
    // The ground casts nothing: only the cubes' shadows fall on it.
    if (!AddMeshRenderer(maker, *gameObjects[kGround], plane, groundMaterial, false) ||
        !AddMeshRenderer(maker, *gameObjects[kPlayer], cube, cubeMaterial, true) ||
        !AddMeshRenderer(maker, *gameObjects[kCrate], cube, crateMaterial, true))
        return false;
    transform(kPlayer).SetPosition(ToVector(kCubeCentre));

    // The ground has a collider but no Rigidbody and stays put; the crate has both and falls onto
    // it; the goal's box is a trigger, so things pass into it instead of resting on it.
    MeshCollider* groundCollider = maker.Add<MeshCollider>(*gameObjects[kGround], ClassID(MeshCollider));
    BoxCollider* crateCollider = maker.Add<BoxCollider>(*gameObjects[kCrate], ClassID(BoxCollider));
    Rigidbody* crateBody = maker.Add<Rigidbody>(*gameObjects[kCrate], ClassID(Rigidbody));
    BoxCollider* goal = maker.Add<BoxCollider>(*gameObjects[kGoal], ClassID(BoxCollider));
    if (groundCollider == nullptr || crateCollider == nullptr || crateBody == nullptr || goal == nullptr)
        return false;
    // The drawn plane is also the collision surface, so the two cannot drift apart.
    groundCollider->SetSharedMesh(PPtr<Mesh>(plane));
    transform(kCrate).SetPosition(ToVector(kCrateStart));
    goal->SetSize(ToVector(kGoalSize));
    goal->SetIsTrigger(true);
    transform(kGoal).SetPosition(ToVector(kGoalCentre));

    // The camera listens; the cube hums.
    AudioClip* tone = MakeToneClip(maker);
    AudioSource* hum = maker.Add<AudioSource>(*gameObjects[kPlayer], ClassID(AudioSource));
    if (tone == nullptr || hum == nullptr || maker.Add<AudioListener>(*gameObjects[kMain], ClassID(AudioListener)) == nullptr)
        return false;
    hum->SetAudioClip(tone);
    hum->SetLoop(true);
    hum->SetPlayOnAwake(true);
    hum->SetRolloffMode(kRolloffLogarithmic);
    // With logarithmic rolloff the hum has its full volume up to this distance and about half of
    // it at twice the distance.
    hum->SetMinDistance(kToneMinDistance);

    Sprite* sprite = maker.Make<Sprite>(ClassID(Sprite));
    SpriteRenderer* badge = maker.Add<SpriteRenderer>(*gameObjects[kBadge], ClassID(SpriteRenderer));
    if (sprite == nullptr || badge == nullptr)
        return false;
    sprite->SetName("Badge");
    // The whole texture with its pivot in the middle. The size in the level is pixels over
    // pixels-to-units: 32 pixels at 32 per unit would be 1 unit wide.
    sprite->Initialize(badgeTexture, Rectf(0, 0, float(kBadgeSize), float(kBadgeSize)), Vector2f(0.5f, 0.5f),
                       kBadgePixelsToUnits, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    badge->SetMaterialCount(1);
    // This material is referred to by its ID among the builtin resources; it is not made here and
    // so does not belong in `assets`.
    badge->SetMaterial(PPtr<Tovix::Material>(writer.ReferenceTo(1, kBuiltinSpritesDefaultMaterialID)), 0);
    badge->SetSprite(PPtr<Sprite>(sprite));
    badge->SetCastShadows(false);
    badge->SetReceiveShadows(false);
    transform(kBadge).SetPosition(ToVector(kBadgeCentre));

    // No font of its own: the default font with its material.
    GUIText* title = maker.Add<GUIText>(*gameObjects[kTitle], ClassID(GUIText));
    if (title == nullptr)
        return false;
    title->SetText(kTitleText);
    title->SetAnchor(kMiddleCenter);
    title->SetAlignment(kCenter);
    title->SetFontSize(kTitleFontSize);
    title->SetColor(ToColor(kTitleColor));
    // A GUIText's position is a fraction of the screen, not a place in the level: (0.5, 0.5) is
    // the middle.
    transform(kTitle).SetPosition(Vector3f(kTitleX, kTitleY, 0.0f));

    // The pendulum swings from its clip, played automatically and looping.
    Tovix::Material* pendulumMaterial = MakeLitMaterial(maker, lit, "Pendulum", ToColor(kPendulumColor), nullptr);
    AnimationClip* swing = MakeSwingClip(maker);
    Animation* animation = maker.Add<Animation>(*gameObjects[kPendulum], ClassID(Animation));
    if (swing == nullptr || animation == nullptr ||
        !AddMeshRenderer(maker, *gameObjects[kPendulum], cube, pendulumMaterial, false))
        return false;
    // The first call sets the clip that starts by itself; the list holds the clips that can be
    // played by name.
    animation->SetClip(PPtr<AnimationClip>(swing));
    animation->SetClips({PPtr<AnimationClip>(swing)});
    animation->SetPlayAutomatically(true);
    transform(kPendulum).SetPosition(ToVector(kPendulumCentre));
    transform(kPendulum).SetLocalScale(Vector3f(kPendulumSize, kPendulumSize, kPendulumSize));

    RenderSettings* settings = maker.Make<RenderSettings>(ClassID(RenderSettings));
    if (settings == nullptr)
        return false;
    settings->SetAmbientLight(ToColor(kAmbient));
    levelManagers.push_back(settings);

    Mesh* quad = MakePrimitive(maker, "Quad.fbx", "Quad");
    if (!AddPanel(maker, *gameObjects[kPanel], lit, quad, assets))
        return false;
    // AddPanel lists its own package, material and textures but not the quad it was handed, so
    // that is done here.
    assets.push_back(quad);

    NavMesh* navmesh = MakeGroundNavMesh(maker);
    NavMeshSettings* navigation = maker.Make<NavMeshSettings>(ClassID(NavMeshSettings));
    if (navmesh == nullptr || navigation == nullptr)
        return false;
    // The settings belong to the level and refer to the mesh, which is stored as an asset; each
    // therefore goes to its own list.
    navigation->SetNavMesh(PPtr<NavMesh>(navmesh));
    levelManagers.push_back(navigation);
    assets.push_back(navmesh);

    // The agent walks around the hole the pillar's obstacle carves, and its
    // script logs arrivals. Both are unit cubes scaled to size: the walker's
    // radius, height and base offset are in its cube's units (half, whole and
    // half an edge), and the pillar's carve box is its cube's bounds.
    Tovix::Material* walkerMaterial = MakeLitMaterial(maker, lit, "NavWalker", ToColor(kNavWalkerColor), nullptr);
    Tovix::Material* pillarMaterial = MakeLitMaterial(maker, lit, "Pillar", ToColor(kPillarColor), nullptr);
    NavMeshAgent* walker = maker.Add<NavMeshAgent>(*gameObjects[kNavWalker], ClassID(NavMeshAgent));
    NavMeshObstacle* pillar = maker.Add<NavMeshObstacle>(*gameObjects[kPillar], ClassID(NavMeshObstacle));
    if (walker == nullptr || pillar == nullptr ||
        !AddMeshRenderer(maker, *gameObjects[kNavWalker], cube, walkerMaterial, true) ||
        !AddMeshRenderer(maker, *gameObjects[kPillar], cube, pillarMaterial, true))
        return false;
    walker->SetRadius(0.5f);
    walker->SetHeight(1.0f);
    walker->SetBaseOffset(0.5f);
    walker->SetStoppingDistance(kNavWalkerStoppingDistance);
    // The start is a point on the ground; half an edge lifts the cube to rest on it and agrees
    // with the base offset of 0.5.
    transform(kNavWalker).SetPosition(ToVector(kNavWalkerStart) + Vector3f(0.0f, 0.5f * kNavWalkerSize, 0.0f));
    transform(kNavWalker).SetLocalScale(Vector3f(kNavWalkerSize, kNavWalkerSize, kNavWalkerSize));
    pillar->SetCarving(true);
    transform(kPillar).SetPosition(ToVector(kPillarCentre));
    transform(kPillar).SetLocalScale(ToVector(kPillarSize));

    if (!AddLamp(maker, *gameObjects[kLamp], lit, assets))
        return false;
    // Filled in by AddSparks and handed to AddGameplay for the coins' bursts and the hero's trail,
    // so the sparks must come first.
    Tovix::Material* sparks = nullptr;
    if (!AddSparks(maker, *gameObjects[kSparks], assets, sparks))
        return false;
    if (!AddBanner(maker, *gameObjects[kPole], *gameObjects[kBanner], lit, diffuse, cube, assets))
        return false;
    if (!AddSpinner(maker, *gameObjects[kSpinner], lit, cube, made, assets))
        return false;
    if (!AddWalker(maker, gameObjects, lit, cube, made, assets))
        return false;
    // Objects 21 to 48. Cutting them out lets AddGameplay index from 0 with its own enum, and it
    // checks that there are exactly 28.
    const std::vector<Tovix::GameObject*> game(gameObjects.begin() + kGameplayFirst, gameObjects.begin() + kWalkerBones);
    if (!AddGameplay(game, maker, lit, cube, sparks, made, assets))
        return false;

    // What this function made itself or shared among the helpers. The helpers have already listed
    // their own, so a new asset belongs in one of the two places, not both.
    assets.insert(assets.end(), {checker, badgeTexture, plane, cube, groundMaterial, cubeMaterial, crateMaterial, sprite, tone, pendulumMaterial, swing,
                                 walkerMaterial, pillarMaterial});
    return AddSampleTerrain(*gameObjects[kTerrain], *gameObjects[kTreePrefab], made, assets);
}

// The level the player starts with (unless a stored preference names
// another) draws shadows, one cascade over the sample's short distance; the
// configuration dialog names each input axis.
void ConfigureManager(Object& manager)
{
    // Managers of different kinds come through here and the casts sort them out. An input manager
    // fails the next cast and returns there; a manager of neither kind is left as it is.
    if (InputManager* input = dynamic_cast<InputManager*>(&manager))
        NameSampleInputAxes(*input);
    QualitySettings* quality = dynamic_cast<QualitySettings*>(&manager);
    if (quality == nullptr)
        return;
    // The reset has to come first: done after the changes below, it would undo them.
    quality->Reset();
    // A reference, so the changes reach the stored level. The other quality levels keep what the
    // reset gave them.
    QualitySettings::QualitySetting& level = quality->GetLevels()[size_t(quality->GetCurrentIndex())];
    level.shadows = 2;
    level.shadowCascades = 1;
    level.shadowDistance = kShadowDistance;
}
} // namespace

// Takes effect at the next build; a level that is already built keeps its sparks as they are.
void SetSampleSparksCollide(bool collide)
{
    gSparksCollide = collide;
}

// The 21 rows written out here must stand in the Entry enum's order, from "Main" at 0 to "Walker"
// at 20. Numbers in the script fields are places in this same list: the camera's target is 21 + 0,
// the hero, and the patrol's is 1, the ground.
std::vector<GameObjectEntry> SampleFirstLevelObjects()
{
    // The player patrols, watching the ground; the crate's probe looks down at
    // it and tells when it sleeps; the goal counts what lands in it; the
    // camera's object loads the bundle shipped beside the game; the spinner's
    // script drives its Animator.
    std::vector<GameObjectEntry> entries = {{"Main", -1, {{"BundleLoader", {}}, {"CameraFollow", {{"target", int(kGameplayFirst) + int(kHero)}}}, {"NetSession", {}}}},  {"Ground", -1}, {"Player", -1, {{"Patrol", {{"target", kGround}}}}},
            {"Light", -1}, {"Badge", -1},  {"Title", -1},
            {"Crate", -1, {{"GroundProbe", {}}}}, {"Goal", -1, {{"GoalTrigger", {}}}}, {"Panel", -1},
            {"Pendulum", -1, {{"PendulumSwing", {}}}}, {"NavWalker", -1, {{"NavWalker", {}}}}, {"Pillar", -1},
            {"Lamp", -1}, {"Sparks", -1},
            {"Terrain", -1, {{"Terrain", {}}}}, {"TreePrefab", -1},
            {"UI", -1, {{"UIPanel", {}}}},
            {"Pole", -1}, {"Banner", -1}, {"Spinner", -1, {{"Spinner", {}}}}, {"Walker", -1}};
    // The game's objects; the walker's bones as the rig's rows nest them, then a cube on each.
    for (GameObjectEntry& entry : GameplayEntries(kGameplayFirst))
        entries.push_back(entry);
    // A row's parent is a row number within the rig, so it is shifted by 49: parent 0 becomes
    // object 49. A negative parent marks a top bone, which hangs from the walker itself.
    const std::vector<AnimatorContent::HumanoidBoneRow>& rows = AnimatorContent::HumanoidRigRows();
    for (const AnimatorContent::HumanoidBoneRow& row : rows)
        entries.push_back({row.name, row.parent < 0 ? int(kWalker) : int(kWalkerBones) + row.parent});
    // A loop of its own, after the bones: putting each cube right behind its bone would break both
    // the parent numbers above and the ranges that AddWalker cuts out.
    for (size_t i = 0; i < rows.size(); ++i)
        entries.push_back({std::string(rows[i].name) + " Cube", int(kWalkerBones + i)});
    return entries;
}

// Nothing is built yet; the level is made when `build` is called. The callback keeps plain
// pointers to the two shaders, so they must still be alive at that time.
FirstLevelContent MakeSampleFirstLevelContent(Shader* lit, Shader* diffuse)
{
    FirstLevelContent content;
    content.build = [lit, diffuse](const std::vector<Tovix::GameObject*>& gameObjects, SerializedFileWriter& writer,
                          std::vector<Object*>& made, std::vector<Object*>& assets,
                          std::vector<Object*>& levelManagers) {
        return BuildLevel(gameObjects, writer, lit, diffuse, made, assets, levelManagers);
    };
    content.configureManager = ConfigureManager;
    return content;
}
