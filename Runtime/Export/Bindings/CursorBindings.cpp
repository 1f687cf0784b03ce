// Internal call of TovixEngine.Cursor: a script's cursor image. A texture
// that does not resolve to a Texture2D (null, destroyed, another class)
// restores the default cursor; a hotspot that is not finite is refused. The
// window layer shows it; without a window the call changes nothing.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"

namespace
{
void Cursor_CUSTOM_INTERNAL_CALL_SetCursor(ReadOnlyScriptingObjectOfType<Texture2D> texture, const Vector2f& hotspot,
                                           int cursorMode)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetCursor");
    RequireFinite("Cursor.SetCursor", hotspot);
    if (auto setCursor = GetPlayerSubsystemHooks().setCursor)
        setCursor(texture.GetPtr(), hotspot.x, hotspot.y, cursorMode);
}
} // namespace

void ExportCursorBindings()
{
    RegisterInternalCall("TovixEngine.Cursor::INTERNAL_CALL_SetCursor", &Cursor_CUSTOM_INTERNAL_CALL_SetCursor);
}
