#pragma once
// One frame of the player: time and fixed steps, input, scripts, animation,
// particles, audio, canvases, rendering and present, in one fixed order.
// Feature modules are reached through gPlayerLoopCallbacks and the module
// interfaces, so a player without a module simply skips its places.
//
// Also the player's pause and focus state, the target frame rate and the
// choice between waiting for that rate and letting vertical sync pace frames.
// Main thread only.

enum PlayerPause
{
    kPlayerRunning = 0,
    kPlayerPausing = 1,
    kPlayerPaused = 2
};

// An optional caller-supplied step the loop runs twice per frame.
class IHookEvent
{
public:
    virtual ~IHookEvent() {}
    virtual void Execute() = 0;
};

// One frame. False only when the graphics device is lost and cannot be
// restored; a recursive call logs an error and returns true at once.
bool PlayerLoop(bool batchMode = false, bool performRendering = true, IHookEvent* hook = nullptr);

// Renders every camera and the GUI; presents at once when asked.
void PlayerRender(bool present);
// What a frame shows, in its drawing order: off-screen cameras, cameras,
// overlay canvases, the GUI's repaint and the software cursor (per eye for
// stereo). Frames and super-size screenshot tiles both draw with it.
void DrawFrameContents();
// Presents the drawn frame.
void PresentAndSync();
// The device present of PresentAndSync alone.
void PresentFrame();
// The presents before the update and after drawing, for a device present
// mode (GfxPresentMode). A mode other than the two known ones presents in
// neither place; PresentAfterDraw still marks the first frame done.
void PresentBeforeUpdate(int presentMode, bool batchMode);
void PresentAfterDraw(int presentMode);

// End-of-frame delayed calls.
void PlayerSendFrameComplete();
void PlayerTakeScreenShots();

// Waits for the target frame rate when vertical sync does not pace frames,
// then updates the time manager.
void PlayerUpdateTime();
float GetActualTargetFrameRate(int vSyncCount);
float GetActualTargetFrameRate();
// 0 or less means as fast as allowed.
void SetTargetFrameRate(int frameRate);
int GetTargetFrameRateFromScripting();
// The current quality level's sync count, 0 without quality settings.
int GetWantedVSyncCount();
// The device's largest swap interval, 0 without a device.
int GetMaxSupportedVSyncCount();

void SetPlayerPause(PlayerPause pause);
PlayerPause GetPlayerPause();
void SetPlayerFocus(bool focused);
// The first pause and focus messages, once the first level is loaded.
void PlayerInitState();
bool GetPlayerRunInBackground();
void SetPlayerRunInBackground(bool run);

bool IsInsidePlayerLoop();

// Back to the state of a fresh process: running, no target rate, nothing to
// present, first frame pending. For the host's restart and for tests.
void ResetPlayerLoopState();
