using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TovixEngine
{
    // A colour gradient of up to eight colour and eight alpha keys over time
    // 0 to 1. Usable from any thread, one thread at a time.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Gradient
    {
        public Gradient() { Init(); }
        ~Gradient() { Cleanup(); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();

        public Color Evaluate(float time) { Color value; Evaluate(time, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Evaluate(float time, out Color value);

        public extern GradientColorKey[] colorKeys { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern GradientAlphaKey[] alphaKeys { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetKeys(GradientColorKey[] colorKeys, GradientAlphaKey[] alphaKeys);
    }
}
