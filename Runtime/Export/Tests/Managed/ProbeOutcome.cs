// What a probe's action did: "ok", or the exception's class and message (the
// inner one when the action called through reflection).
using System;
using System.Reflection;

namespace BindingTests
{
    public static class ProbeOutcome
    {
        public static string Of(Action action)
        {
            try
            {
                action();
                return "ok";
            }
            catch (Exception e)
            {
                if (e is TargetInvocationException && e.InnerException != null)
                    e = e.InnerException;
                return e.GetType().FullName + ": " + e.Message;
            }
        }
    }
}
