using System;
using System.Runtime.InteropServices;

namespace TovixEngine
{
    // What a coroutine may yield; the engine recognises each by class.
    [StructLayout(LayoutKind.Sequential)]
    public class YieldInstruction {}

    public sealed class WaitForFixedUpdate : YieldInstruction {}
    public sealed class WaitForEndOfFrame : YieldInstruction {}

    [StructLayout(LayoutKind.Sequential)]
    public sealed class Coroutine : YieldInstruction
    {
        internal IntPtr m_Ptr;
        Coroutine() {}
    }

    [StructLayout(LayoutKind.Sequential)]
    public class AsyncOperation : YieldInstruction
    {
        internal IntPtr m_Ptr;
    }

    public sealed class AssetBundleRequest : AsyncOperation {}
    public sealed class AssetBundleCreateRequest : AsyncOperation {}
}
