using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TovixEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct RenderBuffer { internal int m_RenderTextureInstanceID; internal IntPtr m_BufferPtr; }

    // The player's one display: its size and rendering resolution.
    public sealed partial class Display
    {
        public int systemWidth { get { int w = 0, h = 0; GetSystemExtImpl(nativeDisplay, ref w, ref h); return w; } }
        public int systemHeight { get { int w = 0, h = 0; GetSystemExtImpl(nativeDisplay, ref w, ref h); return h; } }
        public int renderingWidth { get { int w = 0, h = 0; GetRenderingExtImpl(nativeDisplay, ref w, ref h); return w; } }
        public int renderingHeight { get { int w = 0, h = 0; GetRenderingExtImpl(nativeDisplay, ref w, ref h); return h; } }

        public RenderBuffer colorBuffer { get { RenderBuffer c = new RenderBuffer(), d = new RenderBuffer(); GetRenderingBuffersImpl(nativeDisplay, ref c, ref d); return c; } }
        public RenderBuffer depthBuffer { get { RenderBuffer c = new RenderBuffer(), d = new RenderBuffer(); GetRenderingBuffersImpl(nativeDisplay, ref c, ref d); return d; } }

        public void Activate() { ActivateDisplayImpl(nativeDisplay); }
        public void SetRenderingResolution(int w, int h) { SetRenderingResolutionImpl(nativeDisplay, w, h); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetSystemExtImpl(IntPtr nativeDisplay, ref int w, ref int h);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetRenderingExtImpl(IntPtr nativeDisplay, ref int w, ref int h);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetRenderingBuffersImpl(IntPtr nativeDisplay, ref RenderBuffer color, ref RenderBuffer depth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetRenderingResolutionImpl(IntPtr nativeDisplay, int w, int h);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ActivateDisplayImpl(IntPtr nativeDisplay);
    }
}
