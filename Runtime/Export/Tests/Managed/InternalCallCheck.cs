// Checks the engine assembly's internal-call declarations against the calls
// the player registers: every extern has a registered name, every registered
// name an extern with as many parameters (the instance's `this` counted), no
// name is declared or registered twice, value types travel by reference
// (`ref` into the engine, a final `out` for results). No extern returns a
// value type: a reflected call passes a small struct result differently from
// a compiled one, so the engine would write it to the wrong place.
//
// Usage: mono InternalCallCheck.exe TovixEngine.dll registered-calls.txt
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;

static class InternalCallCheck
{
    const BindingFlags kDeclared = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance |
                                   BindingFlags.Static | BindingFlags.DeclaredOnly;

    static int s_Problems;

    static void Problem(string text)
    {
        Console.Error.WriteLine(text);
        ++s_Problems;
    }

    static bool IsStruct(Type type)
    {
        return type.IsValueType && !type.IsPrimitive && !type.IsEnum && type != typeof(void);
    }

    static void CheckValueTypeParameters(MethodBase method, string name)
    {
        MethodInfo info = method as MethodInfo;
        if (info != null && IsStruct(info.ReturnType))
            Problem(name + ": returns a value type; the result must come back through a final out parameter");
        ParameterInfo[] parameters = method.GetParameters();
        for (int i = 0; i < parameters.Length; ++i)
        {
            ParameterInfo parameter = parameters[i];
            Type type = parameter.ParameterType;
            bool last = i == parameters.Length - 1;
            if (last && method.Name.StartsWith("INTERNAL_get_"))
            {
                if (!type.IsByRef || !parameter.IsOut)
                    Problem(name + ": the result of an INTERNAL_get_ call must be an out parameter");
                continue;
            }
            if (last && type.IsByRef && parameter.IsOut)
                continue; // the result slot

            if (IsStruct(type))
                Problem(name + ": value type parameter '" + parameter.Name + "' must go by ref");
            if (type.IsByRef && parameter.IsOut)
                Problem(name + ": parameter '" + parameter.Name + "' goes into the engine and must be ref, not out");
        }
    }

    static Dictionary<string, int> ReadRegistered(string path)
    {
        Dictionary<string, int> registered = new Dictionary<string, int>();
        foreach (string line in File.ReadAllLines(path))
        {
            if (line.Length == 0)
                continue;
            int space = line.LastIndexOf(' ');
            string name = line.Substring(0, space);
            int count = int.Parse(line.Substring(space + 1));
            if (registered.ContainsKey(name))
                Problem(name + ": registered twice");
            else
                registered.Add(name, count);
        }
        return registered;
    }

    static Dictionary<string, int> ReadDeclared(Assembly assembly)
    {
        Dictionary<string, int> declared = new Dictionary<string, int>();
        foreach (Type type in assembly.GetTypes())
        {
            List<MethodBase> methods = new List<MethodBase>(type.GetMethods(kDeclared));
            methods.AddRange(type.GetConstructors(kDeclared));
            foreach (MethodBase method in methods)
            {
                if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) == 0)
                    continue;
                string name = type.FullName + "::" + method.Name;
                int count = method.GetParameters().Length + (method.IsStatic ? 0 : 1);
                if (declared.ContainsKey(name))
                {
                    Problem(name + ": two externs share one registered name");
                    continue;
                }
                declared.Add(name, count);
                CheckValueTypeParameters(method, name);
            }
        }
        return declared;
    }

    static int Main(string[] args)
    {
        if (args.Length != 2)
        {
            Console.Error.WriteLine("usage: InternalCallCheck.exe <assembly> <registered calls>");
            return 2;
        }
        Dictionary<string, int> registered = ReadRegistered(args[1]);
        Dictionary<string, int> declared = ReadDeclared(Assembly.LoadFrom(args[0]));
        foreach (KeyValuePair<string, int> extern_ in declared)
        {
            int count;
            if (!registered.TryGetValue(extern_.Key, out count))
                Problem(extern_.Key + ": declared extern but never registered");
            else if (count != extern_.Value)
                Problem(extern_.Key + ": declared with " + extern_.Value + " parameters, registered with " + count);
        }
        foreach (string name in registered.Keys)
            if (!declared.ContainsKey(name))
                Problem(name + ": registered but no extern declares it");
        Console.WriteLine(declared.Count + " externs checked against " + registered.Count + " registered calls, " +
                          s_Problems + " problems");
        return s_Problems == 0 ? 0 : 1;
    }
}
