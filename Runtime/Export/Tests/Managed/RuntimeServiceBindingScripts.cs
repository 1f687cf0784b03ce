// Probes of the service bindings: clocks, random numbers, math, input, logs,
// preferences, crash reports, the display, the cursor and the game service,
// called the way game scripts call them.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using TovixEngine;
using TovixEngine.SocialPlatforms.GameCenter;
using Random = TovixEngine.Random;

namespace BindingTests
{
    public static partial class Probe
    {
        static IntPtr PrivatePointer(object target, string name)
        {
            return (IntPtr)target.GetType().GetField(name, BindingFlags.NonPublic | BindingFlags.Instance).GetValue(target);
        }

        static string Exact(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }

        static string Answer(Func<object> call)
        {
            try
            {
                object result = call();
                return result is bool ? ((bool)result ? "true" : "false") : Convert.ToString(result, CultureInfo.InvariantCulture);
            }
            catch (Exception e)
            {
                return e.GetType().FullName + ": " + e.Message;
            }
        }

        // Random
        public static string SeedBeforeAndAfterADraw(int seed)
        {
            Random.seed = seed;
            int before = Random.seed;
            float drawn = Random.value;
            return before + "," + Random.seed + "," + (drawn >= 0f && drawn <= 1f);
        }

        public static string GoldenSequence(int seed)
        {
            Random.seed = seed;
            List<string> values = new List<string>();
            for (int i = 0; i < 4; ++i)
                values.Add(Exact(Random.Range(-5f, 5f)));
            for (int i = 0; i < 2; ++i)
            {
                Vector3 p = Random.insideUnitSphere;
                values.Add(Exact(p.x)); values.Add(Exact(p.y)); values.Add(Exact(p.z));
            }
            for (int i = 0; i < 2; ++i)
            {
                Quaternion q = Random.rotation;
                values.Add(Exact(q.x)); values.Add(Exact(q.y)); values.Add(Exact(q.z)); values.Add(Exact(q.w));
            }
            return string.Join(";", values.ToArray());
        }

        public static string RangeIntAndSeedAfter(int seed, int min, int max)
        {
            Random.seed = seed;
            int value = Random.Range(min, max);
            return value + "," + Random.seed;
        }

        // The smallest and largest of many draws.
        public static string RangeIntSpread(int min, int max, int draws)
        {
            Random.seed = 7;
            int low = int.MaxValue, high = int.MinValue;
            for (int i = 0; i < draws; ++i)
            {
                int value = Random.Range(min, max);
                low = Math.Min(low, value);
                high = Math.Max(high, value);
            }
            return low + "," + high;
        }

        public static float RangeFloatAfterSeed(int seed, float min, float max)
        {
            Random.seed = seed;
            return Random.Range(min, max);
        }

        // Time
        public static float TimeScaleAfterSetting(float scale)
        {
            Time.timeScale = scale;
            return Time.timeScale;
        }

        public static string FixedStepAfterSetting(float step)
        {
            Time.fixedDeltaTime = step;
            return Exact(Time.fixedDeltaTime) + "," + Exact(Time.maximumDeltaTime);
        }

        public static void SetMaximumDeltaTime(float value) { Time.maximumDeltaTime = value; }
        public static float DeltaTime() { return Time.deltaTime; }
        public static int FrameCount() { return Time.frameCount; }

        // Every Time call, setters first, with no time manager behind them.
        public static string TimeWithoutManager()
        {
            Time.fixedDeltaTime = 0.5f;
            Time.maximumDeltaTime = 2f;
            Time.timeScale = 3f;
            Time.captureFramerate = 30;
            float[] clocks = { Time.time, Time.timeSinceLevelLoad, Time.deltaTime, Time.fixedTime, Time.unscaledTime,
                               Time.unscaledDeltaTime, Time.fixedDeltaTime, Time.maximumDeltaTime, Time.smoothDeltaTime,
                               Time.timeScale, Time.realtimeSinceStartup };
            string text = "";
            foreach (float clock in clocks)
                text += Exact(clock) + ",";
            return text + Time.frameCount + "," + Time.renderedFrameCount + "," + Time.captureFramerate;
        }

        // Math
        public static string InvertZeroMatrix()
        {
            Matrix4x4 zero = new Matrix4x4();
            Matrix4x4 inverse = Matrix4x4.Inverse(zero);
            Matrix4x4 result;
            bool inverted = Matrix4x4.Invert(zero, out result);
            return (inverse.m00 == 0f && inverse.m33 == 0f && inverse.m12 == 0f) + "," + inverted + "," +
                   (result.m00 == 0f && result.m33 == 0f);
        }

        public static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar) { return Matrix4x4.Perspective(fov, aspect, zNear, zFar); }
        public static Matrix4x4 Ortho(float l, float r, float b, float t, float n, float f) { return Matrix4x4.Ortho(l, r, b, t, n, f); }
        public static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale) { return Matrix4x4.TRS(position, rotation, scale); }
        public static Matrix4x4 Inverse(Matrix4x4 m) { return Matrix4x4.Inverse(m); }
        public static Matrix4x4 Transpose(Matrix4x4 m) { return Matrix4x4.Transpose(m); }
        public static bool IsIdentity(Matrix4x4 m) { return m.isIdentity; }
        public static Quaternion AngleAxis(float angle, Vector3 axis) { return Quaternion.AngleAxis(angle, axis); }
        public static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return Quaternion.Slerp(a, b, t); }
        public static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return Quaternion.Lerp(a, b, t); }
        public static Quaternion QuaternionInverse(Quaternion q) { return Quaternion.Inverse(q); }
        public static Quaternion LookRotation(Vector3 forward, Vector3 up) { return Quaternion.LookRotation(forward, up); }
        public static Vector3 ToEulerRad(Quaternion q) { return Quaternion.ToEulerRad(q); }

        public static string ToAxisAngleRad(Quaternion q)
        {
            Vector3 axis;
            float angle;
            Quaternion.ToAxisAngleRad(q, out axis, out angle);
            return Exact(axis.x) + "," + Exact(axis.y) + "," + Exact(axis.z) + "," + Exact(angle);
        }

        public static string BoundsQueries(Bounds bounds, Vector3 point, Ray ray)
        {
            float distance;
            bool hit = bounds.IntersectRay(ray, out distance);
            return bounds.Contains(point) + "," + Exact(bounds.SqrDistance(point)) + "," + hit + "," + Exact(distance);
        }

        // kind 0 closest, 1 next, 2 is-power (1 or 0)
        public static int PowerOfTwo(int kind, int value)
        {
            if (kind == 0) return Mathf.ClosestPowerOfTwo(value);
            if (kind == 1) return Mathf.NextPowerOfTwo(value);
            return Mathf.IsPowerOfTwo(value) ? 1 : 0;
        }

        // kind 0 gamma to linear, 1 linear to gamma
        public static float ColorSpace(int kind, float value) { return kind == 0 ? Mathf.GammaToLinearSpace(value) : Mathf.LinearToGammaSpace(value); }
        public static float PerlinNoise(float x, float y) { return Mathf.PerlinNoise(x, y); }

        // Input; kind 0 held, 1 went down, 2 went up
        public static string KeyByCode(int kind, int key)
        {
            return Answer(() => kind == 0 ? Input.GetKey(key) : kind == 1 ? Input.GetKeyDown(key) : Input.GetKeyUp(key));
        }

        public static string KeyByName(int kind, string name)
        {
            return Answer(() => kind == 0 ? Input.GetKey(name) : kind == 1 ? Input.GetKeyDown(name) : Input.GetKeyUp(name));
        }

        public static string MouseButton(int kind, int button)
        {
            return Answer(() => kind == 0 ? Input.GetMouseButton(button) : kind == 1 ? Input.GetMouseButtonDown(button) : Input.GetMouseButtonUp(button));
        }

        public static float Axis(string name) { return Input.GetAxis(name); }
        public static bool Button(string name) { return Input.GetButton(name); }
        public static string Touch(int index) { return Answer(() => Input.GetTouch(index)); }
        public static string AccelerationEvent(int index) { return Answer(() => Input.GetAccelerationEvent(index)); }
        public static Vector3 MousePosition() { return Input.mousePosition; }

        public static string FixedSensors()
        {
            return Input.touchCount + "," + Input.isGyroAvailable + "," + Input.gyro.attitude.w + "," + Input.acceleration.x + "," +
                   Input.location.status + "," + Input.compass.enabled + "," + Input.GetJoystickNames().Length;
        }

        // Debug
        public static void LogAtLevel(int level, string message, TovixEngine.Object context)
        {
            MethodInfo log = typeof(Debug).GetMethod("Internal_Log", BindingFlags.NonPublic | BindingFlags.Static);
            log.Invoke(null, new object[] { level, message, context });
        }

        public static string LogException(bool none)
        {
            return Answer(() => { Debug.LogException(none ? null : new InvalidOperationException("thrown by a script")); return "logged"; });
        }

        public static bool IsDebugBuild() { return Debug.isDebugBuild; }
        public static bool ConsoleVisibleAfterOpening() { Debug.developerConsoleVisible = true; Debug.ClearDeveloperConsole(); return Debug.developerConsoleVisible; }
        public static bool ConsoleVisible() { return Debug.developerConsoleVisible; }
        public static void ShowConsole(bool visible) { Debug.developerConsoleVisible = visible; }
        public static void ClearConsole() { Debug.ClearDeveloperConsole(); }

        // Preferences
        public static string PreferenceRoundTrip(string writeKey, string readKey, int value)
        {
            PlayerPrefs.SetInt(writeKey, value);
            return PlayerPrefs.GetInt(readKey, -1) + "," + PlayerPrefs.HasKey(readKey);
        }

        public static string TypedPreferences()
        {
            PlayerPrefs.SetString("name", "text");
            PlayerPrefs.SetFloat("ratio", 0.5f);
            return PlayerPrefs.GetInt("name", 7) + "," + PlayerPrefs.HasKey("name") + "," + PlayerPrefs.GetString("name", "none") + "," +
                   Exact(PlayerPrefs.GetFloat("ratio", 1f)) + "," + PlayerPrefs.GetInt("ratio", 3) + "," + PlayerPrefs.GetString("missing", "fallback");
        }

        public static int ReadPreference(string key) { return PlayerPrefs.GetInt(key, -1); }

        // Keys and values a conversion up to the first NUL, or one that drops
        // ill-formed text, would merge or cut.
        static readonly string[] s_OddKeys = { "caf\u00e9\0a", "caf\u00e9\0b", "a\0b", "a", "", "plain" };
        static readonly string[] s_OddValues = { "caf\u00e9\0tail", new string('x', 300) + "\0tail", "\0", "caf\u00e9" };

        public static string WriteOddPreferences()
        {
            for (int i = 0; i < s_OddKeys.Length; ++i)
                PlayerPrefs.SetInt(s_OddKeys[i], 11 + i);
            for (int i = 0; i < s_OddValues.Length; ++i)
                PlayerPrefs.SetString("value" + i, s_OddValues[i]);
            // A surrogate without its pair cannot be stored as written.
            List<string> refused = new List<string>();
            foreach (string odd in new string[] { "\uD800", "\uDC00", "x\uDBFFy" })
            {
                refused.Add(ProbeOutcome.Of(() => PlayerPrefs.SetInt(odd, 1)));
                refused.Add(ProbeOutcome.Of(() => PlayerPrefs.SetString("lone", odd)));
            }
            return string.Join("|", refused.ToArray());
        }

        public static string ReadOddPreferences()
        {
            List<string> read = new List<string>();
            foreach (string key in s_OddKeys)
                read.Add(PlayerPrefs.GetInt(key, -1).ToString());
            for (int i = 0; i < s_OddValues.Length; ++i)
                read.Add(PlayerPrefs.GetString("value" + i, "missing") == s_OddValues[i] ? "same" : "changed");
            read.Add(PlayerPrefs.HasKey("lone").ToString());
            return string.Join(",", read.ToArray());
        }
        public static void SavePreferences() { PlayerPrefs.Save(); }
        public static void DeleteAllPreferences() { PlayerPrefs.DeleteAll(); }

        // Crash reports, display, cursor
        public static int CrashReportCount() { return CrashReport.reports.Length; }
        public static string DisplaySize() { Display d = Display.displays[0]; return d.systemWidth + "x" + d.systemHeight + "," + d.renderingWidth + "x" + d.renderingHeight + "," + (PrivatePointer(d.colorBuffer, "m_BufferPtr") == IntPtr.Zero); }
        public static void SetCursor(Texture2D texture, float x, float y, int mode) { Vector2 hotspot = new Vector2(); hotspot.x = x; hotspot.y = y; Cursor.SetCursor(texture, hotspot, (CursorMode)mode); }

        // Game service
        static readonly List<string> s_Results = new List<string>();

        public static string GameServiceResults()
        {
            string text = string.Join("|", s_Results.ToArray());
            s_Results.Clear();
            return text;
        }

        public static void QueueThreeGameServiceResults()
        {
            GameCenterPlatform.ReportProgress("first", 50.0, ok => s_Results.Add("progress " + ok));
            GameCenterPlatform.ReportScore(1L << 40, "board", ok => s_Results.Add("score " + ok));
            GameCenterPlatform.ResetAllAchievements(ok => s_Results.Add("reset " + ok));
        }

        public static string AuthenticateAndLoad()
        {
            GameCenterPlatform.Authenticate(ok => s_Results.Add("authenticated " + ok));
            GameCenterPlatform.LoadAchievements(list => s_Results.Add("achievements " + list.Length));
            GameCenterPlatform.LoadScores("board", list => s_Results.Add("scores " + list.Length));
            GameCenterPlatform.LoadFriends(ok => s_Results.Add("friends " + ok));
            GameCenterPlatform.LoadUsers(new string[0], ok => s_Results.Add("users " + ok));
            return GameServiceResults() + "/" + GameCenterPlatform.authenticated + "," + GameCenterPlatform.userName.Length + "," + GameCenterPlatform.underage;
        }

        static int s_MainThread;

        // Reports progress and notes, with the result, whether it came on the thread that asked.
        public static void AwaitProgress()
        {
            s_MainThread = System.Threading.Thread.CurrentThread.ManagedThreadId;
            GameCenterPlatform.ReportProgress("waiting", 10.0, ok => s_Results.Add(
                "progress " + ok + " on the main thread " + (System.Threading.Thread.CurrentThread.ManagedThreadId == s_MainThread)));
        }

        public static Texture2D UserImage() { return GameCenterPlatform.userImage; }

        public static string LeaderboardLifetime()
        {
            GcLeaderboard never = new GcLeaderboard();
            never.Dispose();
            string text = (PrivatePointer(never, "m_InternalLeaderboard") == IntPtr.Zero) + ",";
            GcLeaderboard board = new GcLeaderboard();
            board.LoadScores("board", 1, 10, 0, 2, ok => s_Results.Add("leaderboard " + ok));
            board.LoadScores("board", 2, new string[] { "p1", null }, ok => s_Results.Add("leaderboard again " + ok));
            text += (PrivatePointer(board, "m_InternalLeaderboard") != IntPtr.Zero) + "," + board.loading + ",";
            board.Dispose();
            return text + (PrivatePointer(board, "m_InternalLeaderboard") == IntPtr.Zero);
        }

        static readonly Dictionary<string, GcLeaderboard> s_Boards = new Dictionary<string, GcLeaderboard>();

        static GcLeaderboard BoardNamed(string name)
        {
            GcLeaderboard board;
            if (!s_Boards.TryGetValue(name, out board))
                s_Boards[name] = board = new GcLeaderboard();
            return board;
        }

        // Starts a load of the board of that name, whose callback notes the name.
        public static void LoadBoard(string name)
        {
            BoardNamed(name).LoadScores(name, 1, 10, 0, 2, ok => s_Results.Add(name + " " + ok));
        }

        // The same from a worker thread, where the engine refuses the call:
        // "refused" when it raised, else "accepted".
        public static string LoadBoardOffTheMainThread(string name)
        {
            GcLeaderboard board = BoardNamed(name);
            return OffTheMainThread(() => board.LoadScores(name, 1, 10, 0, 2, ok => s_Results.Add(name + " (refused) " + ok)));
        }

        public static string ReportProgressOffTheMainThread(string id)
        {
            return OffTheMainThread(() => GameCenterPlatform.ReportProgress(id, 1.0, ok => s_Results.Add("progress " + id + " (refused) " + ok)));
        }

        public static void ReportProgressNamed(string id)
        {
            GameCenterPlatform.ReportProgress(id, 1.0, ok => s_Results.Add("progress " + id + " " + ok));
        }

        static string OffTheMainThread(Action call)
        {
            string outcome = "accepted";
            System.Threading.Thread worker = new System.Threading.Thread(() => {
                try { call(); }
                catch (ArgumentException) { outcome = "refused"; }
            });
            worker.Start();
            worker.Join();
            return outcome;
        }

        public static string DescribeScores(GcScoreData[] scores)
        {
            List<string> rows = new List<string>();
            foreach (GcScoreData s in scores)
                rows.Add(s.m_Category + "," + s.m_ValueLow + "," + s.m_ValueHigh + "," + s.m_Date + "," + s.m_FormattedValue + "," + s.m_PlayerID + "," + s.m_Rank);
            return string.Join("|", rows.ToArray());
        }

        public static string DescribeAchievements(GcAchievementData[] achievements)
        {
            List<string> rows = new List<string>();
            foreach (GcAchievementData a in achievements)
                rows.Add(a.m_Identifier + "," + a.m_PercentCompleted.ToString(CultureInfo.InvariantCulture) + "," + a.m_Completed + "," + a.m_Hidden + "," + a.m_LastReportedDate);
            return string.Join("|", rows.ToArray());
        }

        public static void CollectGarbage() { GC.Collect(); GC.WaitForPendingFinalizers(); }
    }
}

// The three scripts of a head-mounted-display plug-in, as a game carries them.
public class OVRDisplay : DazuRavodorud
{
    public bool isPresent { get { return OVRManager.present; } }
}

public class OVRManager : DazuRavodorud
{
    public static bool present;
    public static bool noticeShown = true;
    public static OVRManager instance { get; set; }
    public static bool isHSWDisplayed { get { return noticeShown; } }
    public OVRDisplay display { get { return (OVRDisplay)GetComponent(typeof(OVRDisplay)); } }
}

public class OVRCameraRig : DazuRavodorud
{
}

namespace BindingTests
{
    public static partial class Probe
    {
        // Gives the plug-in's scripts their runtime scripts, as a game's
        // scene would; the manager on the game object is the instance.
        public static void CarryHeadMountedDisplayScripts(GameObject go, bool present, bool noticeShown)
        {
            OVRManager.instance = (OVRManager)go.AddComponent(typeof(OVRManager));
            go.AddComponent(typeof(OVRDisplay));
            go.AddComponent(typeof(OVRCameraRig));
            OVRManager.present = present;
            OVRManager.noticeShown = noticeShown;
        }
    }
}

namespace BindingTests
{
    public static partial class Probe
    {
        // From 4,5, one compositionCursorPos write; the outcome, then the point read back.
        public static string SetCompositionCursor(string row)
        {
            Vector2 start, given;
            start.x = 4;
            start.y = 5;
            Input.compositionCursorPos = start;
            given.x = row == "NaN x" ? float.NaN : 12;
            given.y = row == "inf y" ? float.PositiveInfinity : -3;
            string outcome = ProbeOutcome.Of(() => Input.compositionCursorPos = given);
            Vector2 now = Input.compositionCursorPos;
            return outcome + " | " + now.x.ToString(CultureInfo.InvariantCulture) + "," + now.y.ToString(CultureInfo.InvariantCulture);
        }
    }
}
