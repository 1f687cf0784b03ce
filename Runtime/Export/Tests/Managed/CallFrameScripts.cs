// Probes of the call frame shared by every internal call: outcomes as text,
// the sizes of the records that cross, and a class array read by the engine.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using TovixEngine;

namespace BindingTests
{
    // "ok", or the exception's full type name and message.
    public static class FrameOutcome
    {
        public static string Of(Action action) { return ProbeOutcome.Of(action); }

        public static string F(float value) { return value.ToString("R", System.Globalization.CultureInfo.InvariantCulture); }
        public static string V(Vector3 v) { return F(v.x) + "," + F(v.y) + "," + F(v.z); }
    }

    // A managed class whose instances the engine reads into native records.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class CrossingPair
    {
        public int id;
        public float weight;
    }

    public static partial class Probe
    {
        // Marshalled sizes of the records that cross to the engine, and the
        // size of an object reference as arrays hold it.
        public static string CrossingSizes()
        {
            return "RenderBuffer=" + Marshal.SizeOf(typeof(RenderBuffer)) + " Ray=" + Marshal.SizeOf(typeof(Ray)) +
                   " Matrix4x4=" + Marshal.SizeOf(typeof(Matrix4x4)) + " Vector4=" + Marshal.SizeOf(typeof(Vector4)) +
                   " Vector3=" + Marshal.SizeOf(typeof(Vector3)) + " Color=" + Marshal.SizeOf(typeof(Color)) +
                   " Rect=" + Marshal.SizeOf(typeof(Rect)) + " reference=" + IntPtr.Size;
        }
    }

    public static class CallFrameProbe
    {
        // Registered by the test itself: the sum of the ids, or a raise.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int ReadPairs(CrossingPair[] pairs);

        public static string ReadPairsOutcome(int count, int nullAt)
        {
            CrossingPair[] pairs = null;
            if (count >= 0)
            {
                pairs = new CrossingPair[count];
                for (int i = 0; i < count; ++i)
                    if (i != nullAt)
                        pairs[i] = new CrossingPair { id = i + 1, weight = 0.5f * i };
            }
            int sum = 0;
            string outcome = FrameOutcome.Of(() => sum = ReadPairs(pairs));
            return outcome == "ok" ? sum.ToString() : outcome;
        }
    }
}
