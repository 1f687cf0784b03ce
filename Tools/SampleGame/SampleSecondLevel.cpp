/*
 * Describes the second level as a table of game objects with parent indices, plus two hooks that
 * give those objects their components. The hooks find their objects by Entry value, so the list
 * they are handed must be in table order. Each hook appends what it makes to `made` as it goes and
 * returns false when a component could not be made; what was made until then stays listed there.
 */
#include "Tools/SampleGame/SampleSecondLevel.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

using namespace SampleSecondLevel;

namespace
{
// Indices into the table MakeSampleSecondLevel returns, used as parent numbers there and to pick
// objects in the hooks. A row added in the middle of only one of the two would shift the objects
// after it.
enum Entry
{
    kLevelRoot,
    kPlatform,
    kGoal,
    kCrate,
    kSign,
    kSparks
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

// The class ID comes from T itself, so the cast fits the object. Null means that nothing was made,
// listed or attached.
template<class T>
T* AddComponentTo(Tovix::GameObject& go, std::vector<Object*>& made)
{
    T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    if (component == nullptr)
        return nullptr;
    made.push_back(component);
    component->Reset();
    Tovix::GameObject::AddComponentInternal(go, *component);
    return component;
}

bool AddPhysics(const std::vector<Tovix::GameObject*>& gameObjects, std::vector<Object*>& made)
{
    // Placed before the goal, its child: the goal gets a world position, which a later move of the
    // platform would carry along.
    gameObjects[kPlatform]->GetTransform().SetLocalPosition(Vector3f(0.0f, kPlatformCentreY, 0.0f));
    BoxCollider2D* platform = AddComponentTo<BoxCollider2D>(*gameObjects[kPlatform], made);
    gameObjects[kCrate]->GetTransform().SetLocalPosition(Vector3f(0.0f, kCrateStartY, 0.0f));
    Rigidbody2D* body = AddComponentTo<Rigidbody2D>(*gameObjects[kCrate], made);
    BoxCollider2D* crate = AddComponentTo<BoxCollider2D>(*gameObjects[kCrate], made);
    // The goal is a child of the platform, which sits at the origin.
    gameObjects[kGoal]->GetTransform().SetPosition(Vector3f(0.0f, kGoalCentreY, 0.0f));
    BoxCollider2D* goal = AddComponentTo<BoxCollider2D>(*gameObjects[kGoal], made);
    // The sign's centre hangs kSignDrop below the hinge point. Its local anchor (0, kSignDrop)
    // leads back up to kSignHingeY - kSignDrop + kSignDrop = kSignHingeY, so both anchors meet at
    // the start and the joint has no gap to close.
    gameObjects[kSign]->GetTransform().SetLocalPosition(Vector3f(kSignHingeX, kSignHingeY - kSignDrop, 0.0f));
    Rigidbody2D* signBody = AddComponentTo<Rigidbody2D>(*gameObjects[kSign], made);
    BoxCollider2D* sign = AddComponentTo<BoxCollider2D>(*gameObjects[kSign], made);
    HingeJoint2D* hinge = AddComponentTo<HingeJoint2D>(*gameObjects[kSign], made);
    if (platform == nullptr || body == nullptr || crate == nullptr || goal == nullptr || signBody == nullptr ||
        sign == nullptr || hinge == nullptr)
        return false;
    sign->SetSize(Vector2f(kSignWidth, kSignHeight));
    // Not connected to a rigid body: the connected anchor is the world point.
    hinge->SetAnchor(Vector2f(0.0f, kSignDrop));
    hinge->SetConnectedAnchor(Vector2f(kSignHingeX, kSignHingeY));
    platform->SetSize(Vector2f(kPlatformWidth, kPlatformHeight));
    crate->SetSize(Vector2f(kCrateSize, kCrateSize));
    goal->SetSize(Vector2f(kGoalWidth, kGoalHeight));
    // A trigger reports the crate's arrival without stopping it.
    goal->SetIsTrigger(true);
    return true;
}

// The shader and material belong to no game object, so they go into `assets` as well as `made`;
// the components go into `made` alone.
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
    // Equal minimum and maximum keep the rate and lifetime constant, so the number of live sparks
    // settles near rate times energy: 20 a second living 2 seconds would give about 40.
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
    // The slot must exist before material 0 is set.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Tovix::Material>(material), 0);
    return true;
}
} // namespace

// Without `goalScript` the goal and sign lose only their scripts; the table keeps its rows, so the
// Entry indices hold either way.
GameLevelDescription MakeSampleSecondLevel(bool goalScript)
{
    GameObjectEntry goal{"Goal", kPlatform};
    GameObjectEntry sign{"Sign", kLevelRoot};
    if (goalScript)
    {
        goal.scripts.push_back({"GoalTrigger", {}});
        sign.scripts.push_back({"SignPush", {}});
    }
    return {"Assets/Scenes/Second.scene",
            {{"Level Root", -1}, {"Platform", kLevelRoot}, goal, {"Crate", kLevelRoot}, sign, {"Sparks", kLevelRoot}},
            &AddPhysics,
            &AddSparks};
}
