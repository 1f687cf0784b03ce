// DSP units the engine writes: a read callback on the mixer thread.

#include "External/FMOD/SystemImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace FMOD
{
namespace
{
typedef std::lock_guard<GraphLock> Guard;
constexpr int kMaxParameters = 64;
} // namespace

// The description is copied, so the caller's struct may go away. The create callback runs before
// the unit is listed and without the lock; if it fails, the unit is deleted, its error is returned
// and *dsp is left untouched.
FMOD_RESULT System::createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp)
{
    if (description == nullptr || dsp == nullptr || description->numparameters < 0 || description->numparameters > kMaxParameters)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = impl();
    DSPImpl* unit = new DSPImpl();
    unit->system = self;
    unit->description = *description;
    // The caller's name may fill the whole array, so a terminator is forced.
    unit->description.name[sizeof(unit->description.name) - 1] = 0;
    // Set before create runs, so the callback can already get from its state to the unit.
    unit->state.instance = unit;
    unit->parameters.assign(size_t(description->numparameters), 0.0f);
    unit->userData = description->userdata;
    if (description->create != nullptr)
    {
        FMOD_RESULT result = description->create(&unit->state);
        if (result != FMOD_OK)
        {
            delete unit;
            return result;
        }
    }
    Guard guard(self->m_Lock);
    self->m_DSPs.push_back(unit);
    *dsp = unit;
    return FMOD_OK;
}

// Takes the unit out of its chain but leaves it in m_DSPs, alive and ready to be added elsewhere.
// A unit in no chain is left as it is. Callers hold the graph lock.
void SystemImpl::RemoveDSP(DSPImpl* dsp)
{
    if (dsp->owner != nullptr)
    {
        auto& units = dsp->owner->units;
        units.erase(std::remove(units.begin(), units.end(), dsp), units.end());
        dsp->owner = nullptr;
    }
}

// The unit is first cut off from chains, voices and the system's list, and freed afterwards. The
// order matters: waiting for running calls would be no use while new ones could still start.
void SystemImpl::ReleaseDSP(DSPImpl* dsp)
{
    // A unique_lock rather than a Guard, because the helpers below need to let go of it for a
    // while.
    std::unique_lock<GraphLock> hold(m_Lock);
    RemoveDSP(dsp);
    // Voices can play a unit directly as their source. They must stop, or they would keep a
    // pointer to a freed unit.
    for (size_t i = 0; i < m_Voices.size(); ++i)
        if (m_Voices[i].inUse && m_Voices[i].dspSource == dsp)
            StopVoice(int(i));
    m_DSPs.erase(std::remove(m_DSPs.begin(), m_DSPs.end(), dsp), m_DSPs.end());
    // Out of the graph now, so no new call starts; a running read ends first.
    if (WaitForCalls(dsp->inUse, hold))
        FinishReleaseDSP(dsp, hold);
}

// Enters and returns with the lock held, but drops it around the release callback, so that engine
// code never runs here while it blocks the mixer. The unit must be out of the graph by then.
void SystemImpl::FinishReleaseDSP(DSPImpl* dsp, std::unique_lock<GraphLock>& hold)
{
    if (dsp->description.release != nullptr)
    {
        WholeGraphLock whole{*hold.mutex()};
        whole.unlock();
        dsp->description.release(&dsp->state);
        whole.lock();
    }
    // Tested after relocking, since a mix pass may have begun while the callback ran.
    if (m_Mixing)
        m_DeadDSPs.push_back(dsp); // the pass under way may still hold it in a chain
    else
        delete dsp;
}

FMOD_RESULT DSP::release()
{
    DSPImpl* self = static_cast<DSPImpl*>(this);
    if (self->isHead)
        return FMOD_ERR_INVALID_PARAM; // a group's head goes with its group
    self->system->ReleaseDSP(self);
    return FMOD_OK;
}

// Detaches without freeing; release() is what ends the unit.
FMOD_RESULT DSP::remove()
{
    DSPImpl* self = static_cast<DSPImpl*>(this);
    Guard guard(self->system->m_Lock);
    self->system->RemoveDSP(self);
    return FMOD_OK;
}

FMOD_RESULT DSP::setActive(bool active)
{
    DSPImpl* self = static_cast<DSPImpl*>(this);
    Guard guard(self->system->m_Lock);
    self->active = active;
    return FMOD_OK;
}

FMOD_RESULT DSP::getActive(bool* active)
{
    if (active == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DSPImpl* self = static_cast<DSPImpl*>(this);
    Guard guard(self->system->m_Lock);
    *active = self->active;
    return FMOD_OK;
}

// Kept apart from the active flag, so changing one leaves the other as it was.
FMOD_RESULT DSP::setBypass(bool bypass)
{
    DSPImpl* self = static_cast<DSPImpl*>(this);
    Guard guard(self->system->m_Lock);
    self->bypass = bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DSPImpl* self = static_cast<DSPImpl*>(this);
    Guard guard(self->system->m_Lock);
    *bypass = self->bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::setParameter(int index, float value)
{
    DSPImpl* self = static_cast<DSPImpl*>(this);
    Guard guard(self->system->m_Lock);
    // As the channel setters: a NaN would spread through every unit after
    // this one, and round a feedback loop for good.
    if (index < 0 || size_t(index) >= self->parameters.size() || !std::isfinite(value))
        return FMOD_ERR_INVALID_PARAM;
    // Stored before the callback runs, so the value stays even if the callback returns an error,
    // which then becomes the result.
    self->parameters[size_t(index)] = value;
    if (self->description.setparameter != nullptr)
        return self->description.setparameter(&self->state, index, value);
    return FMOD_OK;
}

// Starts from the stored value and lets the unit's callback replace it; a callback error ends the
// call with both outputs untouched. Either output may be null.
FMOD_RESULT DSP::getParameter(int index, float* value, char* valuestr, int valuestrlen)
{
    DSPImpl* self = static_cast<DSPImpl*>(this);
    Guard guard(self->system->m_Lock);
    if (index < 0 || size_t(index) >= self->parameters.size())
        return FMOD_ERR_INVALID_PARAM;
    float current = self->parameters[size_t(index)];
    if (self->description.getparameter != nullptr)
    {
        // Gives the callback somewhere to write its text, which is then dropped: the caller's
        // string is made from the number, so 0.5 reads as "0.5".
        char text[32] = {};
        FMOD_RESULT result = self->description.getparameter(&self->state, index, &current, text);
        if (result != FMOD_OK)
            return result;
    }
    if (value != nullptr)
        *value = current;
    // snprintf cuts the text to valuestrlen and still terminates it.
    if (valuestr != nullptr && valuestrlen > 0)
        std::snprintf(valuestr, size_t(valuestrlen), "%g", double(current));
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumParameters(int* numparams)
{
    if (numparams == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numparams = int(static_cast<DSPImpl*>(this)->parameters.size());
    return FMOD_OK;
}

FMOD_RESULT DSP::setUserData(void* userdata)
{
    static_cast<DSPImpl*>(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT DSP::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = static_cast<DSPImpl*>(this)->userData;
    return FMOD_OK;
}
} // namespace FMOD
