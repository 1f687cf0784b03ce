#pragma once
// The sample game's title level (level 0, "Assets/Scenes/Title.scene"): a 2D
// scene under an orthographic camera, with the title screen's canvas built by
// its script (TitleScreen.cs: the "Play" button and the progress bar of the
// game level's load). A static platform and a crate on a 2D rigid body that
// starts above it, falls through the goal's trigger, lands and goes to sleep;
// beside them a sign hangs from a hinge on a world point and swings once
// pushed, and sparks rise beside them; further out, balls fall onto a floor
// below the platform and bounce. Everything that moves shows as a sprite.

#include "Tools/DataFolderWriter/GameDataFolder.h"

namespace SampleTitleLevel
{
// "Platform": a box collider on the 2D physics ground body.
const float kPlatformCentreY = 0.0f;
const float kPlatformWidth = 6.0f;
const float kPlatformHeight = 1.0f;
// "Crate": a unit box whose bottom starts 3 m above the platform's top.
const float kCrateSize = 1.0f;
const float kCrateStartY = kPlatformCentreY + 0.5f * kPlatformHeight + 3.0f + 0.5f * kCrateSize;
// Where it rests: on the platform's top.
const float kCrateRestingY = kPlatformCentreY + 0.5f * kPlatformHeight + 0.5f * kCrateSize;
// "Goal": a trigger box across the crate's fall, wholly above where it rests.
const float kGoalCentreY = kPlatformCentreY + 0.5f * kPlatformHeight + 2.0f;
const float kGoalWidth = 2.0f;
const float kGoalHeight = 0.5f;
// "Sign": a box on a 2D rigid body hanging a metre below a hinge on a world
// point beside the crate's fall.
const float kSignHingeX = 2.5f;
const float kSignHingeY = kPlatformCentreY + 0.5f * kPlatformHeight + 3.5f;
const float kSignWidth = 0.8f;
const float kSignHeight = 0.4f;
const float kSignDrop = 1.0f; // from the hinge down to the sign's centre
// "Sparks": an ellipsoid particle emitter with an animator and a particle
// renderer on the sample's additive particle material, left of the platform.
// Its particles outlive a run of a few seconds, so the count follows the
// emission rate alone.
const float kSparksX = -3.0f;
const float kSparksY = kPlatformCentreY + 0.5f * kPlatformHeight + 1.0f;
const float kSparksPerSecond = 25.0f;
const float kSparksEnergy = 5.0f; // seconds
// "Floor": a static box below the platform, wider than the view; its top is
// where the balls bounce.
const float kFloorTopY = -1.0f;
const float kFloorWidth = 12.0f;
const float kFloorHeight = 0.5f;
// "Ball1".."Ball3": circles on 2D rigid bodies with a bouncy material, beside
// the platform on both sides (clear of the crate, the sign and each other).
const int kBallCount = 3;
const float kBallRadius = 0.3f;
const float kBallBounciness = 0.6f;
const float kBallStartX[kBallCount] = {-4.5f, 4.6f, -3.8f};
const float kBallStartY[kBallCount] = {5.5f, 6.0f, 7.0f};
// "Title Camera": orthographic, looking along +z at the middle of the scene.
const float kCameraX = 0.0f;
const float kCameraY = 2.5f;
const float kCameraSize = 4.0f; // half the height it shows
} // namespace SampleTitleLevel

// With `scripts` the title screen's scripts are on it (TitleScreen,
// QuitOnEscape, the goal's GoalTrigger, the sign's SignPush and the balls'
// Bouncer: the game's scripts must then be given to the writer).
GameLevelDescription MakeSampleTitleLevel(bool scripts = true);
