#pragma once
// The game played in the sample's 3D level: the hero with its rig, Animator,
// character controller and trail; the chaser on its navigation agent; the
// five coins with their chimes and bursts; the crates the hero pushes; the
// level's main object and the HUD's text (SampleSceneLayout.h says where and
// how; the scripts in Assets/Scripts drive them).

#include "Tools/DataFolderWriter/GameDataFolder.h"

#include <vector>

class Mesh;
class Shader;
namespace Tovix
{
class GameObject;
class Material;
} // namespace Tovix

namespace SampleScene
{
class Maker;

// The entries' order, counted from the first of them.
enum GameplayEntry
{
    kHero,
    kHeroTorso,
    kHeroHead,
    kHeroHipL,
    kHeroLegL,
    kHeroHipR,
    kHeroLegR,
    kHeroShoulderL,
    kHeroArmL,
    kHeroShoulderR,
    kHeroArmR,
    kHeroTrail,
    kChaser,
    kCoin1,
    kCoinDisc1 = kCoin1 + 5,
    kCrate2 = kCoinDisc1 + 5,
    kGame = kCrate2 + 3,
    kHud,
    kGameplayEntryCount
};

// The game objects, their parents and scripts, for entries from `first` on.
std::vector<GameObjectEntry> GameplayEntries(int first);

// Adds the components to the game objects of those entries (`objects`, in
// entry order). `burst` is the additive material of the coins' bursts and
// the trail.
bool AddGameplay(const std::vector<Tovix::GameObject*>& objects, Maker& maker, Shader* lit, Mesh* cube,
                 Tovix::Material* burst, std::vector<Object*>& made, std::vector<Object*>& assets);
} // namespace SampleScene
