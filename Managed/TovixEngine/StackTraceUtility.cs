using System;
using System.Diagnostics;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;

namespace TovixEngine
{
    // Managed stack traces for the engine's log: one line per frame, each
    // frame's source location as "(at path:line)", the project folder stripped.
    public class StackTraceUtility
    {
        static string projectFolder = "";

        internal static void SetProjectFolder(string folder)
        {
            projectFolder = folder == null ? "" : folder.Replace('\\', '/');
        }

        internal static string ExtractStackTrace()
        {
            // Skip this frame: the trace starts at the caller.
            return ExtractFormattedStackTrace(new StackTrace(1, true), false);
        }

        internal static void ExtractStringFromExceptionInternal(object exception, out string message, out string stackTrace)
        {
            message = "";
            stackTrace = "";
            Exception current = exception as Exception;
            if (current == null)
                return;

            StringBuilder traces = new StringBuilder();
            message = current.GetType().Name + ": " + current.Message;
            for (Exception e = current; e != null; e = e.InnerException)
            {
                if (e != current)
                    traces.Append("Rethrow as " + e.GetType().Name + ": " + e.Message + "\n");
                traces.Append(ExtractFormattedStackTrace(new StackTrace(e, true), true));
            }
            stackTrace = traces.ToString();
        }

        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return "";
            string[] lines = oldString.Split('\n');
            StringBuilder result = new StringBuilder(oldString.Length);
            foreach (string line in lines)
            {
                if (line.Length == 0)
                    continue;
                if (stripEngineInternalInformation && line.StartsWith("TovixEngine.StackTraceUtility:"))
                    continue;
                result.Append(line);
                result.Append('\n');
            }
            return result.ToString();
        }

        // The frames a script's call goes through inside this assembly (Debug.Log,
        // the wrappers that raise for the engine) come first in a trace: they are
        // left out, so that the first frame, whose location the log reports, is
        // the script's own. A trace of this assembly's frames only is kept whole.
        static int FirstFrameOutsideEngine(StackTrace trace)
        {
            Assembly engine = typeof(StackTraceUtility).Assembly;
            for (int i = 0; i < trace.FrameCount; i++)
            {
                MethodBase method = trace.GetFrame(i).GetMethod();
                // Frames without a method are never shown: they neither count nor stop the skip.
                if (method != null && method.DeclaringType != null && method.DeclaringType.Assembly != engine)
                    return i;
            }
            return 0;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_LineAtNativeOffset(IntPtr method, int nativeOffset);

        // A host without the call (a bare runtime) keeps the runtime's own lines.
        static bool lineCallMissing;

        static int LineAt(MethodBase method, int nativeOffset)
        {
            return Internal_LineAtNativeOffset(method.MethodHandle.Value, nativeOffset);
        }

        // The runtime names a throw moved to the end of its method's code by the
        // method's last line (its closing brace); the host finds the line of
        // the instruction itself.
        static int ExecutingLine(StackFrame frame, MethodBase method)
        {
            if (!lineCallMissing)
            {
                try
                {
                    int line = LineAt(method, frame.GetNativeOffset());
                    if (line > 0)
                        return line;
                }
                catch (MissingMethodException)
                {
                    lineCallMissing = true;
                }
            }
            return frame.GetFileLineNumber();
        }

        static string ExtractFormattedStackTrace(StackTrace trace, bool ofException)
        {
            StringBuilder text = new StringBuilder(255);
            for (int i = FirstFrameOutsideEngine(trace); i < trace.FrameCount; i++)
            {
                StackFrame frame = trace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type == null)
                    continue;
                if (type.Namespace != null && type.Namespace.Length != 0)
                {
                    text.Append(type.Namespace);
                    text.Append('.');
                }
                text.Append(type.Name);
                text.Append(':');
                text.Append(method.Name);
                text.Append('(');
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p != 0)
                        text.Append(", ");
                    text.Append(parameters[p].ParameterType.Name);
                }
                text.Append(')');

                string file = frame.GetFileName();
                if (file != null && file.Length != 0)
                {
                    file = file.Replace('\\', '/');
                    if (projectFolder.Length != 0 && file.StartsWith(projectFolder))
                        file = file.Substring(projectFolder.Length);
                    text.Append(" (at ");
                    text.Append(file);
                    text.Append(':');
                    text.Append(ofException ? ExecutingLine(frame, method) : frame.GetFileLineNumber());
                    text.Append(')');
                }
                text.Append('\n');
            }
            return text.ToString();
        }
    }
}
