// Probes of the video binding tests: movie textures and web-camera textures
// called as a game script calls them; each reports what it saw, or the
// exception, as text.
using System;
using System.Globalization;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        static string Outcome(Action action) { return ProbeOutcome.Of(action); }

        // ---- MovieTexture

        public static string MovieState(MovieTexture movie)
        {
            return movie.isPlaying + " " + movie.loop + " " + movie.duration.ToString("R", CultureInfo.InvariantCulture) + " " +
                   (movie.audioClip == null ? "no clip" : "clip") + " " + movie.isReadyToPlay;
        }
        public static void MoviePlay(MovieTexture movie) { movie.Play(); }
        public static void MovieStop(MovieTexture movie) { movie.Stop(); }
        public static void MoviePause(MovieTexture movie) { movie.Pause(); }
        public static void MovieLoop(MovieTexture movie, bool loop) { movie.loop = loop; }

        static WWW s_Download;

        // A download of the URL, kept until the next one; true once it is done.
        public static bool Download(string url)
        {
            if (s_Download != null)
                s_Download.Dispose();
            s_Download = new WWW(url);
            for (int wait = 0; wait < 500 && !s_Download.isDone; ++wait)
                Thread.Sleep(10);
            return s_Download.isDone;
        }
        public static MovieTexture DownloadedMovie() { return s_Download.movie; }
        public static void ForgetDownload()
        {
            s_Download.Dispose();
            s_Download = null;
        }

        // ---- WebCamTexture

        public static WebCamTexture NewWebCam(string device) { return new WebCamTexture(device, 800, 600, 24); }
        public static string WebCamState(WebCamTexture texture)
        {
            return texture.deviceName + "|" + texture.requestedWidth + " " + texture.requestedHeight + " " +
                   texture.requestedFPS.ToString("R", CultureInfo.InvariantCulture) + " " + texture.isPlaying + " " +
                   texture.videoRotationAngle + " " + texture.videoVerticallyMirrored;
        }
        public static void WebCamPlay(WebCamTexture texture) { texture.Play(); }
        public static void WebCamStop(WebCamTexture texture) { texture.Stop(); }
        public static bool WebCamUpdated(WebCamTexture texture) { return texture.didUpdateThisFrame; }
        public static void WebCamRename(WebCamTexture texture, string name) { texture.deviceName = name; texture.requestedWidth = 320; }
        public static string Devices()
        {
            string text = "";
            foreach (WebCamDevice device in WebCamTexture.devices)
                text += device.name + (device.isFrontFacing ? "(front)" : "") + ";";
            return text;
        }
        public static string Pixels32(WebCamTexture texture)
        {
            Color32[] wrong = texture.GetPixels32(new Color32[3]);
            Color32[] made = texture.GetPixels32();
            string text = (wrong == null ? "null" : "array") + " " + made.Length;
            if (made.Length > 0)
                text += " " + made[0].r + "," + made[0].g + "," + made[0].b + "," + made[0].a + " " + made[made.Length - 1].b;
            return text;
        }
        public static string PixelsOfNothing(WebCamTexture texture)
        {
            return texture.GetPixels(0, 0, 0, 5).Length + " " + texture.GetPixels(0, 0, 2, 2).Length + " " +
                   texture.GetPixels(0, 0, 100000, 100000).Length;
        }
        public static string DestroyedWebCam()
        {
            WebCamTexture texture = new WebCamTexture("");
            TovixEngine.Object.DestroyImmediate(texture);
            return Outcome(() => texture.Play());
        }
        public static string PlayOffTheMainThread(WebCamTexture texture)
        {
            string outcome = null;
            Thread thread = new Thread(() => outcome = Outcome(() => texture.Play()));
            thread.Start();
            thread.Join();
            return outcome;
        }
    }
}
