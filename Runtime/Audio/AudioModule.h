#pragma once
// The audio module's entry: RegisterModule_Audio registers the module's
// classes and internal calls and installs the audio interface (IAudio).

class IAudio;

// A new interface object; it has no state of its own.
IAudio* CreateAudioModule();

// The module's binding exports. ExportAudioBindings registers the audio
// classes' internal calls (ScriptBindings/AudioBindings.cpp); the
// movie-texture and web-camera calls come with video.
void ExportAudioBindings();
// The audio calls' managed names in registration order, closed by null.
const char* const* GetAudioBindingNames();
void ExportTovixEngineWebCamTexture();
void ExportMovieTextureBindings();
