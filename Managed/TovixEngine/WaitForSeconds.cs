using System.Runtime.InteropServices;

namespace TovixEngine
{
    // Suspends a coroutine for the given seconds of game time.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WaitForSeconds : YieldInstruction
    {
        internal float m_Seconds;

        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }
}
