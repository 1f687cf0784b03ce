/*
 * Describes the title level as a table of named objects with parents and scripts, plus callbacks
 * that fill those objects in. AddPhysics and AddSparks are handed over directly and AddScene
 * through a lambda in content.build; none of them runs while the description is made. Each
 * callback finds its objects in gameObjects by the Entry values, so that enum and the table must
 * keep the same order. What the callbacks produce is gathered in `made`, and the shaders,
 * materials, textures and sprites among it also in `assets`.
 */
#include "Tools/SampleGame/SampleTitleLevel.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Tools/DataFolderWriter/BuiltinResourcesFile.h"

#include <string>

using namespace SampleTitleLevel;

namespace
{
// Indices into both the entries table and the gameObjects vector, and the parent numbers in that
// table. A new fixed object goes before kBall here and at the same place in the table, because the
// balls are appended last: Ball1 is at 9, Ball2 at 10, Ball3 at 11.
enum Entry
{
    kLevelRoot,
    kPlatform,
    kGoal,
    kCrate,
    kSign,
    kSparks,
    kCamera,
    kUI,
    kFloor,
    kBall // then the other balls
};

// Additive, unlit, coloured by the particles' vertex colours.
const char* const kSampleParticleShaderText = R"shader(Shader "Sample/Particles Additive" {
    Properties { _MainTex ("Particle Texture", 2D) = "white" {} }
    SubShader {
        Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
        Pass {
            Blend SrcAlpha One
            Cull Off Lighting Off ZWrite Off Fog { Mode Off }
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_MainTex] { combine texture * primary }
        }
    }
})shader";

// Produces a component by its class ID, attaches it to the object and returns it for the caller to
// configure. Null comes back when nothing was produced, and then `made` and the object are
// unchanged.
template<class T>
T* AddComponentTo(Tovix::GameObject& go, std::vector<Object*>& made)
{
    T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    if (component == nullptr)
        return nullptr;
    // Recorded at once, so that the component is in the list even if the caller later gives up and
    // returns false.
    made.push_back(component);
    // Reset comes before the callers' setters, so it cannot undo the values they give.
    component->Reset();
    Tovix::GameObject::AddComponentInternal(go, *component);
    return component;
}

// Adds every component first, tests them all in one place, and only then sets sizes and anchors,
// so no setter is reached through a null pointer. On false, the components that were produced stay
// in `made`.
bool AddPhysics(const std::vector<Tovix::GameObject*>& gameObjects, std::vector<Object*>& made)
{
    gameObjects[kPlatform]->GetTransform().SetLocalPosition(Vector3f(0.0f, kPlatformCentreY, 0.0f));
    // There is no Rigidbody2D beside this collider, so the platform does not fall.
    BoxCollider2D* platform = AddComponentTo<BoxCollider2D>(*gameObjects[kPlatform], made);
    // The start height works out as 0 + 0.5 + 3 + 0.5 = 4, so the crate spans 3.5 to 4.5 and its
    // bottom is 3 above the platform's top at 0.5.
    gameObjects[kCrate]->GetTransform().SetLocalPosition(Vector3f(0.0f, kCrateStartY, 0.0f));
    Rigidbody2D* body = AddComponentTo<Rigidbody2D>(*gameObjects[kCrate], made);
    BoxCollider2D* crate = AddComponentTo<BoxCollider2D>(*gameObjects[kCrate], made);
    // The goal is a child of the platform, which sits at the origin.
    gameObjects[kGoal]->GetTransform().SetPosition(Vector3f(0.0f, kGoalCentreY, 0.0f));
    // The trigger spans 2.25 to 2.75. The crate starts above it and rests at 0.5 to 1.5, wholly
    // below it, so one fall takes it in and out again.
    BoxCollider2D* goal = AddComponentTo<BoxCollider2D>(*gameObjects[kGoal], made);
    // With the hinge at (2.5, 4) and a drop of 1, the sign's centre starts at (2.5, 3), straight
    // below the hinge.
    gameObjects[kSign]->GetTransform().SetLocalPosition(Vector3f(kSignHingeX, kSignHingeY - kSignDrop, 0.0f));
    Rigidbody2D* signBody = AddComponentTo<Rigidbody2D>(*gameObjects[kSign], made);
    BoxCollider2D* sign = AddComponentTo<BoxCollider2D>(*gameObjects[kSign], made);
    HingeJoint2D* hinge = AddComponentTo<HingeJoint2D>(*gameObjects[kSign], made);
    if (platform == nullptr || body == nullptr || crate == nullptr || goal == nullptr || signBody == nullptr ||
        sign == nullptr || hinge == nullptr)
        return false;
    // The sign's far corners are about 1.27 from the hinge, so even a full swing stays right of x
    // = 1.2, clear of the crate's edge at 0.5.
    sign->SetSize(Vector2f(kSignWidth, kSignHeight));
    // Not connected to a rigid body: the connected anchor is the world point.
    hinge->SetAnchor(Vector2f(0.0f, kSignDrop));
    // The local anchor (0, 1) on a sign centred at (2.5, 3) is this same world point, so the joint
    // is already satisfied at the start and gives no jolt. Position and anchor both use kSignDrop
    // to keep it so.
    hinge->SetConnectedAnchor(Vector2f(kSignHingeX, kSignHingeY));
    platform->SetSize(Vector2f(kPlatformWidth, kPlatformHeight));
    crate->SetSize(Vector2f(kCrateSize, kCrateSize));
    goal->SetSize(Vector2f(kGoalWidth, kGoalHeight));
    // As a solid box the goal would catch the crate at 2.75 and it would never reach the platform.
    goal->SetIsTrigger(true);
    return true;
}

// Makes the shader and the material that uses it, then the emitter, animator and renderer on the
// sparks object. The first two go into both lists, the three components into `made` only.
bool AddSparks(const std::vector<Tovix::GameObject*>& gameObjects, std::vector<Object*>& made,
               std::vector<Object*>& assets)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
    made.push_back(shader);
    shader->Reset();
    shader->SetName("Sample/Particles Additive");
    shader->SetScriptDontDirty(kSampleParticleShaderText);
    Tovix::Material* material =
        static_cast<Tovix::Material*>(Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault));
    made.push_back(material);
    material->Reset();
    material->SetName("Sparks");
    material->SetShader(shader);
    assets.push_back(shader);
    assets.push_back(material);

    Tovix::GameObject& sparks = *gameObjects[kSparks];
    sparks.GetTransform().SetLocalPosition(Vector3f(kSparksX, kSparksY, 0.0f));
    EllipsoidParticleEmitter* emitter = AddComponentTo<EllipsoidParticleEmitter>(sparks, made);
    ParticleAnimator* animator = AddComponentTo<ParticleAnimator>(sparks, made);
    ParticleRenderer* renderer = AddComponentTo<ParticleRenderer>(sparks, made);
    if (emitter == nullptr || animator == nullptr || renderer == nullptr)
        return false;
    // Equal minimum and maximum make the rate and the lifetime constant. At 25 a second and 5
    // seconds each, a 2 second run has about 50 particles with none expired; the count would level
    // off near 125 only after 5 seconds.
    emitter->SetMinEmission(kSparksPerSecond);
    emitter->SetMaxEmission(kSparksPerSecond);
    emitter->SetMinEnergy(kSparksEnergy);
    emitter->SetMaxEnergy(kSparksEnergy);
    emitter->SetMinSize(0.1f);
    emitter->SetMaxSize(0.2f);
    emitter->SetEllipsoid(Vector3f(0.2f, 0.1f, 0.2f));
    emitter->SetLocalVelocity(Vector3f(0.0f, 0.5f, 0.0f));
    emitter->SetRndVelocity(Vector3f(0.3f, 0.2f, 0.3f));
    animator->SetForce(Vector3f(0.0f, -0.1f, 0.0f));
    animator->SetDamping(0.9f);
    // The slot has to exist before a material is put at index 0.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Tovix::Material>(material), 0);
    return true;
}

// Used both to size the textures and to scale the sprites, so it cancels out: the 6 unit platform
// gets 240 pixels and is drawn 240 / 40 = 6 units wide. Changing it alters the sharpness, not the
// size.
const float kSpritePixelsPerUnit = 40.0f;

// A flat-coloured texture of the size in units at kSpritePixelsPerUnit, with a
// darker rim; `round` leaves the corners outside the inscribed circle clear.
Texture2D* MakeSpriteTexture(const char* name, float width, float height, ColorRGBA32 colour, bool round,
                             std::vector<Object*>& made)
{
    // Adding a half rounds to the nearest pixel. A ball's 0.6 * 40 may fall just under 24 in
    // floats, and plain truncation would then give 23.
    const int w = int(width * kSpritePixelsPerUnit + 0.5f), h = int(height * kSpritePixelsPerUnit + 0.5f);
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    // Listed before InitTexture can fail, so a texture that is given up on is still in `made`.
    made.push_back(texture);
    texture->Reset();
    if (!texture->InitTexture(w, h, kTexFormatRGBA32, 0, 1, 0))
        return nullptr;
    texture->SetName(name);
    // Half of each channel, opaque: (240, 90, 80) gives a rim of (120, 45, 40).
    const ColorRGBA32 rim(uint8_t(colour.r / 2), uint8_t(colour.g / 2), uint8_t(colour.b / 2), 255);
    std::vector<ColorRGBA32> pixels;
    // Row by row, x fastest, giving exactly w * h pixels. Both patterns are symmetric from top to
    // bottom, so it does not matter which end the rows count from.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float dx = (float(x) + 0.5f) / float(w) - 0.5f, dy = (float(y) + 0.5f) / float(h) - 0.5f;
            // Squared distance from the middle, in texture widths, which saves a root: 0.25 is
            // radius 0.5, the inscribed circle, and 0.16 is radius 0.4. On a 24 pixel ball the rim
            // therefore runs from 9.6 to 12 pixels out.
            const float r2 = dx * dx + dy * dy;
            if (round)
                pixels.push_back(r2 > 0.25f ? ColorRGBA32(0, 0, 0, 0) : (r2 > 0.16f ? rim : colour));
            else
                pixels.push_back(x < 2 || y < 2 || x >= w - 2 || y >= h - 2 ? rim : colour);
        }
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    return texture;
}

// The object shows a sprite of the size in units, centred on it, drawn with
// the built-in sprite material.
bool AddSprite(Tovix::GameObject& go, float width, float height, ColorRGBA32 colour, bool round,
               SerializedFileWriter& writer, std::vector<Object*>& made, std::vector<Object*>& assets)
{
    Texture2D* texture = MakeSpriteTexture(go.GetName(), width, height, colour, round, made);
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(ClassID(Sprite), 0, kMemBaseObject, kCreateObjectDefault));
    if (sprite != nullptr)
    {
        made.push_back(sprite);
        sprite->Reset();
    }
    SpriteRenderer* renderer = AddComponentTo<SpriteRenderer>(go, made);
    if (texture == nullptr || sprite == nullptr || renderer == nullptr)
        return false;
    sprite->SetName(go.GetName());
    // The rectangle takes in the whole texture and the pivot is its middle, so the picture lies
    // exactly over a collider of the same size centred on the object.
    sprite->Initialize(texture, Rectf(0, 0, float(texture->GetDataWidth()), float(texture->GetDataHeight())),
                       Vector2f(0.5f, 0.5f), kSpritePixelsPerUnit, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    renderer->SetMaterialCount(1);
    // The material is referred to through the writer and not made here, so it goes into neither
    // list.
    renderer->SetMaterial(PPtr<Tovix::Material>(writer.ReferenceTo(1, kBuiltinSpritesDefaultMaterialID)), 0);
    renderer->SetSprite(PPtr<Sprite>(sprite));
    renderer->SetCastShadows(false);
    renderer->SetReceiveShadows(false);
    assets.insert(assets.end(), {texture, sprite});
    return true;
}

// The camera, the floor, the balls and a sprite on everything that shows.
bool AddScene(const std::vector<Tovix::GameObject*>& gameObjects, SerializedFileWriter& writer, std::vector<Object*>& made,
              std::vector<Object*>& assets)
{
    Camera* camera = AddComponentTo<Camera>(*gameObjects[kCamera], made);
    if (camera == nullptr)
        return false;
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.10f, 0.12f, 0.20f, 1.0f));
    camera->SetOrthographic(true);
    // Half the height shown: around y = 2.5 the view runs from -1.5 to 6.5. The floor's underside
    // lies on the lower edge, and Ball3, starting at 7, drops in from above.
    camera->SetOrthographicSize(kCameraSize);
    camera->SetNear(0.3f);
    camera->SetFar(100.0f);
    // Ten units in front of the sprites' plane at z = 0, which puts them between the near plane at
    // 0.3 and the far plane at 100.
    gameObjects[kCamera]->GetTransform().SetPosition(Vector3f(kCameraX, kCameraY, -10.0f));

    // The constant gives the floor's top, so the centre is half a height lower: -1 - 0.25 = -1.25.
    gameObjects[kFloor]->GetTransform().SetPosition(Vector3f(0.0f, kFloorTopY - 0.5f * kFloorHeight, 0.0f));
    BoxCollider2D* floor = AddComponentTo<BoxCollider2D>(*gameObjects[kFloor], made);
    PhysicsMaterial2D* bouncy =
        static_cast<PhysicsMaterial2D*>(Object::Produce(ClassID(PhysicsMaterial2D), 0, kMemBaseObject, kCreateObjectDefault));
    if (floor == nullptr || bouncy == nullptr)
        return false;
    made.push_back(bouncy);
    bouncy->Reset();
    bouncy->SetName("Bouncy");
    bouncy->SetBounciness(kBallBounciness);
    assets.push_back(bouncy);
    floor->SetSize(Vector2f(kFloorWidth, kFloorHeight));
    // Indexed like kBallStartX and kBallStartY, so a change of kBallCount needs a colour and a
    // start position for each ball.
    const ColorRGBA32 ballColours[kBallCount] = {ColorRGBA32(240, 90, 80, 255), ColorRGBA32(90, 200, 120, 255),
                                                 ColorRGBA32(250, 210, 70, 255)};
    for (int i = 0; i < kBallCount; ++i)
    {
        Tovix::GameObject& ball = *gameObjects[size_t(kBall + i)];
        // Ball1 and Ball3 fall side by side: with radius 0.3 their facing edges are at x = -4.2
        // and -4.1, leaving a gap of 0.1.
        ball.GetTransform().SetPosition(Vector3f(kBallStartX[i], kBallStartY[i], 0.0f));
        Rigidbody2D* body = AddComponentTo<Rigidbody2D>(ball, made);
        CircleCollider2D* circle = AddComponentTo<CircleCollider2D>(ball, made);
        if (body == nullptr || circle == nullptr ||
            !AddSprite(ball, 2.0f * kBallRadius, 2.0f * kBallRadius, ballColours[i], true, writer, made, assets))
            return false;
        circle->SetRadius(kBallRadius);
        // All balls share the one material; the floor is not given it.
        circle->SetMaterial(PPtr<PhysicsMaterial2D>(bouncy));
    }
    // Each sprite takes the same size constants as its collider, so what is seen is what collides.
    // The first failure stops the chain. The goal gets no sprite and stays an unseen trigger.
    return AddSprite(*gameObjects[kPlatform], kPlatformWidth, kPlatformHeight, ColorRGBA32(120, 130, 150, 255), false,
                     writer, made, assets) &&
           AddSprite(*gameObjects[kCrate], kCrateSize, kCrateSize, ColorRGBA32(170, 120, 70, 255), false, writer, made,
                     assets) &&
           AddSprite(*gameObjects[kSign], kSignWidth, kSignHeight, ColorRGBA32(230, 230, 240, 255), false, writer, made,
                     assets) &&
           AddSprite(*gameObjects[kFloor], kFloorWidth, kFloorHeight, ColorRGBA32(70, 80, 100, 255), false, writer, made,
                     assets);
}
} // namespace


GameLevelDescription MakeSampleTitleLevel(bool scripts)
{
    // In the order of Entry. The second value is the parent's index, with -1 for an object without
    // a parent, and each parent stands before its children.
    std::vector<GameObjectEntry> entries = {{"Level Root", -1},   {"Platform", kLevelRoot}, {"Goal", kPlatform},
                                            {"Crate", kLevelRoot}, {"Sign", kLevelRoot},    {"Sparks", kLevelRoot},
                                            {"Title Camera", -1},  {"Title UI", -1},          {"Floor", kLevelRoot}};
    for (int i = 0; i < kBallCount; ++i)
        entries.push_back({"Ball" + std::to_string(i + 1), kLevelRoot});
    // Without scripts the same objects are built at the same indices, so the callbacks work
    // unchanged.
    if (scripts)
    {
        entries[kGoal].scripts.push_back({"GoalTrigger", {}});
        entries[kSign].scripts.push_back({"SignPush", {}});
        // The title screen's script makes its object the canvas.
        entries[kUI].scripts = {{"TitleScreen", {}}, {"QuitOnEscape", {}}};
        for (int i = 0; i < kBallCount; ++i)
            entries[size_t(kBall + i)].scripts.push_back({"Bouncer", {}});
    }
    // The table has to be complete by here, balls and scripts included, as it now goes into the
    // description.
    GameLevelDescription level{"Assets/Scenes/Title.scene", entries, &AddPhysics, &AddSparks};
    // Captures nothing, so it can outlive this function; it only drops the last list, which
    // AddScene has no use for.
    level.content.build = [](const std::vector<Tovix::GameObject*>& gameObjects, SerializedFileWriter& writer,
                             std::vector<Object*>& made, std::vector<Object*>& assets, std::vector<Object*>&) {
        return AddScene(gameObjects, writer, made, assets);
    };
    return level;
}
