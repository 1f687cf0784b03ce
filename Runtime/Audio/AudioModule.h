#pragma once
// The audio module's entry: RegisterModule_Audio registers the module's
// classes and internal calls and installs the audio interface (IAudio).

class IAudio;

// A new interface object; it has no state of its own.
IAudio* CreateAudioModule();

// The module's binding exports; their internal calls come with the audio,
// movie-texture and web-camera bindings.
void ExportAudioBindings();
void ExportTovixEngineWebCamTexture();
void ExportMovieTextureBindings();
