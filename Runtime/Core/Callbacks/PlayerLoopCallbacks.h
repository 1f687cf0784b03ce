#pragma once
// Function slots the player loop calls at fixed places in each frame, filled
// by the modules at their initialisation. A null slot is skipped, so a player
// without a module simply leaves its slots empty. Main thread only.

struct PlayerLoopCallbacks
{
    typedef void Callback();

    Callback* AnimatorFixedUpdateRetargetIKWrite = nullptr;
    Callback* AnimatorUpdateRetargetIKWrite = nullptr;
    Callback* AnimatorUpdateFKMove = nullptr;
    Callback* AnimatorFixedUpdateFKMove = nullptr;
    Callback* PhysicsFixedUpdate = nullptr;
    Callback* PhysicsUpdate = nullptr;
    Callback* PhysicsRefreshWhenPaused = nullptr;
    Callback* PhysicsSkinnedClothUpdate = nullptr;
    Callback* PhysicsResetInterpolatedTransformPosition = nullptr;
    Callback* Physics2DUpdate = nullptr;
    Callback* Physics2DFixedUpdate = nullptr;
    Callback* NavMeshUpdate = nullptr;
    Callback* LegacyFixedAnimationUpdate = nullptr;
    Callback* LegacyAnimationUpdate = nullptr;
    Callback* CanvasManagerEmitWorldGeometry = nullptr;
    Callback* CanvasmanagerEmitScreenSpaceCameraGeometry = nullptr;
    Callback* CanvasManagerRenderOverlays = nullptr;
    Callback* UpdateCanvasRectTransform = nullptr;
    Callback* AlignCanvasRectTransformWithCamera = nullptr;
    Callback* WillRenderCanvases = nullptr;
    Callback* TimeUpdated = nullptr;
    // Every visible skinned mesh, once per rendered frame on a valid device.
    Callback* UpdateAllSkinnedMeshes = nullptr;
    // The immediate-mode GUI's repaint, for drawing done outside the frame
    // (the tiles of a super-size screenshot).
    Callback* GUIRepaint = nullptr;

    enum { kSlotCount = 23 };

    // Calls the slot when it is filled.
    static void Call(Callback* slot)
    {
        if (slot != nullptr)
            slot();
    }
};

// The name the player loop and the modules use for the one table.
typedef PlayerLoopCallbacks PlayerLookCallbacks;

extern PlayerLoopCallbacks gPlayerLoopCallbacks;
