using System;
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

        // True while the event still refers to a record.
        public bool isInScope { get { return m_Ptr != IntPtr.Zero; } }
        // True for a view made by event delivery.
        public bool isFiredByEngine { get { return m_Source == 0; } }
    }
}
