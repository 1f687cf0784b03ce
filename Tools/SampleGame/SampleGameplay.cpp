/*
 * Builds the playable part of the level in two passes that share the GameplayEntry order.
 * GameplayEntries describes the objects as rows of name, parent and scripts; AddGameplay later
 * receives the finished objects in that same order and gives them their components, materials and
 * poses. The rig table serves both passes, the parents in the first and the positions and sizes in
 * the second. Meshes, materials and clips go into `assets` as they are made, and a missing piece
 * ends the second pass with false, leaving what was already added in place.
 */
#include "Tools/SampleGame/SampleGameplay.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRenderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/kinemar/generic/ValueArray.h"
#include "Tools/AnimatorContent/ControllerMaker.h"
#include "Tools/AnimatorContent/GenericClipMaker.h"
#include "Tools/SampleGame/SampleSceneMaker.h"

#include "External/FMOD/Tests/Writer/AudioFixtureWriter.h"

#include <cmath>
#include <string>

namespace SampleScene
{
namespace
{
// Angles are worked out in double and rounded to float once, when the quaternion is built.
const double kPi = 3.14159265358979323846;

// A pivot's pose of the rig: where it stands on the hero and where its cube
// hangs from it, with the cube's size.
struct RigPart
{
    // The object that is placed under the hero; for a limb it is the joint that the stride clips
    // turn.
    GameplayEntry pivot;
    GameplayEntry cube; // the pivot itself when the cube has no pivot of its own
    // In the hero's space, whose origin is at the feet: a hip at 0.43 with a leg 0.43 long brings
    // the sole to 0.
    Vector3f pivotPosition;
    // Half the limb's length, so that the cube's top face sits at the joint: -0.215 for the 0.43
    // leg, -0.2 for the 0.40 arm.
    Vector3f cubePosition; // below the pivot
    // Becomes the cube's local scale. A limb's pivot stays unscaled, or its scale would stretch
    // the cube below it.
    Vector3f cubeSize;
    // Picks the limbs' material instead of the body's.
    bool limb;
};

// The heights fit together: legs from 0 to 0.43, torso from 0.43 to 0.89 (0.66 give or take 0.23),
// head from 0.89 to 1.13. The arms' inner faces are at 0.21, just clear of the torso's side at
// 0.20. A change to one row usually needs its neighbours moved too.
const RigPart kRig[] = {
    {kHeroTorso, kHeroTorso, {0.0f, 0.66f, 0.0f}, {0, 0, 0}, {0.40f, 0.46f, 0.24f}, false},
    {kHeroHead, kHeroHead, {0.0f, 1.01f, 0.0f}, {0, 0, 0}, {0.24f, 0.24f, 0.24f}, false},
    {kHeroHipL, kHeroLegL, {-0.1f, 0.43f, 0.0f}, {0.0f, -0.215f, 0.0f}, {0.15f, 0.43f, 0.15f}, true},
    {kHeroHipR, kHeroLegR, {0.1f, 0.43f, 0.0f}, {0.0f, -0.215f, 0.0f}, {0.15f, 0.43f, 0.15f}, true},
    {kHeroShoulderL, kHeroArmL, {-0.26f, 0.87f, 0.0f}, {0.0f, -0.2f, 0.0f}, {0.10f, 0.40f, 0.10f}, true},
    {kHeroShoulderR, kHeroArmR, {0.26f, 0.87f, 0.0f}, {0.0f, -0.2f, 0.0f}, {0.10f, 0.40f, 0.10f}, true},
};

// Indexed by GameplayEntry, so the order must follow the enum, including the runs it names only by
// their first member: coins at 13 to 17, discs at 18 to 22, crates at 23 to 25. The hip and
// shoulder names are also the curve paths in MakeStrideClip and must change together with them.
const char* const kEntryNames[kGameplayEntryCount] = {
    "Hero", "HeroTorso", "HeroHead", "HeroHipL", "HeroLegL", "HeroHipR", "HeroLegR", "HeroShoulderL", "HeroArmL",
    "HeroShoulderR", "HeroArmR", "HeroTrail", "Chaser", "Coin1", "Coin2", "Coin3", "Coin4", "Coin5", "Coin1Disc",
    "Coin2Disc", "Coin3Disc", "Coin4Disc", "Coin5Disc", "Crate2", "Crate3", "Crate4", "Game", "HUD"};

// Unit quaternion (x, y, z, w) from the half angle: 90 degrees gives x = w = 0.7071, and a
// negative angle flips the sign of x.
Quaternionf AboutX(double degrees)
{
    const double half = 0.5 * degrees * kPi / 180.0;
    return Quaternionf(float(std::sin(half)), 0.0f, 0.0f, float(std::cos(half)));
}

// A looping clip of `length` seconds swinging each leg by `legs` degrees and
// each arm by `arms` against it, one stride per length; 17 keys.
AnimationClip* MakeStrideClip(const char* name, float length, double legs, double arms)
{
    AnimatorContent::ClipRecipe recipe;
    recipe.name = name;
    // The four pivots are direct children of the hero, which carries the Animator, so a bare name
    // is the whole path. The cubes need no track: they follow their pivots.
    const char* const paths[] = {"HeroHipL", "HeroHipR", "HeroShoulderL", "HeroShoulderR"};
    // The left leg and right arm share one sign, the right leg and left arm the other, so each arm
    // goes with the opposite leg.
    const double amplitudes[] = {legs, -legs, -arms, arms};
    // 17 keys make 16 equal steps, which puts a key exactly on both extremes: key 4 at phase 0.25
    // and key 12 at phase 0.75.
    const int keys = 17;
    for (int p = 0; p < 4; ++p)
    {
        AnimatorContent::RotationTrack track;
        track.path = paths[p];
        for (int k = 0; k < keys; ++k)
        {
            // Dividing by keys - 1 puts the last key at phase 1, where the sine is back at zero as
            // in key 0, so the loop closes without a jump.
            const double phase = double(k) / (keys - 1);
            track.keys.emplace_back(float(length * phase), AboutX(amplitudes[p] * std::sin(2.0 * kPi * phase)));
        }
        recipe.rotations.push_back(track);
    }
    return AnimatorContent::MakeGenericClip(recipe);
}

// The hero's locomotion: one state blending idle, walk and run over "Speed".
AnimatorController* MakeHeroController(std::vector<Object*>& made, std::vector<Object*>& assets)
{
    // Zero leg swing still writes leg tracks, so the three clips move the same four pivots and
    // blending towards idle brings the legs back to rest.
    AnimationClip* idle = MakeStrideClip("HeroIdle", kHeroIdleLength, 0.0, 4.0);
    AnimationClip* walk = MakeStrideClip("HeroWalk", kHeroWalkLength, kHeroWalkSwing, 0.8 * kHeroWalkSwing);
    AnimationClip* run = MakeStrideClip("HeroRun", kHeroRunLength, kHeroRunSwing, 0.8 * kHeroRunSwing);
    // These clips come from AnimatorContent, not from the Maker, so they are recorded here by
    // hand. That happens before the null test, so a clip whose sibling failed is still known to
    // the caller.
    for (AnimationClip* clip : {idle, walk, run})
        if (clip != nullptr)
        {
            made.push_back(clip);
            assets.push_back(clip);
        }
    if (idle == nullptr || walk == nullptr || run == nullptr)
        return nullptr;
    AnimatorContent::ControllerRecipe recipe;
    recipe.name = "Hero";
    recipe.parameters = {{"Speed", kinemar::kValueFloat, 0.0f}};
    AnimatorContent::StateRecipe locomotion;
    locomotion.name = "Locomotion";
    locomotion.blendParameter = "Speed";
    // The thresholds are the hero's speeds, so whatever writes "Speed" must use the unit of these
    // constants. Keep them rising: idle, walk, run.
    locomotion.blend = {{idle, 0.0f}, {walk, kHeroWalkSpeed}, {run, kHeroRunSpeed}};
    recipe.states = {locomotion};
    recipe.ikPass = false;
    AnimatorController* controller = AnimatorContent::MakeController(recipe);
    if (controller != nullptr)
    {
        made.push_back(controller);
        assets.push_back(controller);
    }
    return controller;
}

// Poses the rig from kRig, then adds what moves, animates and trails the hero. The trail's
// material belongs to the caller, so it is not added to `assets` here.
bool AddHero(const std::vector<Tovix::GameObject*>& objects, Maker& maker, Shader* lit, Mesh* cube,
             Tovix::Material* trailMaterial, std::vector<Object*>& made, std::vector<Object*>& assets)
{
    Tovix::GameObject& hero = *objects[kHero];
    Tovix::Material* body = MakeLitMaterial(maker, lit, "Hero", ToColor(kHeroColor), nullptr);
    Tovix::Material* limbs = MakeLitMaterial(maker, lit, "HeroLimbs", ToColor(kHeroLimbColor), nullptr);
    if (body == nullptr || limbs == nullptr)
        return false;
    assets.insert(assets.end(), {body, limbs});
    for (const RigPart& part : kRig)
    {
        // For the torso and head the pivot is the cube itself, so this is already their final
        // position.
        Transform& pivot = objects[part.pivot]->GetTransform();
        pivot.SetLocalPosition(part.pivotPosition);
        Tovix::GameObject& box = *objects[part.cube];
        if (!AddMeshRenderer(maker, box, cube, part.limb ? limbs : body, true))
            return false;
        // Without this test the zero cubePosition of the torso and head would drop them to the
        // hero's feet.
        if (part.cube != part.pivot)
            box.GetTransform().SetLocalPosition(part.cubePosition);
        box.GetTransform().SetLocalScale(part.cubeSize);
    }
    // The parts were placed in local space, so they move along with the hero.
    hero.GetTransform().SetPosition(ToVector(kHeroStart));

    CharacterController* controller = maker.Add<CharacterController>(hero, ClassID(CharacterController));
    Animator* animator = maker.Add<Animator>(hero, ClassID(Animator));
    AnimatorController* locomotion = MakeHeroController(made, assets);
    if (controller == nullptr || animator == nullptr || locomotion == nullptr)
        return false;
    controller->SetHeight(kHeroHeight);
    controller->SetRadius(kHeroRadius);
    // The controller keeps its skin between the capsule and the ground: the
    // capsule rides that high above the hero's feet.
    controller->SetSkinWidth(kHeroSkin);
    // Half the height plus the skin: a height of 1.2 and a skin of 0.05 would put the centre at
    // 0.65 and the capsule's lower end at 0.05.
    controller->SetCenter(Vector3f(0.0f, 0.5f * kHeroHeight + kHeroSkin, 0.0f));
    // The stride clips turn only the pivots; the hero's position is left to its character
    // controller.
    animator->SetApplyRootMotion(false);
    animator->SetRuntimeAnimatorController(locomotion);

    // The trail: from its point at the hero's feet, fading out behind.
    TrailRenderer* trail = maker.Add<TrailRenderer>(*objects[kHeroTrail], ClassID(TrailRenderer));
    if (trail == nullptr || trailMaterial == nullptr)
        return false;
    // Slightly above the feet, so that the trail does not lie in the ground's plane.
    objects[kHeroTrail]->GetTransform().SetLocalPosition(Vector3f(0.0f, 0.05f, 0.0f));
    trail->SetMaterialCount(1);
    trail->SetMaterial(PPtr<Tovix::Material>(trailMaterial), 0);
    trail->SetCastShadows(false);
    trail->SetReceiveShadows(false);
    trail->SetTime(kHeroTrailTime);
    trail->SetStartWidth(kHeroTrailWidth);
    trail->SetEndWidth(0.0f);
    // From (255, 120, 60) at alpha 200 to (255, 200, 60) at alpha 20; i = 4 is the last step for
    // which 200 - 45 * i fits a byte.
    for (int i = 0; i < 5; ++i)
        trail->SetColor(i, ColorRGBA32(uint8_t(255), uint8_t(120 + 20 * i), uint8_t(60), uint8_t(200 - 45 * i)));
    return true;
}

// A short chime, fading out, as the authoring tool stores a clip; heard
// alike wherever the listener is.
AudioClip* MakeChimeClip(Maker& maker)
{
    const int frames = int(kToneRate * kChimeSeconds);
    std::vector<float> samples = MakeSine(frames, 1, kToneRate, kChimeHz, kToneAmplitude);
    // A straight fade: the first sample keeps its full level, the middle one half, the last 1 /
    // frames of it, so the chime ends without a click.
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] *= 1.0f - float(i) / float(frames);
    return MakeVorbisClip(maker, "Chime", samples, false);
}

// A coin: its trigger, chime and burst on the coin's object, the upright
// disc on its child (the cylinder flattened and turned to face -z).
bool AddCoin(Tovix::GameObject& coin, Tovix::GameObject& disc, int index, Maker& maker, Mesh* cylinder,
             Tovix::Material* gold, AudioClip* chime, Tovix::Material* burst)
{
    // The mesh goes on the child because that one is turned and flattened; the coin's own object
    // keeps its scale, so the trigger's size is not distorted.
    if (!AddMeshRenderer(maker, disc, cylinder, gold, false))
        return false;
    // The cylinder's axis is y. A quarter turn about x lays it along z, which makes the 0.04 scale
    // below the disc's thickness and kCoinSize its diameter.
    disc.GetTransform().SetLocalRotation(AboutX(90.0));
    disc.GetTransform().SetLocalScale(Vector3f(kCoinSize, 0.04f, kCoinSize));
    coin.GetTransform().SetPosition(ToVector(kCoinPositions[index]));

    BoxCollider* trigger = maker.Add<BoxCollider>(coin, ClassID(BoxCollider));
    AudioSource* source = maker.Add<AudioSource>(coin, ClassID(AudioSource));
    ParticleSystem* system = maker.Add<ParticleSystem>(coin, ClassID(ParticleSystem));
    ParticleSystemRenderer* renderer = maker.Add<ParticleSystemRenderer>(coin, ClassID(ParticleSystemRenderer));
    if (trigger == nullptr || source == nullptr || system == nullptr || renderer == nullptr)
        return false;
    trigger->SetSize(Vector3f(kCoinTrigger, kCoinTrigger, kCoinTrigger));
    trigger->SetIsTrigger(true);
    source->SetAudioClip(chime);
    source->SetLoop(false);
    source->SetPlayOnAwake(false);

    // One burst when the coin's script plays it, never again by itself.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Tovix::Material>(burst), 0);
    renderer->SetCastShadows(false);
    renderer->SetReceiveShadows(false);
    ParticleSystemReadOnlyState& settings = system->GetReadOnlyState();
    // Consecutive seeds from coin 0 to coin 4: the bursts differ from one another but repeat from
    // run to run.
    settings.randomSeed = kCoinBurstSeed + unsigned(index);
    settings.prewarm = false;
    settings.looping = false;
    settings.playOnAwake = false;
    settings.lengthInSec = 1.0f;
    // With no steady emission the burst is the sole source of particles.
    system->SetEmissionRate(0.0f);
    ParticleSystemEmissionData& emission = system->GetEmissionModule().GetEmissionData();
    // The count says how many slots of the burst arrays are in use; slot 0 fires at time 0. The
    // particle count is stored in 16 bits, so it must stay below 65536.
    emission.burstCount = 1;
    emission.burstTime[0] = 0.0f;
    emission.burstParticleCount[0] = uint16_t(kCoinBurstCount);
    // Shorter than the system's one second, so particles born at time 0 are gone before it ends.
    system->SetStartLifeTime(0.6f);
    system->SetStartSpeed(2.5f);
    system->SetStartSize(0.1f);
    system->SetGravityModifier(0.5f);
    system->GetInitialModule().GetColor().maxColor = ToColor32(Rgb8{255, 220, 60});
    system->GetShapeModule().SetType(ShapeModule::kSphere);
    system->GetShapeModule().SetRadius(0.1f);
    return true;
}

// A cube steered by a navigation agent. Its material is listed in `assets` once the null tests
// have passed.
bool AddChaser(Tovix::GameObject& chaser, Maker& maker, Shader* lit, Mesh* cube, std::vector<Object*>& assets)
{
    Tovix::Material* material = MakeLitMaterial(maker, lit, "Chaser", ToColor(kChaserColor), nullptr);
    NavMeshAgent* agent = maker.Add<NavMeshAgent>(chaser, ClassID(NavMeshAgent));
    if (material == nullptr || agent == nullptr || !AddMeshRenderer(maker, chaser, cube, material, true))
        return false;
    assets.push_back(material);
    // In the cube's units, as the level's other agent.
    agent->SetRadius(0.5f);
    agent->SetHeight(1.0f);
    // Half an edge, matching the lift given to the position below: the agent's point is on the
    // ground while the object's origin is the cube's centre.
    agent->SetBaseOffset(0.5f);
    agent->SetSpeed(kChaserSpeed);
    agent->SetStoppingDistance(kChaserStoppingDistance);
    // It steers round nothing: the level's walker keeps its own way.
    agent->SetObstacleAvoidanceType(0);
    // kChaserStart is a point on the ground; an edge of 0.6 would raise the centre by 0.3 so that
    // the cube rests on it.
    chaser.GetTransform().SetPosition(ToVector(kChaserStart) + Vector3f(0.0f, 0.5f * kChaserSize, 0.0f));
    chaser.GetTransform().SetLocalScale(Vector3f(kChaserSize, kChaserSize, kChaserSize));
    return true;
}

} // namespace

// Rows start without a parent and are linked afterwards. Rows not linked here, such as the crates,
// the chaser and the coins, stay at the top level.
std::vector<GameObjectEntry> GameplayEntries(int first)
{
    std::vector<GameObjectEntry> entries;
    for (int i = 0; i < kGameplayEntryCount; ++i)
        entries.push_back({kEntryNames[i], -1});
    // Two kinds of index meet here: `entries` is indexed from 0, but parents and script targets
    // count from the level's first object. With `first` at 21 the chaser is entries[12] and is
    // referred to as 33.
    auto at = [first](GameplayEntry entry) { return first + int(entry); };
    // Limbs nest two deep, hero then pivot then cube, which is what lets a turning pivot swing its
    // cube.
    for (const RigPart& part : kRig)
    {
        entries[size_t(part.pivot)].parent = at(kHero);
        if (part.cube != part.pivot)
            entries[size_t(part.cube)].parent = at(part.pivot);
    }
    entries[kHeroTrail].parent = at(kHero);
    for (int i = 0; i < kCoinCount; ++i)
    {
        entries[size_t(kCoinDisc1 + i)].parent = at(GameplayEntry(kCoin1 + i));
        entries[size_t(kCoin1 + i)].scripts = {{"Coin", {}}};
    }
    // The hero and the chaser refer to each other by index, so neither row has to come first.
    entries[kHero].scripts = {{"HeroController", {{"chaser", at(kChaser)}}}};
    entries[kChaser].scripts = {{"Chaser", {{"target", at(kHero)}}}};
    entries[kGame].scripts = {{"GameLevel", {}}};
    entries[kHud].scripts = {{"MiniMap", {{"target", at(kHero)}}}, {"GameHud", {}}};
    return entries;
}

bool AddGameplay(const std::vector<Tovix::GameObject*>& objects, Maker& maker, Shader* lit, Mesh* cube,
                 Tovix::Material* burst, std::vector<Object*>& made, std::vector<Object*>& assets)
{
    // The size test covers the fixed indices used below. The enum leaves five places for coins and
    // three for crates, so kCoinCount and kPushCrateCount may not exceed those.
    if (objects.size() != size_t(kGameplayEntryCount) || burst == nullptr)
        return false;
    if (!AddHero(objects, maker, lit, cube, burst, made, assets) || !AddChaser(*objects[kChaser], maker, lit, cube, assets))
        return false;

    // One mesh, material and chime serve the five coins, so they enter `assets` once, outside the
    // loop.
    Mesh* cylinder = MakePrimitive(maker, "Cylinder.fbx", "Cylinder");
    Tovix::Material* gold = MakeLitMaterial(maker, lit, "Coin", ToColor(kCoinColor), nullptr);
    AudioClip* chime = MakeChimeClip(maker);
    if (cylinder == nullptr || gold == nullptr || chime == nullptr)
        return false;
    assets.insert(assets.end(), {cylinder, gold, chime});
    for (int i = 0; i < kCoinCount; ++i)
        if (!AddCoin(*objects[size_t(kCoin1 + i)], *objects[size_t(kCoinDisc1 + i)], i, maker, cylinder, gold, chime, burst))
            return false;

    Tovix::Material* wood = MakeLitMaterial(maker, lit, "PushCrate", ToColor(kCrateColor), nullptr);
    if (wood == nullptr)
        return false;
    assets.push_back(wood);
    for (int i = 0; i < kPushCrateCount; ++i)
    {
        Tovix::GameObject& crate = *objects[size_t(kCrate2 + i)];
        BoxCollider* box = maker.Add<BoxCollider>(crate, ClassID(BoxCollider));
        Rigidbody* body = maker.Add<Rigidbody>(crate, ClassID(Rigidbody));
        if (box == nullptr || body == nullptr || !AddMeshRenderer(maker, crate, cube, wood, true))
            return false;
        const float size = kPushCrates[i].size;
        crate.GetTransform().SetPosition(ToVector(kPushCrates[i].centre));
        // One scale sizes the drawn cube and its collider together.
        crate.GetTransform().SetLocalScale(Vector3f(size, size, size));
    }
    return true;
}
} // namespace SampleScene
