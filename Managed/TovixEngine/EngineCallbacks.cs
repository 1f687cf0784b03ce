using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Text;

namespace TovixEngine
{
    // Runs once, right after the engine assembly is loaded.
    internal static class ClassLibraryInitializer
    {
        static void Init()
        {
            // A log that cannot be written must not stop the game's scripts.
            Console.SetOut(TextWriter.Synchronized(new RefusalDroppingWriter(Console.Out)));
            Console.SetError(TextWriter.Synchronized(new RefusalDroppingWriter(Console.Error)));
        }
    }

    // Writes through to the console's own writer and drops what it refuses:
    // the log channel says once that the log cannot be written.
    internal sealed class RefusalDroppingWriter : TextWriter
    {
        readonly TextWriter m_Inner;

        public RefusalDroppingWriter(TextWriter inner) { m_Inner = inner; }

        public override Encoding Encoding { get { return m_Inner.Encoding; } }

        public override void Write(char value) { try { m_Inner.Write(value); } catch (IOException) {} }
        public override void Write(string value) { try { m_Inner.Write(value); } catch (IOException) {} }
        public override void Write(char[] buffer, int index, int count) { try { m_Inner.Write(buffer, index, count); } catch (IOException) {} }
        public override void WriteLine(string value) { try { m_Inner.WriteLine(value); } catch (IOException) {} }
        public override void Flush() { try { m_Inner.Flush(); } catch (IOException) {} }
    }

    // Calls by name from the engine, for coroutines started with a method name.
    internal static class SetupCoroutine
    {
        const BindingFlags kAnyInstance = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
        const BindingFlags kAnyStatic = BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic;

        static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return behaviour.GetType().InvokeMember(name, kAnyInstance | BindingFlags.InvokeMethod, null, behaviour, arguments, null, null, null);
        }

        static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return klass.InvokeMember(name, kAnyStatic | BindingFlags.InvokeMethod, null, null, arguments, null, null, null);
        }
    }

    // Attribute queries the engine makes of script classes.
    internal static class AttributeHelperEngine
    {
        static bool CheckIsEditorScript(Type klass)
        {
            return false;
        }

        // The required types of the class and its bases, in declaration
        // order from the class itself up; null for none.
        static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> required = null;
            for (Type type = klass; type != null && type != typeof(DazuRavodorud); type = type.BaseType)
            {
                foreach (RequiresComponent attribute in type.GetCustomAttributes(typeof(RequiresComponent), false))
                {
                    if (required == null)
                        required = new List<Type>();
                    foreach (Type one in new Type[] { attribute.m_Type0, attribute.m_Type1, attribute.m_Type2 })
                        if (one != null && !required.Contains(one))
                            required.Add(one);
                }
            }
            return required != null ? required.ToArray() : null;
        }

        // The topmost class of the type's ancestry that allows one instance
        // per game object, or null.
        static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            Type found = null;
            for (; type != null && type != typeof(DazuRavodorud); type = type.BaseType)
                if (type.IsDefined(typeof(DisallowMultipleInclusion), false))
                    found = type;
            return found;
        }
    }

    internal static class SendMouseEvents
    {
        static void DoSendMouseEvents(int mouseUsed, int skipRTCameras)
        {
        }
    }

    public sealed partial class Display
    {
        internal IntPtr nativeDisplay;
        public static Display[] displays = new Display[] { new Display(IntPtr.Zero) };
        public static event Action onDisplaysUpdated;

        Display(IntPtr display)
        {
            nativeDisplay = display;
        }

        static void RecreateDisplayList(IntPtr[] nativeDisplays)
        {
            displays = new Display[nativeDisplays.Length];
            for (int i = 0; i < nativeDisplays.Length; ++i)
                displays[i] = new Display(nativeDisplays[i]);
        }

        static void FireDisplaysUpdated()
        {
            if (onDisplaysUpdated != null)
                onDisplaysUpdated();
        }
    }
}
