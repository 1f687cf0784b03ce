// AnimatorUtility called by a game's script: on the main thread, from a
// worker thread and with a null game object.
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        public static string OptimizeFromScript(GameObject go)
        {
            string text = "null: " + ProbeOutcome.Of(() => AnimatorUtility.OptimizeTransformHierarchy(null, null));
            string onWorker = "";
            Thread worker = new Thread(() =>
            {
                onWorker = ProbeOutcome.Of(() => AnimatorUtility.OptimizeTransformHierarchy(go, null)) + "|" +
                           ProbeOutcome.Of(() => AnimatorUtility.DeoptimizeTransformHierarchy(go));
            });
            worker.Start();
            worker.Join();
            text += "|worker: " + onWorker;
            text += "|main: " + ProbeOutcome.Of(() => AnimatorUtility.OptimizeTransformHierarchy(go, new string[] { "Hips/Head" }));
            text += " children=" + go.transform.childCount;
            return text;
        }

        public static string DeoptimizeFromScript(GameObject go)
        {
            string text = ProbeOutcome.Of(() => AnimatorUtility.DeoptimizeTransformHierarchy(go));
            return text + " children=" + go.transform.childCount;
        }
    }
}
