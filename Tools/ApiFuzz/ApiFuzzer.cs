using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;
using TovixEngine;
using Object = TovixEngine.Object;

// Calls every public constructor, method, setter and getter of the engine
// assembly with hostile arguments, one call a frame, and checks after each
// that the scene's neighbours are untouched: a body resting on a box and a 2D
// body resting on a 2D box stay finite and in place, and a ray (3D and 2D)
// still hits the box it aims at. Around each call the readers of its
// receiver (the object, or the class's statics) are read
// (ApiFuzzReadBack.cs): a call that returns must leave no new NaN, infinity
// or value out of its range there, and one that raised must leave them as
// they were; the objects it returns are read too. A few frames after each
// call the whole scene is read (ApiFuzzSceneWatch.cs), and a value that went
// wrong since the last reading fails the call. Besides one call for each
// argument row, a member gets a row of values that combine
// (ApiFuzzCombined.cs). Driven by the api_fuzz tool through the command
// line:
//   -api-fuzz-log PATH     every line written and flushed at once
//   -api-fuzz-first N      the first call of the chunk
//   -api-fuzz-end N        one past the chunk's last call
//   -api-fuzz-slice SEED   one argument row a member, chosen by SEED (else all
//                          rows), and one combined row a class
//   -api-fuzz-share N      with a slice, one member in N of each class (at
//                          least one), chosen by SEED
//   -api-fuzz-list         only writes the plan's size, then quits
//   -api-fuzz-watch        makes no call: reads the whole scene back every 25
//                          frames (the data fuzzer's oracle)
//   -api-fuzz-planted NAME calls only the receiver with the planted fault of
//                          one oracle (ApiFuzzPlanted.cs): receiver, returned,
//                          combined, later, range or conversion (the last
//                          needs api_fuzz_planted_player); the fuzzer's own
//                          tests that each oracle fails
//   -api-fuzz-memory-kb N  the peak resident size a call may reach (1 GB)
//   -api-fuzz-collect      a full collection after every call, so a call that
//                          leaves the managed runtime unfit is the one named
//   -api-fuzz-pass window  only the drawing and the immediate GUI classes, for
//                          the player in its window: drawing calls are made
//                          while a camera renders (OnRenderObject), GUI calls
//                          inside OnGUI, once in its Layout and once in its
//                          Repaint event
// Log lines: "plan CALLS MEMBERS CLASSES EXCLUDED", "exclude MEMBER: REASON",
// "call N DESCRIPTION" before the call is made, "done N OUTCOME" after it,
// "corrupt N WHAT" when a neighbour was disturbed, "state N WHAT" when the
// receiver, an object the call returned or the scene was left with a NaN, an
// infinity or a value out of its range, "memory N KB" when the call took the
// peak resident size above the bound, "note ..." for what the fuzzer saw but
// does not fail, and "end" when the chunk is over.
public partial class ApiFuzzer : DazuRavodorud
{
    // Members whose purpose is to end the process or leave it.
    static readonly Dictionary<string, string> s_Excluded = new Dictionary<string, string> {
        {"TovixEngine.Application.Quit()", "ends the process"},
        {"TovixEngine.Application.OpenURL(String)", "hands the address to another program"},
    };

    const int kSentinelLayer = 29;
    long m_MemoryBoundKB = 1L << 20;
    // Non-finite, then finite but huge (sums and products of these overflow
    // later: MaxValue / 2 twice, 3e38 twice, a length past 1.8e19), then small.
    static readonly float[] s_Floats = {float.NaN, float.PositiveInfinity, float.NegativeInfinity, float.MaxValue,
                                        -float.MaxValue, float.MaxValue / 2, 3e38f, -3e38f, 1e20f, -1e20f,
                                        0f, -1f, 1e-45f};
    static readonly int[] s_Ints = {int.MaxValue, int.MinValue, 0, -1, 1 << 24, 65536};
    const int kLargeArrayBytes = 64 << 20;
    const int kLargeArrayCount = 8388608;

    // The windowed pass: classes that draw through the device, and those of
    // the immediate GUI, whose calls belong inside OnGUI. Nested types go
    // with the type they are declared in.
    static readonly HashSet<string> s_DrawingClasses = new HashSet<string> {
        "Camera", "Canvas", "CanvasRenderer", "ComputeBuffer", "Cubemap", "Display", "Font", "GL", "GUIText",
        "GUITexture", "Gizmos", "Graphics", "LineRenderer", "Material", "MaterialPropertyBlock", "Mesh",
        "ProceduralTexture", "Projector", "RenderTexture", "Screen", "Shader", "Skybox", "Texture", "Texture2D",
        "Texture3D", "TrailRenderer",
    };
    static readonly HashSet<string> s_GUIClasses = new HashSet<string> {
        "Event", "GUI", "GUIClip", "GUIContent", "GUILayout", "GUILayoutOption", "GUILayoutUtility", "GUISettings",
        "GUISkin", "GUIStyle", "GUIStyleState", "GUIUtility",
    };
    enum Where
    {
        Update,
        Render,
        GUI,
    }

    static bool s_Running;
    bool m_Windowed;
    // A drawing or GUI call waiting for its place in the frame, with its
    // arguments made, and what it has given so far.
    Call m_Deferred;
    int m_DeferredIndex, m_DeferredFrames;
    object m_DeferredTarget;
    object[] m_DeferredArgs;
    string m_DeferredOutcome;
    bool m_DeferredLaidOut;
    bool m_Invoking; // a call that renders or sends GUI events meets itself
    StreamWriter m_Log;
    readonly List<Call> m_Calls = new List<Call>();
    int m_Next, m_End;
    int m_Pending = -1;
    int m_FixedSteps, m_WaitedFrames;
    int m_BlocksAtCall;
    readonly System.Diagnostics.Stopwatch m_SinceCall = new System.Diagnostics.Stopwatch();
    int m_SettleFrames = 40;
    Type m_CurrentType;
    readonly Dictionary<Type, object> m_Fresh = new Dictionary<Type, object>();
    readonly Dictionary<Type, object> m_Destroyed = new Dictionary<Type, object>();
    readonly List<Object> m_Made = new List<Object>();
    readonly Dictionary<Type, List<KeyValuePair<PropertyInfo, object>>> m_Statics =
        new Dictionary<Type, List<KeyValuePair<PropertyInfo, object>>>();
    static string s_BigString;
    Assembly m_Engine;
    int m_MadeCount;
    bool m_Collect;

    class Member
    {
        public Type type;
        public MethodBase method;
        public string name;
        public ParameterInfo[] parameters;
        public bool instance;
        public int rows;
        public Where where;
    }

    class Call
    {
        public Member member;
        public int row;
        public bool destroyedThis;
        public bool combined; // the member's row of values that combine
    }

    static string Option(string name)
    {
        string[] args = Environment.GetCommandLineArgs();
        for (int i = 1; i < args.Length; ++i)
            if (args[i] == name)
                return i + 1 < args.Length ? args[i + 1] : "";
        return null;
    }

    void Write(string line)
    {
        m_Log.WriteLine(line);
        m_Log.Flush();
    }

    const string kWorkerName = "api fuzzer";

    // A stored setting nothing checks, read back by the scene watch: the
    // data fuzzer's own test writes a NaN into it and must fail.
    public float plantedSetting = 1;

    public float planted
    {
        get { return plantedSetting; }
    }

    void Start()
    {
        string path = Option("-api-fuzz-log");
        // The work is done on an object of its own, which outlives level
        // loads and whatever a call destroys of the game's. One a process.
        if (path == null || gameObject.name != kWorkerName)
        {
            if (path != null && !s_Running)
            {
                s_Running = true;
                GameObject worker = new GameObject(kWorkerName);
                DontDestroyOnLoad(worker);
                worker.AddComponent<ApiFuzzer>().plantedSetting = plantedSetting;
            }
            Destroy(this);
            return;
        }
        m_Log = new StreamWriter(path, true, new UTF8Encoding(false));
        s_BigString = new string('x', 1 << 20);
        m_Engine = typeof(Object).Assembly;
        m_Windowed = Option("-api-fuzz-pass") == "window";
        // A window that loses the focus would otherwise stop the frames, and the calls.
        if (m_Windowed)
            Application.runInBackground = true;
        if (Option("-api-fuzz-watch") != null)
        {
            // Only reads the scene back: the data fuzzer's oracle.
            m_Watching = true;
            Write("watching");
            return;
        }
        string slice = Option("-api-fuzz-slice");
        int excluded;
        List<Member> members = ListMembers(out excluded);
        PlanCalls(members, slice);
        int classes = 0;
        Type last = null;
        foreach (Member m in members)
            if (m.type != last)
            {
                last = m.type;
                ++classes;
            }
        Write("plan " + m_Calls.Count + " " + members.Count + " " + classes + " " + excluded);
        if (Option("-api-fuzz-list") != null)
        {
            Write("end");
            Application.Quit();
            enabled = false;
            return;
        }
        int.TryParse(Option("-api-fuzz-first") ?? "0", out m_Next);
        if (!int.TryParse(Option("-api-fuzz-end") ?? "", out m_End) || m_End > m_Calls.Count)
            m_End = m_Calls.Count;
        m_Collect = Option("-api-fuzz-collect") != null;
        long bound;
        if (long.TryParse(Option("-api-fuzz-memory-kb") ?? "", out bound) && bound > 0)
            m_MemoryBoundKB = bound;
        Time.captureFramerate = 50;
        Time.fixedDeltaTime = 0.02f;
        BuildSentinels();
        ResetPeakMemory();
    }

    void FixedUpdate()
    {
        ++m_FixedSteps;
    }

    void Update()
    {
        if (m_Log == null)
            return;
        if (m_Watching)
        {
            if (++m_WatchedFrames % 25 == 0)
                WatchScene();
            return;
        }
        if (m_SettleFrames > 0)
        {
            if (--m_SettleFrames == 0)
            {
                TakeRestPoses();
                TakeSceneBaseline();
            }
            return;
        }
        if (m_Deferred != null)
        {
            // Its place in the frame did not come (no camera rendered, no
            // OnGUI): it is made here instead.
            if (++m_DeferredFrames < 8)
                return;
            Write("note call " + m_DeferredIndex + " made in Update: its event did not come");
            FinishDeferred(InvokeDeferred());
        }
        if (m_Pending >= 0)
        {
            Type called = m_Calls[m_Pending].member.type;
            if (!SceneHasRun(called))
                return;
            string disturbed = CheckSentinels();
            if (disturbed != null)
                Write("corrupt " + m_Pending + " " + disturbed);
            if (disturbed != null || CheckScene(called))
            {
                // What the call made may still reach the neighbours: it goes first.
                m_CurrentType = null;
                ChangeType(called);
                BuildSentinels();
                m_SettleFrames = 40;
            }
            RestoreStatics(m_Calls[m_Pending].member.type);
            m_Pending = -1;
            if (m_SettleFrames > 0)
                return;
        }
        if (m_Next >= m_End)
        {
            Write("end");
            m_Log.Dispose();
            m_Log = null;
            Application.Quit();
            return;
        }
        int index = m_Next++;
        MakeCall(index, m_Calls[index]);
    }

    void OnRenderObject()
    {
        if (m_Deferred != null && !m_Invoking && m_Deferred.member.where == Where.Render)
            FinishDeferred(InvokeDeferred());
    }

    void OnGUI()
    {
        if (m_Deferred == null || m_Invoking || m_Deferred.member.where != Where.GUI)
            return;
        EventType type = Event.current.type;
        if (type != EventType.Layout && type != EventType.Repaint)
            return;
        string outcome = InvokeDeferred();
        if (m_DeferredOutcome == null || m_DeferredOutcome == "ok")
            m_DeferredOutcome = outcome;
        if (type == EventType.Layout)
            m_DeferredLaidOut = true;
        else if (m_DeferredLaidOut)
            FinishDeferred(m_DeferredOutcome);
    }

    // ---- the plan

    static string Signature(MethodBase method, string name)
    {
        StringBuilder text = new StringBuilder(method.DeclaringType.FullName).Append('.').Append(name).Append('(');
        ParameterInfo[] parameters = method.GetParameters();
        for (int i = 0; i < parameters.Length; ++i)
            text.Append(i == 0 ? "" : ", ").Append(parameters[i].ParameterType.Name);
        return text.Append(')').ToString();
    }

    List<Member> ListMembers(out int excluded)
    {
        excluded = 0;
        List<Type> types = new List<Type>();
        // The fuzzer's own test calls only the receiver with a planted fault.
        string planted = Option("-api-fuzz-planted");
        IEnumerable<Type> exported = planted != null ? new[] {PlantedType(planted)} : m_Engine.GetExportedTypes();
        foreach (Type type in exported)
            if (!type.IsInterface && !type.IsEnum && !type.IsGenericTypeDefinition && !typeof(Delegate).IsAssignableFrom(type))
                types.Add(type);
        types.Sort((a, b) => string.CompareOrdinal(a.FullName, b.FullName));
        List<Member> members = new List<Member>();
        const BindingFlags flags = BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly;
        foreach (Type type in types)
        {
            Where where = Where.Update;
            if (m_Windowed && !WindowedPlace(type, out where))
                continue;
            List<Member> ofType = new List<Member>();
            if (!type.IsAbstract)
                foreach (ConstructorInfo ctor in type.GetConstructors(BindingFlags.Public | BindingFlags.Instance))
                    ofType.Add(NewMember(type, ctor, Signature(ctor, ".ctor")));
            foreach (MethodInfo method in type.GetMethods(flags))
            {
                if (method.IsSpecialName && !method.Name.StartsWith("op_"))
                    continue;
                MethodInfo closed = Close(method);
                if (closed != null)
                    ofType.Add(NewMember(type, closed, Signature(method, method.Name)));
            }
            foreach (PropertyInfo property in type.GetProperties(flags))
            {
                MethodInfo getter = property.GetGetMethod();
                MethodInfo setter = property.GetSetMethod();
                if (getter != null)
                    ofType.Add(NewMember(type, getter, Signature(getter, "get " + property.Name)));
                if (setter != null)
                    ofType.Add(NewMember(type, setter, Signature(setter, "set " + property.Name)));
            }
            ofType.Sort((a, b) => string.CompareOrdinal(a.name, b.name));
            foreach (Member m in ofType)
            {
                string reason;
                if (!s_Excluded.TryGetValue(m.name, out reason))
                    reason = Unusable(m);
                if (reason != null)
                {
                    ++excluded;
                    Write("exclude " + m.name + ": " + reason);
                    continue;
                }
                m.where = where;
                members.Add(m);
            }
        }
        return members;
    }

    // The receiver with the planted fault of one oracle.
    static Type PlantedType(string oracle)
    {
        switch (oracle)
        {
        case "returned": return typeof(ApiFuzzPlantedFactory);
        case "combined": return typeof(ApiFuzzPlantedPair);
        case "later": return typeof(ApiFuzzPlantedLater);
        case "range": return typeof(ApiFuzzPlantedSize);
        case "conversion": return typeof(ApiFuzzPlantedCast);
        default: return typeof(ApiFuzzPlantedFault); // "receiver"
        }
    }

    // Whether the windowed pass calls the type's members, and where.
    static bool WindowedPlace(Type type, out Where where)
    {
        Type outer = type;
        while (outer.DeclaringType != null)
            outer = outer.DeclaringType;
        where = s_GUIClasses.Contains(outer.Name) ? Where.GUI : Where.Render;
        return outer.Namespace == "TovixEngine" && (where == Where.GUI || s_DrawingClasses.Contains(outer.Name));
    }

    static string Unusable(Member m)
    {
        foreach (ParameterInfo p in m.parameters)
            if (p.ParameterType.IsPointer || (p.ParameterType.IsByRef && p.ParameterType.GetElementType().IsPointer))
                return "takes a pointer";
        return null;
    }

    // A generic method closed over a type its constraints accept.
    static MethodInfo Close(MethodInfo method)
    {
        if (!method.IsGenericMethodDefinition)
            return method;
        Type[] arguments = method.GetGenericArguments();
        for (int i = 0; i < arguments.Length; ++i)
        {
            Type chosen = typeof(GameObject);
            foreach (Type constraint in arguments[i].GetGenericParameterConstraints())
                if (typeof(Component).IsAssignableFrom(constraint))
                    chosen = typeof(Transform);
            arguments[i] = chosen;
        }
        try
        {
            return method.MakeGenericMethod(arguments);
        }
        catch (ArgumentException)
        {
            return null;
        }
    }

    Member NewMember(Type type, MethodBase method, string name)
    {
        Member m = new Member {type = type, method = method, name = name, parameters = method.GetParameters()};
        m.instance = !method.IsStatic && !(method is ConstructorInfo);
        m.rows = 1;
        foreach (ParameterInfo p in m.parameters)
            m.rows = Math.Max(m.rows, RowCount(ParameterType(p)));
        return m;
    }

    static Type ParameterType(ParameterInfo p)
    {
        return p.ParameterType.IsByRef ? p.ParameterType.GetElementType() : p.ParameterType;
    }

    // Every row, or (a slice) one row a member chosen by the seed; an
    // instance member also runs on a destroyed object.
    void PlanCalls(List<Member> members, string slice)
    {
        uint seed = 0;
        bool sliced = slice != null && uint.TryParse(slice, out seed);
        int share;
        if (!sliced || !int.TryParse(Option("-api-fuzz-share") ?? "1", out share) || share < 1)
            share = 1;
        for (int first = 0, end; first < members.Count; first = end)
        {
            end = first;
            while (end < members.Count && members[end].type == members[first].type)
                ++end;
            int count = end - first;
            int offset = (int)(Hash(seed, members[first].type.FullName) % (uint)share);
            List<Member> combining = new List<Member>();
            for (int i = 0; i < count; ++i)
                if (share == 1 || (count <= share ? i == offset % count : i % share == offset))
                {
                    PlanCalls(members[first + i], sliced, seed);
                    if (CombinationOf(members[first + i]) != Combination.None)
                        combining.Add(members[first + i]);
                }
            // A slice combines the values of one member a class.
            if (sliced && combining.Count > 0)
                m_Calls.Add(new Call {member = combining[(int)(Hash(seed, members[first].type.FullName + " combined") %
                                                                (uint)combining.Count)],
                                      combined = true});
        }
    }

    void PlanCalls(Member m, bool sliced, uint seed)
    {
        bool objectThis = m.instance && typeof(Object).IsAssignableFrom(m.type);
        int choices = m.rows + (objectThis ? 1 : 0);
        if (sliced)
        {
            uint pick = Hash(seed, m.name) % (uint)choices;
            m_Calls.Add(new Call {member = m, row = (int)pick % m.rows, destroyedThis = pick >= m.rows});
            return;
        }
        for (int row = 0; row < m.rows; ++row)
            m_Calls.Add(new Call {member = m, row = row});
        if (objectThis)
            m_Calls.Add(new Call {member = m, row = 0, destroyedThis = true});
        if (CombinationOf(m) != Combination.None)
            m_Calls.Add(new Call {member = m, combined = true});
    }

    static uint Hash(uint seed, string text)
    {
        uint h = 2166136261u ^ seed;
        foreach (char c in text)
            h = (h ^ c) * 16777619u;
        return h ^ (h >> 15);
    }

    // ---- hostile values

    static int RowCount(Type t)
    {
        if (t == typeof(float) || t == typeof(double))
            return s_Floats.Length;
        if (t == typeof(int) || t == typeof(long) || t == typeof(uint) || t == typeof(short) || t == typeof(ushort))
            return s_Ints.Length;
        if (t == typeof(bool) || t == typeof(byte) || t == typeof(sbyte) || t == typeof(char) || t == typeof(ulong))
            return 2;
        if (t == typeof(string) || t == typeof(object) || t == typeof(Type) || t.IsArray || t.IsEnum)
            return 4;
        if (typeof(Object).IsAssignableFrom(t))
            return 3;
        if (t.IsValueType)
            return StructRows(t);
        return NumberSetters(t).Count > 0 ? 3 : 2;
    }

    // The int and float properties a script can set on an object of a
    // class that is no engine object (a style's offsets, an event's time).
    static readonly Dictionary<Type, List<PropertyInfo>> s_NumberSetters = new Dictionary<Type, List<PropertyInfo>>();

    static List<PropertyInfo> NumberSetters(Type t)
    {
        List<PropertyInfo> found;
        if (s_NumberSetters.TryGetValue(t, out found))
            return found;
        found = new List<PropertyInfo>();
        if (!t.IsAbstract && !t.IsValueType && !typeof(Object).IsAssignableFrom(t) && t.Namespace == "TovixEngine")
            foreach (PropertyInfo p in t.GetProperties(BindingFlags.Public | BindingFlags.Instance))
                if (p.GetSetMethod() != null && p.GetIndexParameters().Length == 0 &&
                    (p.PropertyType == typeof(int) || p.PropertyType == typeof(float)))
                    found.Add(p);
        found.Sort((a, b) => string.CompareOrdinal(a.Name, b.Name));
        s_NumberSetters[t] = found;
        return found;
    }

    // A new object whose every number property was set to one extreme (the
    // setters that refuse it keep their value): what it holds combines in
    // the member it is passed to.
    object ExtremeObject(Type t, int row, out string text)
    {
        int i = s_Ints[(row / 3) % s_Ints.Length];
        float f = s_Floats[3 + (row / 3) % (s_Floats.Length - 3)];
        text = "new " + t.Name + "(" + Text(i) + ", " + Text(f) + ")";
        object value = Create(t, 0);
        if (value != null)
            foreach (PropertyInfo p in NumberSetters(t))
                try
                {
                    p.SetValue(value, p.PropertyType == typeof(int) ? (object)i : (object)f, null);
                }
                catch (Exception)
                {
                }
        return value;
    }

    static int StructRows(Type t)
    {
        foreach (FieldInfo f in t.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic))
            if (f.FieldType == typeof(float) || f.FieldType == typeof(double) || (f.FieldType.IsValueType && !f.FieldType.IsPrimitive &&
                                                                                   !f.FieldType.IsEnum && StructRows(f.FieldType) == s_Floats.Length))
                return s_Floats.Length;
        return s_Ints.Length;
    }

    static string Text(float f)
    {
        if (float.IsNaN(f))
            return "NaN";
        if (float.IsInfinity(f))
            return f > 0 ? "+inf" : "-inf";
        if (f == float.MaxValue)
            return "MaxValue";
        if (f == -float.MaxValue)
            return "-MaxValue";
        return f.ToString("R");
    }

    static string Text(int i)
    {
        return i == int.MaxValue ? "int.MaxValue" : i == int.MinValue ? "int.MinValue" : i.ToString();
    }

    object Value(Type t, int row, out string text)
    {
        if (t == typeof(float) || t == typeof(double))
        {
            float f = s_Floats[row % s_Floats.Length];
            text = Text(f);
            return t == typeof(float) ? (object)f : (object)(double)f;
        }
        if (t == typeof(int) || t == typeof(long) || t == typeof(uint) || t == typeof(short) || t == typeof(ushort))
        {
            int i = s_Ints[row % s_Ints.Length];
            text = Text(i);
            if (t == typeof(long))
                return row % s_Ints.Length == 0 ? long.MaxValue : row % s_Ints.Length == 1 ? long.MinValue : (object)(long)i;
            if (t == typeof(uint))
                return unchecked((uint)i);
            if (t == typeof(short))
                return unchecked((short)i);
            if (t == typeof(ushort))
                return unchecked((ushort)i);
            return i;
        }
        bool first = row % 2 == 0;
        if (t == typeof(bool))
        {
            text = first ? "true" : "false";
            return first;
        }
        if (t == typeof(byte) || t == typeof(sbyte) || t == typeof(char) || t == typeof(ulong))
        {
            text = first ? "max" : "0";
            if (t == typeof(byte))
                return first ? byte.MaxValue : (byte)0;
            if (t == typeof(sbyte))
                return first ? sbyte.MinValue : (sbyte)0;
            if (t == typeof(char))
                return first ? char.MaxValue : '\0';
            return first ? ulong.MaxValue : 0UL;
        }
        if (t == typeof(string))
        {
            switch (row % 4)
            {
            case 0: text = "null"; return null;
            case 1: text = "\"\""; return "";
            case 2: text = "1 MB string"; return s_BigString;
            default: text = "odd string"; return "\0\ud800%s%n/../\n";
            }
        }
        if (t == typeof(Type))
        {
            Type[] types = {null, typeof(Transform), typeof(int), typeof(Object)};
            Type chosen = types[row % 4];
            text = chosen == null ? "null" : "typeof(" + chosen.Name + ")";
            return chosen;
        }
        if (t == typeof(object))
        {
            switch (row % 4)
            {
            case 0: text = "null"; return null;
            case 1: text = "1 MB string"; return s_BigString;
            case 2: text = "boxed NaN"; return float.NaN;
            default: text = "destroyed GameObject"; return Destroyed(typeof(GameObject));
            }
        }
        if (t.IsEnum)
        {
            long[] values = {-1, int.MaxValue, 0, 1 << 20};
            text = "(" + t.Name + ")" + values[row % 4];
            return Enum.ToObject(t, values[row % 4]);
        }
        if (t.IsArray)
            return ArrayValue(t, row % 4, out text);
        if (typeof(Object).IsAssignableFrom(t))
        {
            switch (row % 3)
            {
            case 0: text = "null"; return null;
            case 1: text = "destroyed " + t.Name; return Destroyed(t);
            default: text = t.Name; return Fresh(t);
            }
        }
        if (t.IsValueType)
        {
            text = t.Name + "(" + (StructRows(t) == s_Floats.Length ? Text(s_Floats[row % s_Floats.Length]) : Text(s_Ints[row % s_Ints.Length])) + ")";
            return HostileStruct(t, row);
        }
        int rows = RowCount(t);
        if (row % rows == 0 || t.IsAbstract)
        {
            text = "null";
            return null;
        }
        if (row % rows == 2)
            return ExtremeObject(t, row, out text);
        text = "new " + t.Name;
        return Fresh(t);
    }

    // Every float field the row's float, every integer the row's integer.
    static object HostileStruct(Type t, int row)
    {
        object value = Activator.CreateInstance(t);
        foreach (FieldInfo f in t.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic))
        {
            Type ft = f.FieldType;
            object v = null;
            if (ft == typeof(float))
                v = s_Floats[row % s_Floats.Length];
            else if (ft == typeof(double))
                v = (double)s_Floats[row % s_Floats.Length];
            else if (ft == typeof(int))
                v = s_Ints[row % s_Ints.Length];
            else if (ft == typeof(bool))
                v = row % 2 == 0;
            else if (ft == typeof(byte))
                v = row % 2 == 0 ? byte.MaxValue : (byte)0;
            else if (ft.IsEnum)
                v = Enum.ToObject(ft, -1);
            else if (ft.IsValueType && !ft.IsPrimitive)
                v = HostileStruct(ft, row);
            if (v != null)
                f.SetValue(value, v);
        }
        return value;
    }

    object ArrayValue(Type t, int row, out string text)
    {
        Type element = t.GetElementType();
        int rank = t.GetArrayRank();
        if (row == 0)
        {
            text = "null";
            return null;
        }
        int count = 0;
        if (row == 2)
            count = 3;
        else if (row == 3)
            count = Math.Min(kLargeArrayCount, kLargeArrayBytes / ElementSize(element));
        int[] lengths = new int[rank];
        int side = rank == 1 ? count : (int)Math.Pow(count, 1.0 / rank);
        for (int i = 0; i < rank; ++i)
            lengths[i] = side;
        Array array = Array.CreateInstance(element, lengths);
        text = element.Name + "[" + string.Join(",", Array.ConvertAll(lengths, l => l.ToString())) + "]";
        if (row == 2 && rank == 1)
            for (int i = 0; i < count; ++i)
            {
                string ignored;
                array.SetValue(Value(element, i, out ignored), i);
            }
        else if (row == 2 && element == typeof(float))
            FillNaN(array);
        return array;
    }

    static void FillNaN(Array array)
    {
        if (array.Rank == 2)
        {
            for (int i = 0; i < array.GetLength(0); ++i)
                for (int j = 0; j < array.GetLength(1); ++j)
                    array.SetValue(float.NaN, i, j);
        }
        else if (array.Rank == 3)
        {
            for (int i = 0; i < array.GetLength(0); ++i)
                for (int j = 0; j < array.GetLength(1); ++j)
                    for (int k = 0; k < array.GetLength(2); ++k)
                        array.SetValue(float.NaN, i, j, k);
        }
    }

    static int ElementSize(Type element)
    {
        if (!element.IsValueType)
            return IntPtr.Size;
        try
        {
            return Math.Max(1, Marshal.SizeOf(element));
        }
        catch (ArgumentException)
        {
            return 16;
        }
    }

    // ---- objects to call on and to pass

    // Farther from the neighbours than the largest collider reaches (sizes
    // are clamped to a million metres), so only a fault can touch them.
    Vector3 FarPoint()
    {
        ++m_MadeCount;
        Vector3 p;
        p.x = 2.5e6f + 25 * (m_MadeCount % 64);
        p.y = 4000;
        p.z = 2.5e6f + 25 * (m_MadeCount / 64 % 64);
        return p;
    }

    GameObject NewGameObject()
    {
        GameObject go = new GameObject("api fuzz");
        go.transform.position = FarPoint();
        m_Made.Add(go);
        return go;
    }

    static bool Gone(object value)
    {
        Object o = value as Object;
        return o != null ? false : value is Object;
    }

    object Fresh(Type t)
    {
        object value;
        if (m_Fresh.TryGetValue(t, out value) && !Gone(value))
            return value;
        value = Create(t, 0);
        m_Fresh[t] = value;
        return value;
    }

    object Destroyed(Type t)
    {
        object value;
        if (m_Destroyed.TryGetValue(t, out value))
            return value;
        value = Create(t, 0);
        Component component = value as Component;
        if (component is Transform)
            DestroyImmediate(component.gameObject);
        else if (component != null)
            DestroyImmediate(component);
        else if (value is Object)
            DestroyImmediate((Object)value, true);
        m_Destroyed[t] = value;
        return value;
    }

    IEnumerable<Type> Concrete(Type t)
    {
        List<Type> found = new List<Type>();
        foreach (Type type in m_Engine.GetExportedTypes())
            if (t.IsAssignableFrom(type) && !type.IsAbstract && !type.IsGenericTypeDefinition && !type.IsInterface)
                found.Add(type);
        found.Sort((a, b) => string.CompareOrdinal(a.FullName, b.FullName));
        return found;
    }

    object Create(Type t, int depth)
    {
        if (depth > 3)
            return null;
        try
        {
            if (t == typeof(GameObject))
                return NewGameObject();
            if (t == typeof(Transform))
                return NewGameObject().transform;
            if (t.IsAbstract || t == typeof(Component))
            {
                foreach (Type type in Concrete(t))
                {
                    object made = type == t ? null : Create(type, depth + 1);
                    if (made != null && !Gone(made))
                        return made;
                }
                return null;
            }
            if (typeof(Component).IsAssignableFrom(t))
                return NewGameObject().AddComponent(t);
            if (t.IsValueType)
                return Sane(t, depth);
            if (typeof(ScriptableObject).IsAssignableFrom(t))
                return Track(ScriptableObject.CreateInstance(t));
            ConstructorInfo[] ctors = t.GetConstructors();
            Array.Sort(ctors, (a, b) => a.GetParameters().Length - b.GetParameters().Length);
            foreach (ConstructorInfo ctor in ctors)
            {
                ParameterInfo[] parameters = ctor.GetParameters();
                object[] args = new object[parameters.Length];
                for (int i = 0; i < args.Length; ++i)
                    args[i] = Sane(parameters[i].ParameterType, depth + 1);
                try
                {
                    return Track(ctor.Invoke(args));
                }
                catch (TargetInvocationException)
                {
                }
            }
        }
        catch (Exception e)
        {
            if (e is TargetInvocationException && e.InnerException != null)
                e = e.InnerException;
            Write("note could not make a " + t.Name + ": " + e.GetType().Name);
        }
        return null;
    }

    object Track(object value)
    {
        if (value is Object && !(value is Component))
            m_Made.Add((Object)value);
        return value;
    }

    // An ordinary value, for the constructors of the objects called on.
    object Sane(Type t, int depth)
    {
        if (t == typeof(int) || t == typeof(long) || t == typeof(uint) || t == typeof(short))
            return Convert.ChangeType(4, t);
        if (t == typeof(float) || t == typeof(double))
            return Convert.ChangeType(1, t);
        if (t == typeof(bool))
            return true;
        if (t == typeof(string))
            return "Diffuse";
        if (t == typeof(Type))
            return typeof(Transform);
        if (t == typeof(Quaternion))
        {
            Quaternion q = new Quaternion();
            q.w = 1;
            return q;
        }
        if (t.IsEnum)
        {
            Array values = Enum.GetValues(t);
            return values.Length > 0 ? values.GetValue(0) : Enum.ToObject(t, 0);
        }
        if (t.IsValueType)
            return Activator.CreateInstance(t);
        if (t.IsArray)
            return Array.CreateInstance(t.GetElementType(), new int[t.GetArrayRank()]);
        if (t == typeof(Shader))
            return Shader.Find("Diffuse");
        if (typeof(Object).IsAssignableFrom(t) || !typeof(Delegate).IsAssignableFrom(t))
            return Create(t, depth + 1);
        return null;
    }

    // A new class: what was made for the last one goes, so the scene stays small.
    void ChangeType(Type t)
    {
        if (t == m_CurrentType)
            return;
        m_CurrentType = t;
        foreach (Object o in m_Made)
            if (o != null)
                DestroyImmediate(o, true);
        m_Made.Clear();
        m_Fresh.Clear();
        m_Destroyed.Clear();
        m_MadeCount = 0;
        SnapshotStatics(t);
    }

    void SnapshotStatics(Type t)
    {
        if (m_Statics.ContainsKey(t))
            return;
        List<KeyValuePair<PropertyInfo, object>> saved = new List<KeyValuePair<PropertyInfo, object>>();
        foreach (PropertyInfo p in t.GetProperties(BindingFlags.Public | BindingFlags.Static | BindingFlags.DeclaredOnly))
        {
            if (p.GetGetMethod() == null || p.GetSetMethod() == null || p.GetIndexParameters().Length > 0)
                continue;
            try
            {
                saved.Add(new KeyValuePair<PropertyInfo, object>(p, p.GetValue(null, null)));
            }
            catch (Exception)
            {
            }
        }
        m_Statics[t] = saved;
    }

    // A setting a call changed is put back, so the next call meets the game as it was.
    void RestoreStatics(Type t)
    {
        List<KeyValuePair<PropertyInfo, object>> saved;
        if (!m_Statics.TryGetValue(t, out saved))
            return;
        foreach (KeyValuePair<PropertyInfo, object> entry in saved)
        {
            try
            {
                if (!Equals(entry.Key.GetValue(null, null), entry.Value))
                    entry.Key.SetValue(null, entry.Value, null);
            }
            catch (Exception)
            {
            }
        }
        Time.captureFramerate = 50;
        Time.fixedDeltaTime = 0.02f;
    }

    // ---- one call

    void MakeCall(int index, Call call)
    {
        Member m = call.member;
        ChangeType(m.type);
        object target = null;
        string targetText = "";
        if (m.instance)
        {
            if (m.type.IsValueType)
                target = Sane(m.type, 0);
            else if (call.combined && CombinationOf(m) == Combination.Chain)
                target = MakeChain(m.type);
            else
                target = call.destroyedThis ? Destroyed(m.type) : Fresh(m.type);
            targetText = call.destroyedThis ? "destroyed " : "";
            if (target == null)
            {
                Write("call " + index + " " + m.name + " row " + call.row);
                Done(index, "skipped: no " + m.type.Name + " to call on");
                return;
            }
        }
        object[] args = new object[m.parameters.Length];
        StringBuilder text = new StringBuilder();
        if (call.combined)
            text.Append(CombinationOf(m).ToString().ToLowerInvariant()).Append(", the largest it accepts, then its opposite");
        else
            for (int i = 0; i < args.Length; ++i)
            {
                string one;
                args[i] = Value(ParameterType(m.parameters[i]), call.row, out one);
                text.Append(i == 0 ? "" : ", ").Append(one);
            }
        Write("call " + index + " " + (call.combined ? "combined " : targetText) + m.name + " <- (" + text + ")");
        m_CallIndex = index;
        if (m.where != Where.Update)
        {
            m_Deferred = call;
            m_DeferredIndex = index;
            m_DeferredFrames = 0;
            m_DeferredTarget = target;
            m_DeferredArgs = args;
            m_DeferredOutcome = null;
            m_DeferredLaidOut = false;
            return;
        }
        Done(index, Invoke(call, target, args));
    }

    string InvokeDeferred()
    {
        m_Invoking = true;
        string outcome = Invoke(m_Deferred, m_DeferredTarget, m_DeferredArgs);
        m_Invoking = false;
        return outcome;
    }

    void FinishDeferred(string outcome)
    {
        int index = m_DeferredIndex;
        m_Deferred = null;
        m_DeferredTarget = null;
        m_DeferredArgs = null;
        Done(index, outcome);
    }

    // The call's outcome: "ok", or the exception it ended in. The state it
    // acted on is read before and after it, and what it returned after it.
    string Invoke(Call call, object target, object[] args)
    {
        Member m = call.member;
        object receiver = m.instance ? target : null;
        bool readBack = m.instance ? receiver != null && !m.type.IsValueType : !(m.method is ConstructorInfo);
        Type read = m.instance && receiver != null ? receiver.GetType() : m.type;
        List<Reading> before = readBack ? ReadState(read, receiver, true) : null;
        object result = null;
        string outcome;
        if (call.combined)
        {
            outcome = Combine(m, target, ref result, ref args);
            // Later rows meet the class's receiver as it was made.
            if (m.instance && !m.type.IsValueType)
                m_Fresh.Remove(m.type);
        }
        else
            outcome = CallOnce(m, target, args, out result);
        bool returned = outcome.StartsWith("ok");
        if (readBack && (returned || !call.combined))
            CheckState(read, before, receiver, !returned);
        if (returned)
            CheckReturned(m, result, args, receiver);
        return outcome;
    }

    string CallOnce(Member m, object target, object[] args, out object result)
    {
        string outcome = "ok";
        result = null;
        try
        {
            if (m.method is ConstructorInfo)
                result = Track(((ConstructorInfo)m.method).Invoke(args));
            else
                result = m.method.Invoke(target, args);
        }
        catch (TargetInvocationException e)
        {
            Exception inner = e.InnerException ?? e;
            string message = inner.Message ?? "";
            int newline = message.IndexOf('\n');
            if (newline >= 0)
                message = message.Substring(0, newline);
            if (message.Length > 160)
                message = message.Substring(0, 160);
            outcome = "exception " + inner.GetType().Name + ": " + message;
        }
        catch (Exception e)
        {
            outcome = "refused by reflection " + e.GetType().Name;
        }
        return outcome;
    }

    // The scene is read once physics has stepped with whatever the call left
    // and a few frames have run (time stopped or slowed: a few more), and,
    // after a call of an audio class, once the listener has mixed a whole
    // block since (or half a second has passed without one: no mixer).
    const int kWatchFrames = 3;

    bool SceneHasRun(Type called)
    {
        if (++m_WaitedFrames < kWatchFrames || (m_FixedSteps == 0 && m_WaitedFrames < 2 * kWatchFrames))
            return false;
        return !called.Name.StartsWith("Audio") || ApiFuzzListenerWatch.Blocks >= m_BlocksAtCall + 2 ||
               m_SinceCall.ElapsedMilliseconds > 500;
    }

    // After the call: its outcome, then the memory it took; the scene is
    // read a few frames on.
    void Done(int index, string outcome)
    {
        Write("done " + index + " " + outcome);
        m_Pending = index;
        m_FixedSteps = 0;
        m_WaitedFrames = 0;
        m_BlocksAtCall = ApiFuzzListenerWatch.Blocks;
        m_SinceCall.Reset();
        m_SinceCall.Start();
        if (m_Collect)
            GC.Collect();
        long peak = PeakMemoryKB();
        if (peak > m_MemoryBoundKB)
        {
            Write("memory " + index + " " + peak);
            ResetPeakMemory();
        }
    }

    static long PeakMemoryKB()
    {
        try
        {
            foreach (string line in File.ReadAllLines("/proc/self/status"))
                if (line.StartsWith("VmHWM:"))
                    return long.Parse(line.Substring(6).Trim().Split(' ')[0]);
        }
        catch (Exception)
        {
        }
        return 0;
    }

    // The peak resident size starts again from the current one.
    static void ResetPeakMemory()
    {
        try
        {
            File.WriteAllText("/proc/self/clear_refs", "5");
        }
        catch (Exception)
        {
        }
    }

    // ---- the neighbours

    static GameObject s_Ground, s_Body, s_Ground2D, s_Body2D;
    Vector3 m_Rest, m_Rest2D;
    static readonly Vector3 kSentinel = V3(517, 200, -311);
    static readonly Vector3 kSentinel2D = V3(-613, 200, 0);

    static Vector3 V3(float x, float y, float z)
    {
        Vector3 v;
        v.x = x;
        v.y = y;
        v.z = z;
        return v;
    }

    static Vector3 Plus(Vector3 v, float sideways, float up)
    {
        return V3(v.x + sideways, v.y + up, v.z + sideways);
    }

    static float Distance(Vector3 a, Vector3 b)
    {
        float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
        return (float)Math.Sqrt(x * x + y * y + z * z);
    }

    static string Show(Vector3 v)
    {
        return "(" + Text(v.x) + ", " + Text(v.y) + ", " + Text(v.z) + ")";
    }

    static GameObject Sentinel(string name, Vector3 position)
    {
        GameObject go = new GameObject(name);
        go.layer = kSentinelLayer;
        go.transform.position = position;
        DontDestroyOnLoad(go);
        return go;
    }

    void BuildSentinels()
    {
        foreach (GameObject go in new[] {s_Ground, s_Body, s_Ground2D, s_Body2D})
            if (go != null)
                DestroyImmediate(go);
        s_Ground = Sentinel("fuzz ground", kSentinel);
        s_Ground.AddComponent<BoxCollider>().size = V3(10, 1, 10);
        s_Body = Sentinel("fuzz body", Plus(kSentinel, 0, 1));
        s_Body.AddComponent<BoxCollider>();
        s_Body.AddComponent<Rigidbody>();
        s_Ground2D = Sentinel("fuzz ground 2D", kSentinel2D);
        BoxCollider2D box = s_Ground2D.AddComponent<BoxCollider2D>();
        Vector2 size;
        size.x = 10;
        size.y = 1;
        box.size = size;
        s_Body2D = Sentinel("fuzz body 2D", Plus(kSentinel2D, 0, 1));
        s_Body2D.AddComponent<BoxCollider2D>();
        s_Body2D.AddComponent<Rigidbody2D>();
        BuildWatched();
    }

    // ---- the neighbours whose state is read back

    // Components beside the resting bodies that no call is made on, for the
    // scene watch to read: whatever a call does elsewhere, they stay sound.
    readonly List<Component> m_Watched = new List<Component>();
    static GameObject s_WatchedRoot;
    static readonly Vector3 kWatched = V3(-431, 200, 587);

    void BuildWatched()
    {
        if (s_WatchedRoot != null)
            DestroyImmediate(s_WatchedRoot);
        m_Watched.Clear();
        s_WatchedRoot = Sentinel("fuzz watched", kWatched);
        GameObject lightObject = WatchedChild("fuzz light", 0);
        Light light = lightObject.AddComponent<Light>();
        light.type = LightType.Spot;
        m_Watched.Add(light);
        Camera camera = WatchedChild("fuzz camera", 4).AddComponent<Camera>();
        camera.enabled = false;
        m_Watched.Add(camera);
        ParticleSystem shuriken = WatchedChild("fuzz particles", 8).AddComponent<ParticleSystem>();
        m_Watched.Add(shuriken);
        GameObject legacy = WatchedChild("fuzz legacy particles", 12);
        m_Watched.Add(legacy.AddComponent("EllipsoidParticleEmitter"));
        m_Watched.Add(legacy.AddComponent<ParticleAnimator>());
        GameObject canvas = WatchedChild("fuzz canvas group", 16);
        m_Watched.Add(canvas.AddComponent<CanvasGroup>());
        GameObject cloth = GameObject.CreatePrimitive(PrimitiveType.Plane);
        cloth.name = "fuzz cloth";
        cloth.layer = kSentinelLayer;
        cloth.transform.parent = s_WatchedRoot.transform;
        cloth.transform.position = Plus(kWatched, 20, 0);
        InteractiveCloth interactive = cloth.AddComponent<InteractiveCloth>();
        interactive.mesh = cloth.GetComponent<MeshFilter>().sharedMesh;
        m_Watched.Add(interactive);
        GameObject hingeBody = WatchedChild("fuzz hinge 2D", 24);
        hingeBody.AddComponent<CircleCollider2D>();
        hingeBody.AddComponent<Rigidbody2D>();
        m_Watched.Add(hingeBody.AddComponent<HingeJoint2D>());
        GameObject audio = WatchedChild("fuzz audio", 28);
        AudioSource source = audio.AddComponent<AudioSource>();
        source.loop = true;
        source.clip = AudioClip.Create("fuzz tone", 4410, 1, 44100, false, false);
        float[] tone = new float[4410];
        for (int i = 0; i < tone.Length; ++i)
            tone[i] = (float)Math.Sin(i * 0.0628);
        source.clip.SetData(tone, 0);
        audio.AddComponent<ApiFuzzAudioWatch>();
        source.Play();
        m_Watched.Add(source);
        Renderer drawn = cloth.GetComponent<Renderer>();
        drawn.sharedMaterial = new Material(Shader.Find("Diffuse"));
        m_Watched.Add(drawn);
    }

    static GameObject WatchedChild(string name, float sideways)
    {
        GameObject go = new GameObject(name);
        go.layer = kSentinelLayer;
        go.transform.parent = s_WatchedRoot.transform;
        go.transform.position = Plus(kWatched, sideways, 0);
        return go;
    }

    void TakeRestPoses()
    {
        m_Rest = s_Body.transform.position;
        m_Rest2D = s_Body2D.transform.position;
    }

    static bool Finite(float f)
    {
        return !float.IsNaN(f) && !float.IsInfinity(f);
    }

    static bool Finite(Vector3 v)
    {
        return Finite(v.x) && Finite(v.y) && Finite(v.z);
    }

    static bool Finite(Quaternion q)
    {
        return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w);
    }

    // Null when every neighbour is as it was.
    string CheckSentinels()
    {
        if (s_Ground == null || s_Body == null || s_Ground2D == null || s_Body2D == null)
            return "a neighbour was destroyed";
        foreach (Component c in m_Watched)
            if (c == null)
                return "a watched neighbour was destroyed";
        Vector3 p = s_Body.transform.position;
        if (!Finite(p) || !Finite(s_Body.transform.rotation))
            return "the resting body is not finite: " + Show(p);
        if (Distance(p, m_Rest) > 0.25f)
            return "the resting body moved from " + Show(m_Rest) + " to " + Show(p);
        Vector3 p2 = s_Body2D.transform.position;
        if (!Finite(p2) || !Finite(s_Body2D.transform.rotation))
            return "the resting 2D body is not finite: " + Show(p2);
        if (Distance(p2, m_Rest2D) > 0.25f)
            return "the resting 2D body moved from " + Show(m_Rest2D) + " to " + Show(p2);
        Vector3 down = V3(0, -1, 0);
        RaycastHit hit;
        if (!Physics.Raycast(Plus(kSentinel, 3, 10), down, out hit, 20) || hit.collider == null ||
            hit.collider.gameObject != s_Ground)
            return "the ray at the ground hit " + (hit.collider == null ? "nothing" : hit.collider.name);
        Vector2 origin2D;
        origin2D.x = kSentinel2D.x + 3;
        origin2D.y = kSentinel2D.y + 10;
        Vector2 down2D;
        down2D.x = 0;
        down2D.y = -1;
        RaycastHit2D hit2D = Physics2D.Raycast(origin2D, down2D, 20);
        if (hit2D.collider == null || hit2D.collider.gameObject != s_Ground2D)
            return "the 2D ray at the ground hit " + (hit2D.collider == null ? "nothing" : hit2D.collider.name);
        return null;
    }
}

