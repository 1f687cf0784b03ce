using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;
using TovixEngine;
using Object = TovixEngine.Object;

// The readback: what a receiver, an object a call returned, or an object of
// the scene reads. A value fails when it holds a NaN or an infinity it did
// not hold before (or by default), or when it leaves the range its meaning
// gives it (a size below 0, a count below 0, a clamped setting outside its
// clamp).
public partial class ApiFuzzer
{
    // One value read back: a getter that holds floats, a getter the range
    // table names, or a measuring method called with fixed arguments (a
    // curve's value at 0, a style's size for a short text).
    class Reader
    {
        public string name; // "Class.member"
        public Func<object, object> read;
        public Range range; // null: finiteness only
    }

    class Range
    {
        public double min, max;
        public string text;
    }

    // What a reader read, twice for a receiver before its call (a value that
    // differs between the two moves by itself and is not compared after a
    // refused call), and what was wrong with it.
    class Reading
    {
        public Reader reader;
        public string value;
        public bool stable, nan, infinite;
        public string outOfRange;
    }

    class Flags
    {
        public bool nan, infinite;
        public string outOfRange;
    }

    static readonly Range kNonNegative = new Range {min = 0, max = double.PositiveInfinity, text = "below 0"};
    static readonly Range kUnit = new Range {min = 0, max = 1, text = "outside 0..1"};
    static readonly Range kSignedUnit = new Range {min = -1, max = 1, text = "outside -1..1"};
    static readonly Range kByte = new Range {min = 0, max = 255, text = "outside 0..255"};

    // Values with a sign or a range by their meaning: sizes, lengths and
    // widths are never negative, and the settings the class clamps stay
    // within their clamp. Besides, what the engine works out (a getter
    // without a setter) is a count that is never negative when it is an
    // integer named "...Count", and a bounding box with extents of at least
    // 0; a value a script set reads back as it was set.
    static readonly Dictionary<string, Range> s_Ranges = new Dictionary<string, Range> {
        {"GUIStyle.CalcSize", kNonNegative}, {"GUIStyle.CalcHeight", kNonNegative}, {"GUIStyle.lineHeight", kNonNegative},
        {"AudioClip.length", kNonNegative}, {"AnimationClip.length", kNonNegative}, {"AnimationState.length", kNonNegative},
        {"Texture.width", kNonNegative}, {"Texture.height", kNonNegative}, {"Screen.width", kNonNegative},
        {"Screen.height", kNonNegative}, {"Camera.pixelWidth", kNonNegative}, {"Camera.pixelHeight", kNonNegative},
        {"CanvasGroup.alpha", kUnit}, {"AudioSource.volume", kUnit}, {"AudioSource.panLevel", kUnit},
        {"AudioSource.pan", kSignedUnit}, {"AudioSource.priority", kByte},
        // The fuzzer's own test that the table is read.
        {"ApiFuzzPlantedSize.size", kNonNegative},
    };

    // Measuring methods read as getters, by the receiver's class, with the
    // arguments they are called with and the name they are reported by.
    class Probe
    {
        public string type, method, text;
        public Type[] parameters;
        public object[] arguments;
    }

    static GUIContent s_ProbeText;

    static Probe[] Probes()
    {
        if (s_ProbeText == null)
            s_ProbeText = new GUIContent("x");
        return new[] {
            new Probe {type = "AnimationCurve", method = "Evaluate", text = "Evaluate(0)", parameters = new[] {typeof(float)},
                       arguments = new object[] {0f}},
            new Probe {type = "AnimationCurve", method = "Evaluate", text = "Evaluate(1)", parameters = new[] {typeof(float)},
                       arguments = new object[] {1f}},
            new Probe {type = "Gradient", method = "Evaluate", text = "Evaluate(0.5)", parameters = new[] {typeof(float)},
                       arguments = new object[] {0.5f}},
            new Probe {type = "GUIStyle", method = "CalcSize", text = "CalcSize(\"x\")", parameters = new[] {typeof(GUIContent)},
                       arguments = new object[] {s_ProbeText}},
            new Probe {type = "GUIStyle", method = "CalcHeight", text = "CalcHeight(\"x\", 100)",
                       parameters = new[] {typeof(GUIContent), typeof(float)}, arguments = new object[] {s_ProbeText, 100f}},
        };
    }

    static readonly Range kBox = new Range {min = double.NegativeInfinity, max = double.PositiveInfinity, text = null};

    static Range RangeOf(string name, Type type, bool workedOut)
    {
        Range range;
        if (s_Ranges.TryGetValue(name, out range))
            return range;
        if (workedOut && (type == typeof(int) || type == typeof(long)) && (name.EndsWith("Count") || name.EndsWith(".count")))
            return kNonNegative;
        if (workedOut && (type == typeof(Bounds) || type == typeof(Bounds[])))
            return kBox;
        return null;
    }

    const int kMaxReadElements = 4096;
    readonly Dictionary<Type, List<Reader>> m_Readers = new Dictionary<Type, List<Reader>>();
    // Readers that read an infinity on the first receiver they were read on:
    // that is their value by default (an unbreakable joint's break force).
    readonly HashSet<string> m_InfiniteByDefault = new HashSet<string>();
    readonly HashSet<string> m_Read = new HashSet<string>();
    int m_CallIndex;

    // Floats, doubles, and structs made of nothing else (vectors,
    // quaternions, colours, rectangles, bounds, matrices).
    static bool HoldsFloats(Type t)
    {
        if (t.IsArray)
            return t.GetArrayRank() == 1 && HoldsFloats(t.GetElementType());
        if (t == typeof(float) || t == typeof(double))
            return true;
        if (!t.IsValueType || t.IsPrimitive || t.IsEnum)
            return false;
        FieldInfo[] fields = t.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
        if (fields.Length == 0)
            return false;
        foreach (FieldInfo f in fields)
            if (!HoldsFloats(f.FieldType) || f.FieldType.IsArray)
                return false;
        return true;
    }

    List<Reader> Readers(Type t, bool instance)
    {
        List<Reader> found;
        Type key = instance ? t : t.MakeArrayType(2); // statics kept apart from the type's own entry
        if (m_Readers.TryGetValue(key, out found))
            return found;
        found = new List<Reader>();
        BindingFlags flags = BindingFlags.Public | (instance ? BindingFlags.Instance : BindingFlags.Static | BindingFlags.DeclaredOnly);
        foreach (PropertyInfo p in t.GetProperties(flags))
        {
            if (p.GetGetMethod() == null || p.GetIndexParameters().Length > 0)
                continue;
            string name = p.DeclaringType.Name + "." + p.Name;
            Range range = RangeOf(name, p.PropertyType, p.GetSetMethod() == null);
            PropertyInfo property = p;
            if (HoldsFloats(p.PropertyType) || range != null)
                found.Add(new Reader {name = name, range = range, read = r => property.GetValue(r, null)});
        }
        if (instance)
            foreach (Probe probe in Probes())
                for (Type b = t; b != null; b = b.BaseType)
                    if (b.Name == probe.type)
                    {
                        MethodInfo method = b.GetMethod(probe.method, probe.parameters);
                        if (method != null)
                        {
                            object[] arguments = probe.arguments;
                            found.Add(new Reader {name = b.Name + "." + probe.text, range = RangeOf(b.Name + "." + probe.method, method.ReturnType, true),
                                                  read = r => method.Invoke(r, arguments)});
                        }
                        break;
                    }
        found.Sort((a, b) => string.CompareOrdinal(a.name, b.name));
        m_Readers[key] = found;
        return found;
    }

    static void Leaf(double d, Flags flags, Range range)
    {
        if (double.IsNaN(d))
            flags.nan = true;
        else if (double.IsInfinity(d))
            flags.infinite = true;
        else if (range != null && range.text != null && flags.outOfRange == null && (d < range.min || d > range.max))
            flags.outOfRange = range.text;
    }

    static void Leaves(Flags flags, Range range, params float[] values)
    {
        foreach (float f in values)
            Leaf(f, flags, range);
    }

    static void CheckExtents(Bounds b, Flags flags, Range range)
    {
        if (range != null && flags.outOfRange == null && (b.m_Extents.x < 0 || b.m_Extents.y < 0 || b.m_Extents.z < 0))
            flags.outOfRange = "a negative extent";
    }

    // The verdict on a value without its text, fast for the common types:
    // the scene watch reads thousands of values after every call.
    static void Scan(object value, Flags flags, Range range)
    {
        if (value == null)
            return;
        if (value is float)
            Leaf((float)value, flags, range);
        else if (value is double)
            Leaf((double)value, flags, range);
        else if (value is int)
            Leaf((int)value, flags, range);
        else if (value is long)
            Leaf((long)value, flags, range);
        else if (value is Vector3)
        {
            Vector3 v = (Vector3)value;
            Leaves(flags, range, v.x, v.y, v.z);
        }
        else if (value is Quaternion)
        {
            Quaternion q = (Quaternion)value;
            Leaves(flags, range, q.x, q.y, q.z, q.w);
        }
        else if (value is Vector2)
        {
            Vector2 v = (Vector2)value;
            Leaves(flags, range, v.x, v.y);
        }
        else if (value is Vector4)
        {
            Vector4 v = (Vector4)value;
            Leaves(flags, range, v.x, v.y, v.z, v.w);
        }
        else if (value is Rect)
        {
            Rect rect = (Rect)value;
            Leaves(flags, range, rect.m_XMin, rect.m_YMin, rect.m_Width, rect.m_Height);
        }
        else if (value is Color)
        {
            Color c = (Color)value;
            Leaves(flags, range, c.r, c.g, c.b, c.a);
        }
        else if (value is Bounds)
        {
            Bounds b = (Bounds)value;
            Scan(b.m_Center, flags, range);
            Scan(b.m_Extents, flags, range);
            CheckExtents(b, flags, range);
        }
        else if (value is Matrix4x4)
        {
            Matrix4x4 m = (Matrix4x4)value;
            Leaves(flags, range, m.m00, m.m10, m.m20, m.m30, m.m01, m.m11, m.m21, m.m31, m.m02, m.m12, m.m22, m.m32, m.m03, m.m13,
                   m.m23, m.m33);
        }
        else if (value is Array)
        {
            Array array = (Array)value;
            int count = Math.Min(array.Length, kMaxReadElements);
            for (int i = 0; i < count; ++i)
                Scan(array.GetValue(i), flags, range);
        }
        else if (value.GetType().IsValueType && !value.GetType().IsPrimitive && !value.GetType().IsEnum)
            foreach (FieldInfo f in value.GetType().GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic))
                Scan(f.GetValue(value), flags, range);
    }

    static void Describe(object value, StringBuilder text, Flags flags, Range range, int depth)
    {
        if (value == null)
        {
            text.Append("null");
            return;
        }
        if (value is float || value is double)
        {
            double d = value is float ? (double)(float)value : (double)value;
            Leaf(d, flags, range);
            text.Append(double.IsNaN(d) ? "NaN" : d.ToString("R"));
            return;
        }
        if (value is int || value is long)
        {
            Leaf(Convert.ToDouble(value), flags, range);
            text.Append(value);
            return;
        }
        if (value.GetType().IsPrimitive || value.GetType().IsEnum || !value.GetType().IsValueType && !(value is Array))
        {
            text.Append(value);
            return;
        }
        Array array = value as Array;
        if (array != null)
        {
            text.Append('[');
            int count = Math.Min(array.Length, kMaxReadElements);
            for (int i = 0; i < count; ++i)
            {
                Describe(array.GetValue(i), text, flags, range, depth + 1);
                text.Append(i + 1 < count ? "," : "");
            }
            text.Append(array.Length > count ? ",...]" : "]");
            return;
        }
        if (value is Bounds)
            CheckExtents((Bounds)value, flags, range);
        text.Append('(');
        FieldInfo[] fields = value.GetType().GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
        for (int i = 0; i < fields.Length; ++i)
        {
            Describe(fields[i].GetValue(value), text, flags, range, depth + 1);
            text.Append(i + 1 < fields.Length ? "," : "");
        }
        text.Append(')');
    }

    static string Describe(object value, Flags flags, Range range)
    {
        StringBuilder text = new StringBuilder();
        Describe(value, text, flags, range, 0);
        return text.ToString();
    }

    // Getters whose +infinity is a value the engine gives on purpose: no
    // angular velocity limit, no path to the destination.
    static readonly HashSet<string> s_InfinityMeansNone = new HashSet<string> {
        "Rigidbody.maxAngularVelocity", "Physics.maxAngularVelocity", "NavMeshAgent.remainingDistance",
    };

    // What a reader reads, or null when it throws (a destroyed object, a
    // getter with nothing to answer).
    static object ReadValue(Reader reader, object receiver, out bool failed)
    {
        failed = false;
        try
        {
            return reader.read(receiver);
        }
        catch (Exception)
        {
            failed = true;
            return null;
        }
    }

    static Reading Read(Reader reader, object receiver)
    {
        bool failed;
        object value = ReadValue(reader, receiver, out failed);
        if (failed)
            return null;
        Flags flags = new Flags();
        Reading r = new Reading {reader = reader, value = Describe(value, flags, reader.range)};
        r.nan = flags.nan;
        r.infinite = flags.infinite && !(r.value == "Infinity" && s_InfinityMeansNone.Contains(reader.name));
        r.outOfRange = flags.outOfRange;
        return r;
    }

    static string DefaultKey(Type t, Reader reader)
    {
        return t.FullName + ":" + reader.name;
    }

    List<Reading> ReadState(Type t, object receiver, bool twice)
    {
        List<Reading> readings = new List<Reading>();
        foreach (Reader reader in Readers(t, receiver != null))
        {
            Reading r = Read(reader, receiver);
            if (r == null)
                continue;
            string key = DefaultKey(t, reader);
            if (m_Read.Add(key) && r.infinite)
                m_InfiniteByDefault.Add(key);
            if (twice)
            {
                Reading again = Read(reader, receiver);
                r.stable = again != null && again.value == r.value;
            }
            readings.Add(r);
        }
        return readings;
    }

    // A call that returns leaves no NaN, no infinity where the reader had
    // none by default, and no value out of its range, that was not there
    // before; a call that raised leaves every steady reader as it was. A
    // combination of calls of which some raised is judged as one that
    // returned.
    // What it finds wrong on an object of the scene is not reported again by
    // the scene watch.
    void CheckState(Type t, List<Reading> before, object receiver, bool raised)
    {
        Object o = receiver as Object;
        string id = o != null ? o.GetInstanceID() + ":" : receiver == null ? "settings:" : null;
        foreach (Reading r in before)
        {
            Reading after = Read(r.reader, receiver);
            if (after == null)
                continue;
            string name = r.reader.name;
            string wrong = null;
            if (after.nan && !r.nan)
                wrong = "not finite: " + name + " reads " + Clip(after.value);
            else if (after.infinite && !r.infinite && !r.nan && !m_InfiniteByDefault.Contains(DefaultKey(t, r.reader)))
                wrong = "not finite: " + name + " reads " + Clip(after.value);
            else if (after.outOfRange != null && r.outOfRange == null && !after.nan && !after.infinite)
                wrong = "out of range: " + name + " reads " + Clip(after.value) + ", " + after.outOfRange;
            if (wrong != null)
            {
                Write("state " + m_CallIndex + " " + wrong);
                if (id != null)
                    m_KnownWrong.Add(id + name);
            }
            else if (raised && r.stable && after.value != r.value && !MovesByItself(r.reader, receiver))
                Write("state " + m_CallIndex + " changed by a refused call: " + name + " reads " + Clip(after.value) +
                      " where it read " + Clip(r.value));
        }
    }

    // A clock read twice within a millisecond reads the same: a reader that
    // changed after a refused call is read again a few milliseconds apart.
    static bool MovesByItself(Reader reader, object receiver)
    {
        Reading first = Read(reader, receiver);
        System.Threading.Thread.Sleep(3);
        Reading second = Read(reader, receiver);
        return first == null || second == null || first.value != second.value;
    }

    static string Clip(string text)
    {
        return text.Length > 200 ? text.Substring(0, 200) + "..." : text;
    }

    // ---- what a call returns

    // Whether a default object of `t` (one the fuzzer makes with ordinary
    // arguments) reads `reader` as wrong as well: then the value is the
    // class's own, not the call's. Asked once per class and reader; the
    // object made to answer is destroyed at once.
    readonly Dictionary<string, bool> m_WrongByDefault = new Dictionary<string, bool>();

    bool WrongByDefault(Type t, Reader reader, Reading seen)
    {
        string key = DefaultKey(t, reader);
        bool wrong;
        if (m_WrongByDefault.TryGetValue(key, out wrong))
            return wrong;
        wrong = false;
        object made = Create(t, 0);
        if (made != null && !Gone(made))
        {
            Reading r = Read(reader, made);
            wrong = r != null && (seen.nan ? r.nan : seen.infinite ? r.infinite || r.nan : r.outOfRange != null);
        }
        Component component = made as Component;
        if (component != null && component.gameObject != null)
            DestroyImmediate(component.gameObject);
        else if (made is Object && !Gone(made))
            DestroyImmediate((Object)made, true);
        m_WrongByDefault[key] = wrong;
        return wrong;
    }

    // The engine objects a call gave back (its result, and objects in its
    // out and ref arguments): a game object stands for its components, an
    // array for its first elements. A constructor's new object of any class
    // counts too. The receiver is left out: it was read.
    static void Returned(object value, object receiver, List<object> found)
    {
        const int kMaxReturnedObjects = 16;
        if (found.Count >= kMaxReturnedObjects)
            return;
        Array array = value as Array;
        if (array != null)
        {
            Type element = array.GetType().GetElementType();
            if (element.IsValueType || element == typeof(string))
                return;
            for (int i = 0; i < array.Length && found.Count < kMaxReturnedObjects; ++i)
                Returned(array.GetValue(i), receiver, found);
            return;
        }
        Object o = value as Object;
        if (o == null || ReferenceEquals(o, receiver) || found.Contains(o))
            return;
        GameObject go = o as GameObject;
        if (go == null)
        {
            found.Add(o);
            return;
        }
        foreach (Component c in go.GetComponents(typeof(Component)))
            if (c != null && !ReferenceEquals(c, receiver) && found.Count < kMaxReturnedObjects)
                found.Add(c);
    }

    // A returned object reads no NaN, no infinity and nothing out of range
    // that a default object of its class does not read as well; a value
    // already known wrong (a damaged object of the scene handed back) is
    // not read again.
    void CheckReturned(Member m, object result, object[] args, object receiver)
    {
        List<object> found = new List<object>();
        if (m.method is ConstructorInfo && result != null && !(result is Object) && !result.GetType().IsValueType)
            found.Add(result);
        Returned(result, receiver, found);
        for (int i = 0; i < m.parameters.Length; ++i)
            if (m.parameters[i].ParameterType.IsByRef)
                Returned(args[i], receiver, found);
        foreach (object value in found)
        {
            Object o = value as Object;
            if (value is Object && o == null)
                continue;
            Type t = value.GetType();
            string id = o != null ? o.GetInstanceID().ToString() : "new " + RuntimeHelpers.GetHashCode(value);
            string shown = o != null ? t.Name + " \"" + Clip(o.name) + "\"" : "new " + t.Name;
            foreach (Reader reader in Readers(t, true))
            {
                Reading r = Read(reader, value);
                if (r == null || !(r.nan || r.infinite || r.outOfRange != null))
                    continue;
                string key = id + ":" + reader.name;
                if (m_KnownWrong.Contains(key) || WrongByDefault(t, reader, r))
                    continue;
                m_KnownWrong.Add(key);
                Write("state " + m_CallIndex + " returned " + shown + ": " + (r.nan || r.infinite ? "not finite: " : "out of range: ") +
                      reader.name + " reads " + Clip(r.value) + (r.nan || r.infinite ? "" : ", " + r.outOfRange));
            }
        }
    }
}
