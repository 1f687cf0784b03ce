using System.Runtime.CompilerServices;

namespace TovixEngine
{
    // Raw text or bytes stored as an asset; script assets derive from it.
    public class TextAsset : Object
    {
        // Up to the first zero byte.
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Every byte of the content.
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
