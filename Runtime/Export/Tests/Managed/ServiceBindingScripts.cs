// Probes of the application, resources, system information and background
// operation bindings.
using System;
using System.Reflection;
using TovixEngine;
using Object = TovixEngine.Object;

namespace BindingTests
{
    public class Listeners
    {
        public string heard = "";
        public void A(int value) { heard += "a" + value; }
        public void B(int value) { throw new InvalidOperationException("b"); }
        public void C(int value) { heard += "c" + value; }
        public void S(string value) { heard += "s" + value; }
    }

    public class OtherListeners
    {
        public string heard = "";
        public void Foreign(int value) { heard += "f" + value; }
    }

    public class Settings : ScriptableObject
    {
        public int value = 5;
    }

    public abstract class AbstractSettings : ScriptableObject
    {
    }

    public static partial class Probe
    {
        static string Described(Func<string> read)
        {
            try
            {
                return read();
            }
            catch (Exception e)
            {
                return e.GetType().FullName + ": " + e.Message;
            }
        }

        public static string ReadOperation(AsyncOperation operation)
        {
            return Described(() => operation.isDone + " " + operation.progress.ToString(System.Globalization.CultureInfo.InvariantCulture) +
                                   " " + operation.priority + " " + operation.allowSceneActivation);
        }
        public static string SetOperationPriority(AsyncOperation operation, int value)
        {
            return Described(() => { operation.priority = value; return operation.priority.ToString(); });
        }
        public static string SetSceneActivation(AsyncOperation operation, bool allow)
        {
            return Described(() => { operation.allowSceneActivation = allow; return operation.allowSceneActivation.ToString(); });
        }
        // What the finaliser does, without waiting for the collector.
        public static string DestroyOperation(AsyncOperation operation)
        {
            MethodInfo destroy = typeof(AsyncOperation).GetMethod("InternalDestroy", BindingFlags.Instance | BindingFlags.NonPublic);
            try
            {
                destroy.Invoke(operation, null);
                // As the finaliser does: the released pointer is forgotten, so
                // the finaliser does not release it a second time.
                typeof(AsyncOperation).GetField("m_Ptr", BindingFlags.Instance | BindingFlags.NonPublic).SetValue(operation, IntPtr.Zero);
                return "ok";
            }
            catch (TargetInvocationException e)
            {
                return e.InnerException.GetType().FullName + ": " + e.InnerException.Message;
            }
        }

        public static Object LoadResource(string path, Type type) { return Resources.Load(path, type); }
        public static string LoadAllResourceIDs(string path, Type type)
        {
            Object[] found = Resources.LoadAll(path, type);
            if (found == null)
                return "null";
            string[] ids = new string[found.Length];
            for (int i = 0; i < found.Length; ++i)
                ids[i] = found[i].GetInstanceID().ToString();
            return found.GetType().GetElementType().Name + ":" + string.Join(",", ids);
        }
        public static string LoadNullType() { return Outcome(() => Resources.Load("x", null)); }
        public static string LoadResourceAsync(string path)
        {
            ResourceRequest request = Resources.LoadAsync(path, typeof(TextAsset));
            FieldInfo pathField = typeof(ResourceRequest).GetField("m_Path", BindingFlags.Instance | BindingFlags.NonPublic);
            FieldInfo typeField = typeof(ResourceRequest).GetField("m_Type", BindingFlags.Instance | BindingFlags.NonPublic);
            return request.isDone + " " + pathField.GetValue(request) + " " + ((Type)typeField.GetValue(request)).Name;
        }
        public static bool LoadAssetAtPath() { return Resources.LoadAssetAtPath("Assets/x.txt", typeof(Object)) == null; }

        public static string RenderTextureFormat(int format) { return Described(() => SystemInfo.SupportsRenderTextureFormat(format).ToString()); }
        public static int RenderTargetCount() { return SystemInfo.supportedRenderTargetCount; }
        public static string LayerName(int layer) { return LayerMask.LayerToName(layer); }
        public static int LayerOfName(string name) { return LayerMask.NameToLayer(name); }

        public static AsyncOperation LoadLevelByIndex(int index) { return Application.LoadLevelAsync(index); }
        public static AsyncOperation LoadLevelByName(string name) { return Application.LoadLevelAsync(name); }
        public static string Folders() { return Application.persistentDataPath + "|" + Application.temporaryCachePath; }
        public static string StreamQueries(int index, string name)
        {
            return Application.GetStreamProgressForLevel(index) + " " + Application.GetStreamProgressForLevel(name) + " " +
                   Application.CanStreamedLevelBeLoaded(index) + " " + Application.CanStreamedLevelBeLoaded(name);
        }
        public static string Authorization(int mode) { return Application.HasUserAuthorization((UserAuthorization)mode).ToString(); }
        public static AsyncOperation RequestAuthorization(int mode) { return Application.RequestUserAuthorization((UserAuthorization)mode); }
        public static void ReplyToAuthorization(bool allow)
        {
            typeof(Application).GetMethod("ReplyToUserAuthorizationRequest", BindingFlags.Static | BindingFlags.NonPublic, null,
                                          new Type[] { typeof(bool), typeof(bool) }, null).Invoke(null, new object[] { allow, false });
        }
        public static int NumericVersion(string text)
        {
            return (int)typeof(Application).GetMethod("GetNumericTovixVersion", BindingFlags.Static | BindingFlags.NonPublic)
                .Invoke(null, new object[] { text });
        }
        public static string FixedAnswers()
        {
            return Application.isEditor + " " + Application.isWebPlayer + " " + (int)Application.platform + " " +
                   Application.webSecurityEnabled + " [" + Application.webSecurityHostUrl + "] " +
                   (int)Application.internetReachability + " " + Application.streamedBytes;
        }

        static string s_Logged;
        public static void ListenToLog()
        {
            s_Logged = "";
            Application.RegisterLogCallback((condition, stackTrace, type) => s_Logged += type + ":" + condition + ";");
        }
        public static string StopListeningToLog()
        {
            Application.RegisterLogCallback(null);
            return s_Logged;
        }
        static string s_LoggedThreaded;
        public static void ListenToLogOnEveryThread()
        {
            s_LoggedThreaded = "";
            Application.RegisterLogCallbackThreaded((condition, stackTrace, type) => { lock (typeof(Probe)) s_LoggedThreaded += condition + ";"; });
        }
        public static string StopListeningToLogOnEveryThread()
        {
            Application.RegisterLogCallbackThreaded(null);
            lock (typeof(Probe))
                return s_LoggedThreaded;
        }
        public static void ExternalCall(string script) { Application.ExternalEval(script); }
        public static void AddProfilerFrames(string path) { Profiler.AddFramesFromFile(path); }
        // Samples on a thread that records nothing are dropped quietly, in any nesting.
        public static bool UnrecordedSamples()
        {
            Profiler.EndSample();
            Profiler.BeginSample("outer");
            Profiler.BeginSample("inner", null);
            Profiler.EndSample();
            return Profiler.supported;
        }
        public static string KeepNullAcrossLoads() { return Outcome(() => Application.DontDestroyOnLoad(null)); }

        // Runs the listeners (each takes an int) through a handle of the array
        // of their method handles, or of `held` instead when it is given.
        public static string InvokeListeners(bool withTarget, object held, bool withArgument)
        {
            Listeners target = new Listeners();
            IntPtr[] methods = new IntPtr[3];
            string[] names = { "A", "B", "C" };
            for (int i = 0; i < 3; ++i)
                methods[i] = typeof(Listeners).GetMethod(names[i]).MethodHandle.Value;
            System.Runtime.InteropServices.GCHandle handle = System.Runtime.InteropServices.GCHandle.Alloc(held ?? methods);
            Type bindings = typeof(Application).Assembly.GetType("TovixEngine.WeakListenerBindings");
            bindings.GetMethod("InvokeCallbacks").Invoke(null, new object[] {
                withTarget ? target : null, (int)System.Runtime.InteropServices.GCHandle.ToIntPtr(handle), withArgument ? new object[] { 7 } : new object[0] });
            handle.Free();
            return target.heard;
        }

        // A, S, another class's method and a word that is no method, called
        // with one argument (0: the int 7, 1: "x", 2: null): only the listener
        // of the target's class whose parameter takes the argument runs.
        public static string InvokeMixedListeners(int kind)
        {
            object argument = kind == 0 ? (object)7 : kind == 1 ? "x" : null;
            Listeners target = new Listeners();
            IntPtr[] methods = {
                typeof(Listeners).GetMethod("A").MethodHandle.Value,
                typeof(Listeners).GetMethod("S").MethodHandle.Value,
                typeof(OtherListeners).GetMethod("Foreign").MethodHandle.Value,
                new IntPtr(0x1234),
            };
            System.Runtime.InteropServices.GCHandle handle = System.Runtime.InteropServices.GCHandle.Alloc(methods);
            Type bindings = typeof(Application).Assembly.GetType("TovixEngine.WeakListenerBindings");
            bindings.GetMethod("InvokeCallbacks").Invoke(null, new object[] {
                target, (int)System.Runtime.InteropServices.GCHandle.ToIntPtr(handle), new object[] { argument } });
            handle.Free();
            return target.heard;
        }

        // Each call that hands a path or URL to the system, with a NUL inside.
        public static string PathsWithANul()
        {
            string[] outcomes = {
                ProbeOutcome.Of(() => Application.CaptureScreenshot("shot\0.png")),
                ProbeOutcome.Of(() => Application.OpenURL("http://localhost/\0x")),
                ProbeOutcome.Of(() => new WWW("file:///tmp/a\0b")),
                ProbeOutcome.Of(() => WWW.LoadFromCacheOrDownload("file:///tmp/a\0b", 1)),
                ProbeOutcome.Of(() => AssetBundle.CreateFromFile("/tmp/a\0b")),
                ProbeOutcome.Of(() => Profiler.logFile = "/tmp/a\0b"),
                ProbeOutcome.Of(() => Profiler.AddFramesFromFile("/tmp/a\0b")),
            };
            return string.Join("\n", outcomes);
        }

        public static ScriptableObject MakeSettingsByType() { return ScriptableObject.CreateInstance<Settings>(); }
        public static ScriptableObject MakeSettingsWithNew() { return new Settings(); }
        public static ScriptableObject MakeScriptableByName(string name) { return ScriptableObject.CreateInstance(name); }
        // The two forms, described: the type found by its full name in this or
        // the engine's assembly ("" for null), the name as given.
        public static string MakeScriptableByType(string fullName)
        {
            Type type = fullName.Length == 0 ? null : (typeof(Probe).Assembly.GetType(fullName) ?? typeof(Application).Assembly.GetType(fullName));
            if (fullName.Length != 0 && type == null)
                return "no such type";
            return DescribeMade(ScriptableObject.CreateInstance(type));
        }
        public static string MakeScriptableByNameDescribed(string name) { return DescribeMade(ScriptableObject.CreateInstance(name)); }
        static string DescribeMade(object made)
        {
            return made == null ? "null" : made.GetType().Name + (made is ScriptableObject ? "" : " (not a ScriptableObject)");
        }
        public static int SettingsValue(ScriptableObject settings) { return ((Settings)settings).value; }
    }
}
