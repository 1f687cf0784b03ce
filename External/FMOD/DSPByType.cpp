// The kit's own units seen as DSPs: their state lives in the unit's plugin
// data, their parameters start at the unit's defaults.

#include "External/FMOD/KitTestHooks.h"
#include "External/FMOD/SystemImpl.h"

#include <cstring>

namespace FMOD
{
namespace
{
// Adapter from the callback form to the built-in unit, which it finds through plugindata. The
// output channel count is left unnamed because it isn't used.
FMOD_RESULT BuiltinRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inchannels, int)
{
    RunBuiltinUnit(*static_cast<BuiltinUnit*>(state->plugindata), in, out, length, inchannels);
    return FMOD_OK;
}

// Reached through DSP::setParameter, which has already checked the index and refused NaN and
// infinity.
FMOD_RESULT BuiltinSet(FMOD_DSP_STATE* state, int index, float value)
{
    static_cast<BuiltinUnit*>(state->plugindata)->Set(index, value);
    return FMOD_OK;
}

// Called by FinishReleaseDSP before the DSP itself is freed, so the state is still valid here.
FMOD_RESULT BuiltinRelease(FMOD_DSP_STATE* state)
{
    delete static_cast<BuiltinUnit*>(state->plugindata);
    state->plugindata = nullptr;
    return FMOD_OK;
}
} // namespace

// Describes the built-in unit as if the engine had written it and sends it through createDSP, so
// it is listed and released like any other. *dsp is null until everything is done.
FMOD_RESULT System::createDSPByType(FMOD_DSP_TYPE type, DSP** dsp)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = nullptr;
    const BuiltinType* builtin = FindBuiltinType(type);
    if (builtin == nullptr)
        return FMOD_ERR_PLUGIN_MISSING;
    // The create callback stays null, as the unit's object is made further down.
    FMOD_DSP_DESCRIPTION description = {};
    std::strncpy(description.name, builtin->name, sizeof(description.name) - 1);
    description.read = &BuiltinRead;
    description.setparameter = &BuiltinSet;
    description.release = &BuiltinRelease;
    description.numparameters = builtin->parameterCount;
    DSP* created = nullptr;
    FMOD_RESULT result = createDSP(&description, &created);
    if (result != FMOD_OK)
        return result;
    DSPImpl* unit = static_cast<DSPImpl*>(created);
    {
        // Scoped so that the lock is given back before the setParameter calls take it themselves.
        std::lock_guard<GraphLock> guard(impl()->m_Lock);
        unit->type = type;
        // Must come before the defaults are set: BuiltinSet follows this pointer without checking
        // it.
        unit->state.plugindata = CreateBuiltinUnit(type, impl()->SampleRate());
        // Units are active once made; callers bypass them.
        unit->active = true;
    }
    // Going through setParameter puts each default in both places, the array that getParameter
    // reads and the unit itself.
    for (int i = 0; i < builtin->parameterCount; ++i)
        created->setParameter(i, builtin->defaults[i]);
    *dsp = created;
    return FMOD_OK;
}

FMOD_RESULT DSP::getType(FMOD_DSP_TYPE* type)
{
    if (type == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *type = static_cast<DSPImpl*>(this)->type;
    return FMOD_OK;
}
} // namespace FMOD

// Gives null for a null DSP or one without a built-in unit. The type test guards the cast: in a
// DSP made from a caller's description, plugindata may point to something else entirely.
float* FMOD_Test_UnitMemorySample(FMOD::DSP* dsp)
{
    FMOD::DSPImpl* unit = static_cast<FMOD::DSPImpl*>(dsp);
    if (unit == nullptr || unit->type == FMOD_DSP_TYPE_UNKNOWN || unit->state.plugindata == nullptr)
        return nullptr;
    return static_cast<FMOD::BuiltinUnit*>(unit->state.plugindata)->MemorySample();
}
