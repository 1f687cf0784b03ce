using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TovixEngine
{
    // An animation event as scripts see it. The engine finds the two fields by
    // name: m_Ptr points at the native event record; m_Source is 1 for events
    // a script made (they own their record) and 0 for the read-only views that
    // event delivery hands to receivers, whose pointer is cleared when the
    // receiver returns.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
        internal IntPtr m_Ptr;
        internal int m_Source;

        public AnimationEvent()
        {
            m_Source = 1;
            Create();
        }

        // Views never own their record: only script-made events free one.
        ~AnimationEvent()
        {
            if (m_Source == 1)
                Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Create();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Destroy();

        // True while the event still refers to a record.
        public bool isInScope { get { return m_Ptr != IntPtr.Zero; } }
        // True for a view made by event delivery.
        public bool isFiredByEngine { get { return m_Source == 0; } }

        // The string parameter, under its older name.
        public extern string data { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern string stringParameter { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float floatParameter { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int intParameter { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Object objectReferenceParameter { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern string functionName { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern SendMessageOptions messageOptions { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The legacy state delivering the event; null outside delivery.
        public extern AnimationState animationState { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
