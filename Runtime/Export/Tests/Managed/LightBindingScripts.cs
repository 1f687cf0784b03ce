// Probes of the light bindings, called as game scripts call them.
using System;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        static string F(float v) { return FrameOutcome.F(v); }

        public static string IntensityClamps(Light l)
        {
            l.intensity = 10f;
            string high = F(l.intensity);
            l.intensity = -1f;
            return high + "|" + F(l.intensity);
        }

        // A negative or NaN range reads 0; nothing else is brought into range.
        public static string RangeClamps(Light l)
        {
            l.spotAngle = 30f;
            l.shadowBias = 20f;
            l.range = -3f;
            string negative = F(l.range);
            l.range = float.NaN;
            return negative + "|" + F(l.range) + "|" + F(l.spotAngle) + "|" + F(l.shadowBias);
        }

        // The spot angle's consistency check also pulls the shadow values in.
        public static string SpotAngleClamps(Light l)
        {
            l.shadowBias = 20f;
            l.shadowSoftness = 0f;
            string before = F(l.shadowBias);
            l.spotAngle = 200f;
            string high = F(l.spotAngle) + "," + F(l.shadowBias) + "," + F(l.shadowSoftness);
            l.spotAngle = 0.5f;
            return before + "|" + high + "|" + F(l.spotAngle);
        }

        public static string RenderModeOutcome(Light l, int mode)
        {
            return FrameOutcome.Of(() => l.renderMode = (LightRenderMode)mode);
        }

        public static Light[] LightsOf(int type, int layer) { return Light.GetLights((LightType)type, layer); }

        public static int PixelLightCountAfterSet(int count)
        {
            Light.pixelLightCount = count;
            return Light.pixelLightCount;
        }

        public static string LightOnOtherThread(Light l)
        {
            string outcome = null;
            Thread thread = new Thread(() => outcome = FrameOutcome.Of(() => l.range = 1f));
            thread.Start();
            thread.Join();
            return outcome;
        }

        public static string FlareRoundTrip(Light l, Flare flare)
        {
            l.flare = flare;
            bool same = ReferenceEquals(l.flare, flare);
            l.flare = null;
            return same + "|" + ((object)l.flare == null);
        }

        // Whether the light keeps the cookie once its check has run.
        public static string CookieKept(Light l, Texture cookie)
        {
            l.cookie = cookie;
            return ((object)l.cookie != null).ToString();
        }
    }
}
