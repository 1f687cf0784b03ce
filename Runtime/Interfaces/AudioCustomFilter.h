#pragma once
// The audio module's unit that runs a script's sample callback
// (OnAudioFilterRead) in the mixer. The module makes it for a script
// component (IAudio::CreateAudioCustomFilter); the component owns it and
// deletes it when it is cleaned up. Its working belongs to the module; the
// base sits with the interface so that the script host holds it without
// reaching the module.

class AudioCustomFilter
{
public:
    virtual ~AudioCustomFilter() {}
};
