// Internal call of TovixEngine.GUISettings: how often the text cursor flashes.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"

namespace
{
// The system has no caret time to ask; 30 ticks (sixtieths of a second)
// per phase is two flashes a second.
const unsigned kCaretTimeTicks = 30;

float GetCursorFlashSpeed()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetCursorFlashSpeed");
    return 60.0f / float(kCaretTimeTicks);
}
} // namespace

void ExportGUISkinBindings()
{
    RegisterInternalCall("TovixEngine.GUISettings::Internal_GetCursorFlashSpeed", &GetCursorFlashSpeed);
}
