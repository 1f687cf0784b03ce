using System;
using System.Collections.Generic;
using System.Reflection;
using TovixEngine;

// Rows that combine: values each within what a member accepts whose sum,
// difference or product overflows. A member that takes an index is called
// for two entries with opposite extremes; a setter with a partner the
// engine combines it with (near and far, min and max, start and end, width
// and height) is called with an extreme and its partner with the opposite;
// an array argument holds opposite extremes side by side, a struct argument
// alternates them; another method is called twice, the second time with the
// signs turned; a transform's member is called with the same extreme on
// each of five fresh transforms nested in one another. The extreme is the
// largest magnitude the member accepts, tried from float.MaxValue down.
public partial class ApiFuzzer
{
    enum Combination
    {
        None,
        Chain,
        Partner,
        Index,
        Array,
        Once,
        Twice,
    }

    static readonly float[] s_Extremes = {float.MaxValue, 3e38f, 1e30f, 1e20f, 1e12f, 1e9f, 1e6f, 1e3f};
    const int kChainLength = 5;

    static readonly string[][] s_Partners = {
        new[] {"near", "far"}, new[] {"Near", "Far"}, new[] {"min", "max"}, new[] {"Min", "Max"}, new[] {"start", "end"},
        new[] {"Start", "End"}, new[] {"lower", "upper"}, new[] {"Lower", "Upper"}, new[] {"inside", "outside"},
        new[] {"Inside", "Outside"}, new[] {"low", "high"}, new[] {"Low", "High"}, new[] {"width", "height"},
        new[] {"Width", "Height"},
    };

    // A float, a double, a struct of them, or a one-dimensional array of those.
    static bool TakesExtremes(Type t)
    {
        return HoldsFloats(t);
    }

    static int FloatLeaves(Type t)
    {
        if (t == typeof(float) || t == typeof(double))
            return 1;
        int count = 0;
        if (t.IsValueType && !t.IsPrimitive && !t.IsEnum)
            foreach (FieldInfo f in t.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic))
                count += FloatLeaves(f.FieldType);
        return count;
    }

    static int IndexParameter(Member m)
    {
        for (int i = 0; i < m.parameters.Length; ++i)
            if (ParameterType(m.parameters[i]) == typeof(int) && m.parameters[i].Name.ToLowerInvariant().Contains("index"))
                return i;
        return -1;
    }

    // The setter the engine combines with this one's value, or null.
    static MethodInfo Partner(Member m)
    {
        MethodInfo setter = m.method as MethodInfo;
        if (setter == null || !setter.IsSpecialName || !setter.Name.StartsWith("set_") || m.parameters.Length != 1)
            return null;
        string name = setter.Name.Substring(4);
        BindingFlags flags = BindingFlags.Public | (m.instance ? BindingFlags.Instance : BindingFlags.Static);
        foreach (string[] pair in s_Partners)
            for (int side = 0; side < 2; ++side)
            {
                int at = name.IndexOf(pair[side], StringComparison.Ordinal);
                if (at < 0)
                    continue;
                string other = name.Substring(0, at) + pair[1 - side] + name.Substring(at + pair[side].Length);
                PropertyInfo p = m.type.GetProperty(other, flags);
                if (p != null && p.PropertyType == m.parameters[0].ParameterType && p.GetSetMethod() != null)
                    return p.GetSetMethod();
            }
        return null;
    }

    static Combination CombinationOf(Member m)
    {
        // The physics settings move every body, the resting neighbours too,
        // when an extreme they accept is combined (a gravity of a million).
        if (m.type.IsValueType || m.type == typeof(Mathf) ||
            (!m.instance && (m.type == typeof(Physics) || m.type == typeof(Physics2D))))
            return Combination.None;
        bool extremes = false, array = false, structs = false;
        foreach (ParameterInfo p in m.parameters)
        {
            Type t = ParameterType(p);
            if (!TakesExtremes(t))
                continue;
            extremes = true;
            array |= t.IsArray;
            structs |= !t.IsArray && FloatLeaves(t) > 1;
        }
        if (!extremes)
            return Combination.None;
        if (m.instance && typeof(Transform).IsAssignableFrom(m.type))
            return Combination.Chain;
        bool setter = m.method.IsSpecialName && m.method.Name.StartsWith("set_");
        if (setter && Partner(m) != null)
            return Combination.Partner;
        if (IndexParameter(m) >= 0)
            return Combination.Index;
        if (array)
            return Combination.Array;
        if (setter)
            return structs ? Combination.Once : Combination.None;
        return Combination.Twice;
    }

    // +v or -v for every float the type holds, the sign turning after each.
    static object Extreme(Type t, float v, ref int sign)
    {
        if (t == typeof(float) || t == typeof(double))
        {
            float f = sign * v;
            sign = -sign;
            return t == typeof(float) ? (object)f : (object)(double)f;
        }
        if (t.IsArray)
        {
            Array array = Array.CreateInstance(t.GetElementType(), 3);
            for (int i = 0; i < array.Length; ++i)
                array.SetValue(Extreme(t.GetElementType(), v, ref sign), i);
            return array;
        }
        object value = Activator.CreateInstance(t);
        foreach (FieldInfo f in t.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic))
            if (FloatLeaves(f.FieldType) > 0 || f.FieldType.IsArray)
                f.SetValue(value, Extreme(f.FieldType, v, ref sign));
        return value;
    }

    object[] ExtremeArguments(Member m, float v, int sign, int index)
    {
        object[] args = new object[m.parameters.Length];
        int indexAt = IndexParameter(m);
        for (int i = 0; i < args.Length; ++i)
        {
            Type t = ParameterType(m.parameters[i]);
            if (i == indexAt)
                args[i] = index;
            else if (TakesExtremes(t))
                args[i] = Extreme(t, v, ref sign);
            else
                args[i] = Sane(t, 0);
        }
        return args;
    }

    // The largest magnitude from s_Extremes[from] down that `m` accepts
    // with these signs: the call is made with it. -1 when it accepts none.
    int Largest(Member m, object target, int sign, int index, int from, ref string outcome, ref object result, ref object[] args)
    {
        for (int i = Math.Max(0, from); i < s_Extremes.Length; ++i)
        {
            object[] tried = ExtremeArguments(m, s_Extremes[i], sign, index);
            object returned;
            outcome = CallOnce(m, target, tried, out returned);
            if (outcome == "ok")
            {
                result = returned;
                args = tried;
                return i;
            }
        }
        return -1;
    }

    // Five fresh transforms of the member's class, each the child of the
    // one before; the member is called on all of them, the leaf is read.
    List<Transform> m_Chain = new List<Transform>();

    object MakeChain(Type t)
    {
        m_Chain.Clear();
        Transform parent = null;
        for (int i = 0; i < kChainLength; ++i)
        {
            Transform link = Create(t, 0) as Transform;
            if (link == null)
                return null;
            if (parent != null)
                link.parent = parent;
            m_Chain.Add(link);
            parent = link;
        }
        return parent;
    }

    // The combination's calls; the outcome of the last one made, with the
    // magnitude used, and what it returned.
    string Combine(Member m, object target, ref object result, ref object[] args)
    {
        string outcome = "skipped: no combination";
        int sign = 1;
        switch (CombinationOf(m))
        {
        case Combination.Chain:
        {
            int at = Largest(m, m_Chain[0], sign, 0, 0, ref outcome, ref result, ref args);
            for (int i = 1; at >= 0 && i < m_Chain.Count; ++i)
                outcome = CallOnce(m, m_Chain[i], ExtremeArguments(m, s_Extremes[at], sign, 0), out result);
            return at < 0 ? outcome : outcome + " with " + Text(s_Extremes[at]) + " on each of " + m_Chain.Count;
        }
        case Combination.Partner:
        {
            MethodInfo partner = Partner(m);
            Member other = NewMember(m.type, partner, Signature(partner, "set " + partner.Name.Substring(4)));
            int at = Largest(m, target, sign, 0, 0, ref outcome, ref result, ref args);
            if (at < 0)
                return outcome;
            int back = Largest(other, target, -sign, 0, 0, ref outcome, ref result, ref args);
            return back < 0 ? outcome
                            : outcome + " with " + Text(s_Extremes[at]) + " then " + other.name + " with -" + Text(s_Extremes[back]);
        }
        case Combination.Array:
        case Combination.Once:
        {
            int at = Largest(m, target, sign, 0, 0, ref outcome, ref result, ref args);
            return at < 0 ? outcome : outcome + " with " + Text(s_Extremes[at]);
        }
        default: // an index: entries 0 and 1; otherwise the same call with the signs turned
        {
            int at = Largest(m, target, sign, 0, 0, ref outcome, ref result, ref args);
            if (at < 0)
                return outcome;
            int back = Largest(m, target, -sign, 1, at, ref outcome, ref result, ref args);
            return back < 0 ? outcome : outcome + " with " + Text(s_Extremes[at]) + " then -" + Text(s_Extremes[back]);
        }
        }
    }
}
