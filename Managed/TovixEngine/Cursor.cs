using System.Runtime.CompilerServices;

namespace TovixEngine
{
    public enum CursorMode { Auto = 0, ForceSoftware = 1 }

    public sealed class Cursor
    {
        // A null texture restores the default cursor; the hotspot is in pixels.
        public static void SetCursor(Texture2D texture, Vector2 hotspot, CursorMode cursorMode)
        {
            INTERNAL_CALL_SetCursor(texture, ref hotspot, cursorMode);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetCursor(Texture2D texture, ref Vector2 hotspot, CursorMode cursorMode);
    }
}
