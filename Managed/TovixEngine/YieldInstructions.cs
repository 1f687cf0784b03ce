using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TovixEngine
{
    // What a coroutine may yield; the engine recognises each by class.
    [StructLayout(LayoutKind.Sequential)]
    public class YieldInstruction {}

    public sealed class WaitForFixedUpdate : YieldInstruction {}
    public sealed class WaitForEndOfFrame : YieldInstruction {}

    // What StartCoroutine gives: the engine's coroutine stays alive for it
    // until it is finalised.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Coroutine : YieldInstruction
    {
        internal IntPtr m_Ptr;
        Coroutine() {}

        // A finaliser must never throw: test the pointer, release once, forget it.
        ~Coroutine()
        {
            if (m_Ptr == IntPtr.Zero)
                return;
            ReleaseCoroutine();
            m_Ptr = IntPtr.Zero;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ReleaseCoroutine();
    }
}
