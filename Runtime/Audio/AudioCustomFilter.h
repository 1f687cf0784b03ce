#pragma once
// The audio module's unit that runs a script's sample callback
// (OnAudioFilterRead) in the mixer. The module makes it for a script
// component (IAudio::CreateAudioCustomFilter); the component owns it and
// deletes it when it is cleaned up. Its working belongs to the module.

class AudioCustomFilter
{
public:
    virtual ~AudioCustomFilter() {}
};
