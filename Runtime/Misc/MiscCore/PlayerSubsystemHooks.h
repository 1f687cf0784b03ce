#pragma once
// Calls that engine start-up and shutdown make into subsystems this library
// may not link: the GUI, text meshes, networking, procedural materials, the
// window layer and the tool connection sit in layers above it. Each subsystem
// sets its entries from its own start-up code (or a runtime initialisation
// callback) before the engine starts; a null entry is skipped, so a program
// that leaves a subsystem out (a test, the player without a window) keeps
// the same order of start-up and shutdown. Main thread only.

#include <string>
#include <vector>

class Texture2D;

struct PlayerSubsystemHooks
{
    typedef void Function();

    // Development-tool connection: started with the data folder, the log
    // routed through it; at shutdown a quit message to the tools, then closed.
    void (*initializePlayerConnection)(const std::string& dataFolder) = nullptr;
    void (*installPlayerConnectionLogging)(bool install) = nullptr;
    // The profiler's side of the connection, started after the connection.
    Function* initializeProfilerConnection = nullptr;
    Function* cleanupPlayerConnection = nullptr;

    // Render buffers, shaders and the passes' temporary render textures. The
    // pool's textures are destroyed with all objects (cleanupTempRenderTextures),
    // the pool itself at engine clean-up (cleanupRenderBufferManager).
    Function* createRenderBufferManager = nullptr;
    Function* cleanupTempRenderTextures = nullptr;
    Function* cleanupRenderBufferManager = nullptr;
    Function* didClearAllTempRenderTextures = nullptr;

    // Immediate-mode GUI and text.
    Function* initGUIManager = nullptr;
    Function* cleanupGUIManager = nullptr;
    Function* resetDefaultGUIFont = nullptr; // the built-in font becomes the default
    Function* flushTextMeshes = nullptr;

    // The network manager and master-server interface hear of the quit.
    Function* networkOnApplicationQuit = nullptr;

    // Window layer: the configuration dialog, the cursors.
    Function* displayScreenSelectorIfNecessary = nullptr;
    Function* cleanupCursors = nullptr;
    // The project's default cursor (null: the system arrow), hotspot in pixels.
    void (*initializeCursors)(Texture2D* texture, float hotspotX, float hotspotY) = nullptr;
    // A script's cursor: null restores the default; mode 0 makes a system
    // cursor of the texture, any other mode a software cursor.
    void (*setCursor)(Texture2D* texture, float hotspotX, float hotspotY, int mode) = nullptr;
    // The screen manager's batch-mode state (640 x 480, no display); false
    // when it cannot be set. Null: the base screen manager's own.
    bool (*switchScreenToBatchmode)() = nullptr;

    // Procedural materials: whether textures of the current load still wait
    // for their upload, and the upload step (all of them when forced).
    bool (*proceduralIntegratingQueuesEmpty)() = nullptr;
    void (*updateProcedural)(bool force) = nullptr;
};

PlayerSubsystemHooks& GetPlayerSubsystemHooks();

// Calls a hook when it is set.
inline void CallPlayerHook(PlayerSubsystemHooks::Function* hook)
{
    if (hook != nullptr)
        hook();
}
