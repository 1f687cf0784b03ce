// Internal calls of TovixEngine.Display. The player has one display, so the
// native display handle every call takes is ignored; sizes are the screen
// manager's.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"

#include "Runtime/Graphics/Textures/ScriptingRenderBuffer.h"

namespace
{

// The display handle is left unnamed and unread, so the answer is the same whichever display the
// script holds. Both sizes go back through the reference arguments.
void Display_CUSTOM_GetSystemExtImpl(void*, int& width, int& height)
{
    TOVIX_BINDING_MAIN_THREAD("GetSystemExtImpl");
    width = GetScreenManager().GetWidth();
    height = GetScreenManager().GetHeight();
}

// Takes its numbers from the same two calls as GetSystemExtImpl, so system size and rendering size
// agree as long as the screen size does not change between the calls.
void Display_CUSTOM_GetRenderingExtImpl(void*, int& width, int& height)
{
    TOVIX_BINDING_MAIN_THREAD("GetRenderingExtImpl");
    width = GetScreenManager().GetWidth();
    height = GetScreenManager().GetHeight();
}

void Display_CUSTOM_GetRenderingBuffersImpl(void*, ScriptingRenderBuffer& color, ScriptingRenderBuffer& depth)
{
    TOVIX_BINDING_MAIN_THREAD("GetRenderingBuffersImpl");
    // Both handles are set to null so that the script's structs do not keep whatever they held
    // before the call.
    color.m_BufferPtr = nullptr;
    depth.m_BufferPtr = nullptr;
}

void Display_CUSTOM_SetRenderingResolutionImpl(void*, int width, int height)
{
    TOVIX_BINDING_MAIN_THREAD("SetRenderingResolutionImpl");
    ScreenManager& screen = GetScreenManager();
    // Only the size is meant to change: the current full-screen state is read and passed straight
    // back in.
    screen.RequestResolution(width, height, screen.IsFullScreen(), 0);
}

void Display_CUSTOM_ActivateDisplayImpl(void*)
{
    // The thread check is the whole effect: activating a display changes no state here.
    TOVIX_BINDING_MAIN_THREAD("ActivateDisplayImpl");
}
} // namespace

void ExportTovixEngineDisplay()
{
    RegisterInternalCall("TovixEngine.Display::GetSystemExtImpl", &Display_CUSTOM_GetSystemExtImpl);
    RegisterInternalCall("TovixEngine.Display::GetRenderingExtImpl", &Display_CUSTOM_GetRenderingExtImpl);
    RegisterInternalCall("TovixEngine.Display::GetRenderingBuffersImpl", &Display_CUSTOM_GetRenderingBuffersImpl);
    RegisterInternalCall("TovixEngine.Display::SetRenderingResolutionImpl", &Display_CUSTOM_SetRenderingResolutionImpl);
    RegisterInternalCall("TovixEngine.Display::ActivateDisplayImpl", &Display_CUSTOM_ActivateDisplayImpl);
}
