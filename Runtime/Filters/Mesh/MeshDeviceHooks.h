#pragma once
// Joins the meshes to the device's rebuild list (every mesh unloads its
// buffer before the device goes and reloads after) and registers the mesh
// services of the drawing helpers. Called once at engine start-up.
void InstallMeshDeviceHooks();
void UninstallMeshDeviceHooks();

void UnloadAllMeshesFromGfxDevice();
void ReloadAllMeshesToGfxDevice();
