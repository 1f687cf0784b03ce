#pragma once
// Fills the head-mounted-display probes' hooks from the script host: the
// runtime-script look-up, the plug-in scripts' getters, the camera rig and
// the camera clear.

void InstallOculusScriptHostHooks();
