using System;
using System.Runtime.InteropServices;

namespace TovixEngine
{
    // Property overrides a renderer draws with; the engine owns the record
    // behind the pointer field. Its calls arrive with the drawing bindings.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class MaterialPropertyBlock
    {
        internal IntPtr m_Ptr;
    }
}
