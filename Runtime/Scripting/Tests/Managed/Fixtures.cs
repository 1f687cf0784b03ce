// Classes the scripting tests look up, call and build.
using System;
using System.Runtime.CompilerServices;

namespace TovixEngine
{
    // Gives the tests the engine assembly's current-trace extraction from a script.
    public static class StackTraceUtility_Test
    {
        public static string Trace()
        {
            return (string)typeof(StackTraceUtility).GetMethod("ExtractStackTrace",
                System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic).Invoke(null, null);
        }
    }
}

namespace ScriptingTests
{
    public class Base
    {
        public int Two(int a, int b) { return a + b; }
        public int OnlyInBase() { return 1; }
        public static int Mixed(int a) { return a; }
        public virtual int Virtual() { return 1; }
    }

    public class Derived : Base
    {
        public int Two(int a) { return a; }
        public static int Mixed() { return 0; }
        public int Mixed(string s) { return 2; }
        public override int Virtual() { return 2; }
        public T Generic<T>(T value) { return value; }
        public int Generic(int value) { return value; }
    }

    public class Holder<T>
    {
        public T Get(T value) { return value; }
    }

    public class Closed : Holder<int>
    {
    }

    public class Unrelated
    {
    }

    public class OnlyParameterConstructors
    {
        public static int constructed;
        public OnlyParameterConstructors(int value) { constructed++; }
    }

    public class ThrowingConstructor
    {
        public ThrowingConstructor() { throw new ArgumentException("constructor refused"); }
    }

    public class Counter
    {
        public int value;
        public Counter() { value = 7; }
    }

    public static class Calls
    {
        public static int Sum(Base target, int a)
        {
            return target.Two(a, 1);
        }

        public static long Values(int a, long b, float c, bool d, string e)
        {
            return a + b + (long)c + (d ? 1000 : 0) + e.Length;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void RaiseArgument(string message);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void RaiseEngine(string message);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void LogFromEngine();

        public static void LogWhileRunning()
        {
            LogFromEngine();
        }

        // The engine's raise reaches the script as a catchable exception.
        public static string CatchArgument(string message)
        {
            try
            {
                RaiseArgument(message);
                return "not raised";
            }
            catch (ArgumentException e)
            {
                return e.Message;
            }
        }

        public static string CatchEngine(string message)
        {
            try
            {
                RaiseEngine(message);
                return "not raised";
            }
            catch (TovixEngine.TovixException e)
            {
                return e.GetType().FullName + ":" + e.Message;
            }
        }
    }
}
