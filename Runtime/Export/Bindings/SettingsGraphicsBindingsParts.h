#pragma once
// The tables of the settings area, one per source file, registered in this
// order by ExportSettingsGraphicsBindings.

// QualitySettings, RenderSettings, OcclusionArea, OcclusionPortal.
void RegisterQualityAndRenderSettingsBindings();
// Screen.
void RegisterScreenBindings();
// LensFlare, Projector, Skybox.
void RegisterFlareProjectorSkyboxBindings();
// LightmapSettings, LightProbes, GeometryUtility.
void RegisterLightingAndGeometryBindings();
