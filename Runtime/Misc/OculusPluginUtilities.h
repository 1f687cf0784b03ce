#pragma once
// The head-mounted-display plug-in of an outside device maker: a native
// initialisation library that must hear of the graphics device before the
// device exists, a native runtime library, and runtime scripts that the
// game's assemblies carry ("OVRManager", "OVRDisplay", "OVRCameraRig"). The
// probes reach the plug-in's managed side; each answers false (or null) unless
// the build ships the plug-in and it loaded completely. Main thread only.

struct ColorRGBAf;
namespace Tovix { class GameObject; }

// What the probes need of the managed runtime; the player fills them from the
// script host at start-up (InstallOculusScriptHostHooks). A null entry
// answers "missing" or false.
struct OculusScriptHooks
{
    bool (*findRuntimeScript)(const char* name) = nullptr;
    // OVRManager.instance.display.isPresent
    bool (*isDisplayPresent)() = nullptr;
    // OVRManager.isHSWDisplayed
    bool (*isHSWDisplayed)() = nullptr;
    // A game object "camera" with Transform, OVRManager and OVRCameraRig.
    Tovix::GameObject* (*createCamera)() = nullptr;
    // Sets every camera's background colour and clears it.
    void (*clearCameras)(const ColorRGBAf& color) = nullptr;
};
OculusScriptHooks& GetOculusScriptHooks();

// At the end of the first start-up stage: loads "OculusInitPlugin" and tells
// it of the device to come, when the build settings ship the plug-in.
void PreloadOculusPluginIfNecessary();
bool HasOculusPlugin();
// Decided once per process: "OculusPlugin" loaded and all three scripts present.
bool LoadOculusPlugin(bool);
bool HasOculusHMD();
// True only after ten calls that saw the health-and-safety notice not displayed.
bool IsOculusHealthAndSafetyScreenDismissed();
Tovix::GameObject* CreateOculusCamera();
void ClearOculusCameras(const ColorRGBAf& color);

// Back to a fresh process's state (tests).
void ResetOculusPluginStateForTesting();
