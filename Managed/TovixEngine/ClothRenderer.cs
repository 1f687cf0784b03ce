using System.Runtime.CompilerServices;

namespace TovixEngine
{
    // Draws the interactive cloth of its game object; it can suspend the
    // cloth while no camera sees it.
    public sealed class ClothRenderer : Renderer
    {
        public extern bool pauseWhenNotVisible { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
