// Internal calls of TovixEngine.WindZone: its six settings, read and written
// as given. NaN, infinities and values beyond the bounds of
// WindZoneValueLimits.h are refused (the old value kept), since every
// wind-driven particle and tree would read them.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Terrain/ScriptBindings/TerrainBindings.h"
#include "Runtime/Wind/WindZone.h"
#include "Runtime/Wind/WindZoneValueLimits.h"

namespace
{
// Every binding below takes its object in this form, and GetRefOrRaise turns it into a WindZone
// reference before any member is touched.
typedef ReadOnlyScriptingObjectOfType<WindZone> WindZoneArg;

// The mode crosses the script boundary as a plain int in both directions, so it is written out by
// hand instead of through the float macro below.
int WindZone_Get_Custom_PropMode(WindZoneArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_mode");
    return GetRefOrRaise(self).GetMode();
}

void WindZone_Set_Custom_PropMode(WindZoneArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_mode");
    GetRefOrRaise(self).SetMode(value);
}

// Generates one getter and setter pair. Prop is pasted into the function names, while name must be
// a string literal because it is joined to its neighbours: "radius" gives "get_radius",
// "set_radius" and "WindZone.radius". The setter resolves the zone first, then checks the value,
// and stores it last, so a refused value must leave through RequireFiniteWithin without reaching
// the store.
#define TOVIX_WIND_FLOAT(Prop, name, Getter, Setter, limit)             \
    float WindZone_Get_Custom_Prop##Prop(WindZoneArg self)              \
    {                                                                   \
        TOVIX_BINDING_MAIN_THREAD("get_" name);                         \
        return GetRefOrRaise(self).Getter();                            \
    }                                                                   \
    void WindZone_Set_Custom_Prop##Prop(WindZoneArg self, float value)  \
    {                                                                   \
        TOVIX_BINDING_MAIN_THREAD("set_" name);                         \
        WindZone& zone = GetRefOrRaise(self);                           \
        RequireFiniteWithin("WindZone." name, value, limit);            \
        zone.Setter(value);                                             \
    }

// This line yields WindZone_Get_Custom_PropRadius and WindZone_Set_Custom_PropRadius, the exact
// names registered below. The radius has a limit of its own; the other four settings share
// kMaxWindSetting.
TOVIX_WIND_FLOAT(Radius, "radius", GetRadius, SetRadius, kMaxWindZoneRadius)
TOVIX_WIND_FLOAT(WindMain, "windMain", GetWindMain, SetWindMain, kMaxWindSetting)
TOVIX_WIND_FLOAT(WindTurbulence, "windTurbulence", GetWindTurbulence, SetWindTurbulence, kMaxWindSetting)
TOVIX_WIND_FLOAT(WindPulseMagnitude, "windPulseMagnitude", GetWindPulseMagnitude, SetWindPulseMagnitude, kMaxWindSetting)
TOVIX_WIND_FLOAT(WindPulseFrequency, "windPulseFrequency", GetWindPulseFrequency, SetWindPulseFrequency, kMaxWindSetting)
#undef TOVIX_WIND_FLOAT
} // namespace

// Ties each script-side name to its native function. A misspelled function fails to compile, but
// the compiler cannot check the string, so a renamed property needs its string changed here by
// hand.
void ExportWindZoneBindings()
{
    RegisterInternalCall("TovixEngine.WindZone::get_mode", WindZone_Get_Custom_PropMode);
    RegisterInternalCall("TovixEngine.WindZone::set_mode", WindZone_Set_Custom_PropMode);
    RegisterInternalCall("TovixEngine.WindZone::get_radius", WindZone_Get_Custom_PropRadius);
    RegisterInternalCall("TovixEngine.WindZone::set_radius", WindZone_Set_Custom_PropRadius);
    RegisterInternalCall("TovixEngine.WindZone::get_windMain", WindZone_Get_Custom_PropWindMain);
    RegisterInternalCall("TovixEngine.WindZone::set_windMain", WindZone_Set_Custom_PropWindMain);
    RegisterInternalCall("TovixEngine.WindZone::get_windTurbulence", WindZone_Get_Custom_PropWindTurbulence);
    RegisterInternalCall("TovixEngine.WindZone::set_windTurbulence", WindZone_Set_Custom_PropWindTurbulence);
    RegisterInternalCall("TovixEngine.WindZone::get_windPulseMagnitude", WindZone_Get_Custom_PropWindPulseMagnitude);
    RegisterInternalCall("TovixEngine.WindZone::set_windPulseMagnitude", WindZone_Set_Custom_PropWindPulseMagnitude);
    RegisterInternalCall("TovixEngine.WindZone::get_windPulseFrequency", WindZone_Get_Custom_PropWindPulseFrequency);
    RegisterInternalCall("TovixEngine.WindZone::set_windPulseFrequency", WindZone_Set_Custom_PropWindPulseFrequency);
}
