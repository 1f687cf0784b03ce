// Scripts of the settings binding tests: quality and render settings,
// occlusion components and the screen, called as a game script calls them;
// each probe reports what it read, or the exception, as text.
using System;
using System.Globalization;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        static string F(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }
        static string F(Color c) { return F(c.r) + "," + F(c.g) + "," + F(c.b) + "," + F(c.a); }
        static string F(Vector3 v) { return F(v.x) + "," + F(v.y) + "," + F(v.z); }

        static Vector3 V(float x, float y, float z)
        {
            Vector3 v = new Vector3();
            v.x = x; v.y = y; v.z = z;
            return v;
        }

        static Color C(float r, float g, float b, float a)
        {
            Color c = new Color();
            c.r = r; c.g = g; c.b = b; c.a = a;
            return c;
        }

        static string Outcome(Action action) { return ProbeOutcome.Of(action); }

        // ---- QualitySettings

        public static int SetQualityLevel(int index, bool applyExpensiveChanges)
        {
            QualitySettings.SetQualityLevel(index, applyExpensiveChanges);
            return QualitySettings.GetQualityLevel();
        }

        public static string StepQualityLevel(bool up)
        {
            if (up)
                QualitySettings.IncreaseLevel(true);
            else
                QualitySettings.DecreaseLevel(true);
            return QualitySettings.GetQualityLevel() + "|" + QualitySettings.currentLevel;
        }

        public static string QualityNames() { return string.Join(",", QualitySettings.names); }

        // Sets one property and reads it back.
        public static string SetQualityValue(string property, float value)
        {
            int i = (int)value;
            switch (property)
            {
                case "shadowCascades": QualitySettings.shadowCascades = i; return "" + QualitySettings.shadowCascades;
                case "blendWeights": QualitySettings.blendWeights = (BlendWeights)i; return "" + (int)QualitySettings.blendWeights;
                case "antiAliasing": QualitySettings.antiAliasing = i; return "" + QualitySettings.antiAliasing;
                case "vSyncCount": QualitySettings.vSyncCount = i; return "" + QualitySettings.vSyncCount;
                case "shadowProjection": QualitySettings.shadowProjection = (ShadowProjection)i; return "" + (int)QualitySettings.shadowProjection;
                case "shadowDistance": QualitySettings.shadowDistance = value; return F(QualitySettings.shadowDistance);
                case "pixelLightCount": QualitySettings.pixelLightCount = i; return "" + QualitySettings.pixelLightCount;
                case "masterTextureLimit": QualitySettings.masterTextureLimit = i; return "" + QualitySettings.masterTextureLimit;
                case "anisotropicFiltering": QualitySettings.anisotropicFiltering = (AnisotropicFiltering)i; return "" + (int)QualitySettings.anisotropicFiltering;
                case "lodBias": QualitySettings.lodBias = value; return F(QualitySettings.lodBias);
                case "maximumLODLevel": QualitySettings.maximumLODLevel = i; return "" + QualitySettings.maximumLODLevel;
                case "particleRaycastBudget": QualitySettings.particleRaycastBudget = i; return "" + QualitySettings.particleRaycastBudget;
                case "softVegetation": QualitySettings.softVegetation = i != 0; return "" + QualitySettings.softVegetation;
                case "maxQueuedFrames": QualitySettings.maxQueuedFrames = i; return "" + QualitySettings.maxQueuedFrames;
            }
            return "no property " + property;
        }

        public static string ColorSpaces() { return QualitySettings.desiredColorSpace + "|" + QualitySettings.activeColorSpace; }

        // ---- RenderSettings

        public static string SetFog(bool on, int mode, float start, float end, float density)
        {
            RenderSettings.fogMode = (FogMode)mode;
            RenderSettings.fogStartDistance = start;
            RenderSettings.fogEndDistance = end;
            RenderSettings.fogDensity = density;
            RenderSettings.fog = on;
            return RenderSettings.fog + "|" + (int)RenderSettings.fogMode + "|" + F(RenderSettings.fogStartDistance) + "|" +
                   F(RenderSettings.fogEndDistance) + "|" + F(RenderSettings.fogDensity);
        }

        public static string RenderColorsAndStrengths()
        {
            RenderSettings.fogColor = C(2f, -1f, 0.25f, 0.5f);
            RenderSettings.ambientLight = C(0.1f, 0.2f, 0.3f, 1.5f);
            RenderSettings.haloStrength = -1f;
            RenderSettings.flareStrength = 7f;
            RenderSettings.flareFadeSpeed = 0f;
            return F(RenderSettings.fogColor) + "|" + F(RenderSettings.ambientLight) + "|" + F(RenderSettings.haloStrength) + "|" +
                   F(RenderSettings.flareStrength) + "|" + F(RenderSettings.flareFadeSpeed);
        }

        public static string SetSkybox(Material material)
        {
            RenderSettings.skybox = material;
            return RenderSettings.skybox == null ? "null" : RenderSettings.skybox.GetInstanceID().ToString();
        }

        // Every static settings call, setters first, with no managers behind them.
        public static string SettingsWithoutManagers()
        {
            string outcome = Outcome(() =>
            {
                QualitySettings.SetQualityLevel(4, true);
                QualitySettings.IncreaseLevel();
                QualitySettings.currentLevel = 1;
                QualitySettings.pixelLightCount = 9;
                QualitySettings.shadowCascades = 3;
                QualitySettings.antiAliasing = 8;
                QualitySettings.lodBias = 5f;
                RenderSettings.fog = true;
                RenderSettings.fogColor = C(1, 0, 0, 1);
                RenderSettings.ambientLight = C(1, 0, 0, 1);
                RenderSettings.haloStrength = 2f;
                RenderSettings.skybox = null;
                LightmapSettings.lightmaps = new LightmapData[] { new LightmapData() };
                LightmapSettings.lightmapsMode = LightmapsMode.Directional;
                LightmapSettings.lightProbes = null;
            });
            return outcome + "|" + QualitySettings.GetQualityLevel() + "|" + QualitySettings.names.Length + "|" +
                   QualitySettings.pixelLightCount + "|" + QualitySettings.shadowCascades + "|" + QualitySettings.antiAliasing + "|" +
                   F(QualitySettings.lodBias) + "|" + QualitySettings.desiredColorSpace + "|" + RenderSettings.fog + "|" +
                   (int)RenderSettings.fogMode + "|" + F(RenderSettings.fogColor) + "|" + F(RenderSettings.fogDensity) + "|" +
                   F(RenderSettings.fogEndDistance) + "|" + F(RenderSettings.ambientLight) + "|" + F(RenderSettings.haloStrength) + "|" +
                   (RenderSettings.skybox == null) + "|" + LightmapSettings.lightmaps.Length + "|" + (int)LightmapSettings.lightmapsMode +
                   "|" + (LightmapSettings.lightProbes == null);
        }

        // ---- Thread rule

        // The same call on a script thread and on this one.
        public static string QualityLevelFromThread()
        {
            string outcome = null;
            int width = -1, height = -1;
            Thread thread = new Thread(() =>
            {
                outcome = Outcome(() => QualitySettings.GetQualityLevel());
                width = Screen.width;
                height = Screen.height;
            });
            thread.Start();
            thread.Join();
            return outcome + "|" + width + "x" + height;
        }

        public static string ScreenOrientationFromThread()
        {
            string outcome = null;
            Thread thread = new Thread(() => { outcome = Outcome(() => Screen.orientation = ScreenOrientation.LandscapeLeft); });
            thread.Start();
            thread.Join();
            return outcome;
        }

        // ---- Occlusion

        public static string OcclusionAreaRoundTrip(OcclusionArea area)
        {
            return Outcome(() =>
            {
                area.center = V(1f, -2f, 3f);
                area.size = V(-4f, 0f, 6.5f);
            }) + "|" + Outcome(() => { Vector3 c = area.center; }) + "|" + (area == null ? "" : F(area.center) + "|" + F(area.size));
        }

        public static string SetPortalOpen(OcclusionPortal portal, bool open)
        {
            string outcome = Outcome(() => portal.open = open);
            return outcome != "ok" ? outcome : portal.open.ToString();
        }

        // ---- Screen

        public static string ScreenState()
        {
            Resolution current = Screen.currentResolution;
            string list = "";
            foreach (Resolution r in Screen.resolutions)
                list += r.width + "x" + r.height + "@" + r.refreshRate + " ";
            return Screen.width + "x" + Screen.height + "|" + Screen.fullScreen + "|" + current.width + "x" + current.height + "@" +
                   current.refreshRate + "|" + list.Trim() + "|" + F(Screen.dpi);
        }

        public static void RequestResolution(int width, int height, bool fullscreen, int refreshRate)
        {
            Screen.SetResolution(width, height, fullscreen, refreshRate);
        }

        public static void SetFullScreen(bool fullscreen) { Screen.fullScreen = fullscreen; }

        public static string Autorotation()
        {
            return Screen.autorotateToPortrait + "," + Screen.autorotateToPortraitUpsideDown + "," + Screen.autorotateToLandscapeLeft + "," +
                   Screen.autorotateToLandscapeRight;
        }

        public static string SetAutorotation(int which, bool enabled)
        {
            switch (which)
            {
                case 0: Screen.autorotateToPortrait = enabled; break;
                case 1: Screen.autorotateToPortraitUpsideDown = enabled; break;
                case 2: Screen.autorotateToLandscapeLeft = enabled; break;
                case 3: Screen.autorotateToLandscapeRight = enabled; break;
            }
            return Autorotation();
        }

        public static string RequestOrientation(int orientation)
        {
            Screen.orientation = (ScreenOrientation)orientation;
            return ((int)Screen.orientation).ToString();
        }

        public static int SleepTimeoutAfterSetting(int value)
        {
            Screen.sleepTimeout = value;
            return Screen.sleepTimeout;
        }

        public static string Cursor(bool show, bool locked)
        {
            Screen.showCursor = show;
            Screen.lockCursor = locked;
            return Screen.showCursor + "|" + Screen.lockCursor;
        }
    }
}
