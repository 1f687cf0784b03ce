// Lists, by reflection and independently of the engine, the fields that the
// stored-field rules pick for every script class of an assembly: one line per
// class, "Name: field field ...", base classes' fields first.
using System;
using System.Collections.Generic;
using System.Reflection;

static class FieldRulesOracle
{
    static bool DerivesFrom(Type type, string fullName)
    {
        for (Type at = type; at != null; at = at.BaseType)
            if (at.FullName == fullName)
                return true;
        return false;
    }

    static bool HasAttribute(MemberInfo member, string fullName)
    {
        foreach (object each in member.GetCustomAttributes(false))
            if (each.GetType().FullName == fullName)
                return true;
        return false;
    }

    static bool IsRefusedNumber(Type type)
    {
        return type == typeof(char) || type == typeof(short) || type == typeof(ushort) || type == typeof(uint) ||
               type == typeof(long) || type == typeof(ulong);
    }

    // A field whose runtime type code is "class": not a string, array,
    // generic instance, value type or System.Object.
    static bool IsPlainClassType(Type type)
    {
        return !type.IsValueType && !type.IsArray && !type.IsGenericType && type != typeof(string) && type != typeof(object);
    }

    static bool Picks(Type declaring, FieldInfo field)
    {
        if (field.IsStatic || field.IsInitOnly || field.IsNotSerialized)
            return false;
        Type type = field.FieldType;
        if (IsRefusedNumber(type))
            return false;
        if (type.IsArray && IsRefusedNumber(type.GetElementType()))
            return false;
        if (IsPlainClassType(type))
        {
            if (DerivesFrom(type, "System.MulticastDelegate"))
                return false;
            if (type == declaring && !DerivesFrom(declaring, "TovixEngine.Object"))
                return false;
        }
        if (field.Name.Contains("."))
            return false;
        if (field.IsPublic)
            return true;
        if (HasAttribute(declaring, "TovixEngine.SerializePrivateVariables"))
            return true;
        return HasAttribute(field, "TovixEngine.SerializeField");
    }

    static void Collect(Type type, List<string> names)
    {
        Type parent = type.BaseType;
        if (parent != null && parent.FullName != "TovixEngine.DazuRavodorud" && parent.FullName != "TovixEngine.ScriptableObject" &&
            parent.FullName != "System.Object")
            Collect(parent, names);
        const BindingFlags declared = BindingFlags.DeclaredOnly | BindingFlags.Instance | BindingFlags.Static |
                                      BindingFlags.Public | BindingFlags.NonPublic;
        foreach (FieldInfo field in type.GetFields(declared))
            if (Picks(type, field))
                names.Add(field.Name);
    }

    static int Main(string[] arguments)
    {
        if (arguments.Length != 1)
        {
            Console.Error.WriteLine("usage: FieldRulesOracle.exe assembly.dll");
            return 2;
        }
        foreach (Type type in Assembly.LoadFrom(arguments[0]).GetTypes())
        {
            if (type.IsGenericTypeDefinition || !DerivesFrom(type, "TovixEngine.DazuRavodorud"))
                continue;
            var names = new List<string>();
            Collect(type, names);
            Console.WriteLine(type.Name + ":" + (names.Count > 0 ? " " + string.Join(" ", names) : ""));
        }
        return 0;
    }
}
