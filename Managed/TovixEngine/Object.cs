using System;
using System.Runtime.InteropServices;

namespace TovixEngine
{
    // The managed wrapper of an engine object. The engine reads the instance ID
    // and the cached native pointer as the first two fields of every wrapper.
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
        internal int m_InstanceID;
        internal IntPtr m_CachedPtr;

        public int GetInstanceID()
        {
            return m_InstanceID;
        }
    }
}
