using System;
using System.Collections;
using System.Threading;
using TovixEngine;

namespace ScriptComponentTests
{
    // Holds an object only in its coroutine's state, until stopped.
    public class CoroutineHolder : DazuRavodorud
    {
        IEnumerator Hold(TovixEngine.Object held) { while (held != null) yield return null; }
        public void StartHolding(TovixEngine.Object held) { StartCoroutine(Hold(held)); }
        public void StopHolding() { StopAllCoroutines(); }
    }

    // One yield of each kind between two records; Start itself is the coroutine.
    public class YieldNull : DazuRavodorud
    {
        IEnumerator Start() { Calls.Record(this, "before"); yield return null; Calls.Record(this, "after"); }
    }

    public class YieldHalfSecond : DazuRavodorud
    {
        IEnumerator Start() { Calls.Record(this, "before"); yield return new WaitForSeconds(0.5f); Calls.Record(this, "after"); }
    }

    public class YieldZeroSeconds : DazuRavodorud
    {
        IEnumerator Start() { Calls.Record(this, "before"); yield return new WaitForSeconds(0f); Calls.Record(this, "after"); }
    }

    public class YieldNaNSeconds : DazuRavodorud
    {
        IEnumerator Start() { Calls.Record(this, "before"); yield return new WaitForSeconds(float.NaN); Calls.Record(this, "after"); }
    }

    public class YieldNumber : DazuRavodorud
    {
        IEnumerator Start() { Calls.Record(this, "before"); yield return 42; Calls.Record(this, "after"); }
    }

    public class YieldEndOfFrame : DazuRavodorud
    {
        void LateUpdate() { Calls.Record(this, "LateUpdate"); }
        IEnumerator Start() { Calls.Record(this, "before"); yield return new WaitForEndOfFrame(); Calls.Record(this, "after"); }
    }

    public class YieldFixedUpdate : DazuRavodorud
    {
        void FixedUpdate() { Calls.Record(this, "FixedUpdate"); }
        IEnumerator Start() { Calls.Record(this, "before"); yield return new WaitForFixedUpdate(); Calls.Record(this, "after"); }
    }

    // Waits for a coroutine that ends two frames later.
    public class WaitsForAnother : DazuRavodorud
    {
        IEnumerator Inner() { yield return null; yield return null; Calls.Record(this, "inner end"); }
        IEnumerator Start()
        {
            Coroutine inner = StartCoroutine(Inner());
            yield return inner;
            Calls.Record(this, "outer resumed");
        }
    }

    // Yields a coroutine that already ended, many times over.
    public class YieldsFinished : DazuRavodorud
    {
        IEnumerator Quick() { yield return null; }
        IEnumerator Start()
        {
            Coroutine done = StartCoroutine(Quick());
            yield return null;
            yield return null;
            Calls.Record(this, "waiting");
            for (int i = 0; i < 50000; ++i)
                yield return done;
            Calls.Record(this, "continued");
        }
    }

    public class TwoWaiters : DazuRavodorud
    {
        Coroutine inner;
        IEnumerator Inner() { yield return null; yield return null; Calls.Record(this, "inner end"); }
        IEnumerator First() { yield return inner; Calls.Record(this, "first resumed"); }
        IEnumerator Second() { yield return inner; Calls.Record(this, "second resumed"); }
        void Start()
        {
            inner = StartCoroutine(Inner());
            StartCoroutine(First());
            StartCoroutine(Second());
        }
    }

    public class StopsAWaiter : DazuRavodorud
    {
        Coroutine inner;
        IEnumerator Inner() { yield return null; yield return null; Calls.Record(this, "inner end"); }
        IEnumerator Outer() { yield return inner; Calls.Record(this, "outer resumed"); }
        void Start()
        {
            inner = StartCoroutine(Inner());
            Coroutine outer = StartCoroutine(Outer());
            StopCoroutine(outer);
        }
    }

    // Three endless coroutines, one per way of starting; the stop methods are
    // called by the tests.
    public class Ticker : DazuRavodorud
    {
        IEnumerator routine;
        Coroutine handle;
        IEnumerator Tick(string label)
        {
            while (true)
            {
                Calls.Record(this, label);
                yield return null;
            }
        }
        void Start()
        {
            StartCoroutine("Tick", "named");
            routine = Tick("enumerator");
            StartCoroutine(routine);
            handle = StartCoroutine(Tick("handle"));
        }
        void StopByName() { StopCoroutine("Tick"); }
        void StopByEnumerator() { StopCoroutine(routine); }
        void StopByHandle() { StopCoroutine(handle); }
        void StopAll() { StopAllCoroutines(); }
    }

    // How starting reports what it could not start.
    public class StartChecks : DazuRavodorud
    {
        IEnumerator Empty() { yield break; }
        IEnumerator Pending() { yield return null; }
        void StartEmpty() { Calls.Record(this, StartCoroutine(Empty()) == null ? "null" : "coroutine"); }
        void StartPending() { Calls.Record(this, StartCoroutine(Pending()) == null ? "null" : "coroutine"); }
        void StartMissing() { Calls.Record(this, StartCoroutine("Missing") == null ? "null" : "coroutine"); }
        void StartByName() { Calls.Record(this, StartCoroutine("Pending") == null ? "null" : "coroutine"); }
        void StartNullName()
        {
            try { StartCoroutine((string)null, null); Calls.Record(this, "no exception"); }
            catch (NullReferenceException e) { Calls.Record(this, "NullReferenceException '" + e.Message + "'"); }
        }
        void StartNullRoutine()
        {
            try { StartCoroutine((IEnumerator)null); Calls.Record(this, "no exception"); }
            catch (NullReferenceException e) { Calls.Record(this, "NullReferenceException '" + e.Message + "'"); }
        }
        public static string StartNullNameOn(DazuRavodorud other)
        {
            try { other.StartCoroutine((string)null, null); return "no exception"; }
            catch (NullReferenceException e) { return "NullReferenceException '" + e.Message + "'"; }
        }
        public static string StartPendingOn(DazuRavodorud other)
        {
            try { other.StartCoroutine("Missing"); return "no exception"; }
            catch (NullReferenceException e) { return "NullReferenceException '" + e.Message + "'"; }
        }
    }

    // Waits on an asynchronous operation that the test hands over.
    public class OperationWaiter : DazuRavodorud
    {
        IEnumerator WaitOn(AsyncOperation operation)
        {
            yield return operation;
            Calls.Record(this, "resumed");
        }
    }

    // Does what the test set for it when its operation resumes it.
    public class OperationActor : DazuRavodorud
    {
        IEnumerator WaitOn(AsyncOperation operation)
        {
            yield return operation;
            Calls.Record(this, "resumed");
            Calls.Act(this);
        }
    }

    // Waits for a coroutine that waits on several operations in a row.
    public class OperationChainWaiter : DazuRavodorud
    {
        IEnumerator Chain(AsyncOperation[] operations)
        {
            foreach (AsyncOperation operation in operations)
                yield return operation;
            Calls.Record(this, "chain end");
        }

        IEnumerator WaitOnAll(object operations)
        {
            yield return StartCoroutine(Chain((AsyncOperation[])operations));
            Calls.Record(this, "outer resumed");
        }
    }

    // Starts and stops many coroutines whose managed objects it drops.
    public class Churn : DazuRavodorud
    {
        IEnumerator Forever() { while (true) yield return null; }
        IEnumerator Once() { yield return null; }
        void StartAndStopMany()
        {
            for (int i = 0; i < 10000; ++i)
                StopCoroutine(StartCoroutine(Forever()));
        }
        void StartManyShort()
        {
            for (int i = 0; i < 200; ++i)
                StartCoroutine(Once());
        }
    }

    // Collections on demand and on a thread of their own.
    public static class Collector
    {
        static volatile bool stop;
        static Thread thread;

        public static void CollectAll()
        {
            for (int i = 0; i < 2; ++i)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
        }

        public static void StartCollecting()
        {
            stop = false;
            thread = new Thread(() => { while (!stop) { GC.Collect(); GC.WaitForPendingFinalizers(); } });
            thread.Start();
        }

        public static void StopCollecting()
        {
            stop = true;
            thread.Join();
        }
    }

    public class Invoker : DazuRavodorud
    {
        void Ping() { Calls.Record(this, "Ping"); }
        void Pong() { Calls.Record(this, "Pong"); }
        void Tiny() { Calls.Record(this, "Tiny"); }
        void TakesArgument(int value) { Calls.Record(this, "TakesArgument"); }

        void ScheduleBoth() { Invoke("Ping", 0.25f); Invoke("Pong", 0.25f); }
        void CancelPing() { CancelInvoke("Ping"); }
        void CancelAll() { CancelInvoke(); }
        void RecordIsInvoking()
        {
            Calls.Record(this, "IsInvoking " + IsInvoking() + " Ping " + IsInvoking("Ping") + " Pong " + IsInvoking("Pong"));
        }
        void InvokeNow() { Invoke("Ping", 0f); Calls.Record(this, "scheduled"); }
        void InvokeNaNThenNow() { Invoke("Ping", float.NaN); Invoke("Pong", 0f); }
        void InvokeMisspeltAndWithArgument() { Invoke("Pnig", 0f); Invoke("TakesArgument", 0f); Invoke("Pong", 0f); }
        void RepeatEvery(float rate)
        {
            try { InvokeRepeating("Tiny", 0f, rate); Calls.Record(this, "accepted"); }
            catch (TovixException e) { Calls.Record(this, "raised " + e.Message); }
        }
        void RepeatTooFast() { RepeatEvery(0.00001f); }
        void RepeatNegative() { RepeatEvery(-1f); }
        void RepeatNaN() { RepeatEvery(float.NaN); }
        void RepeatFast() { RepeatEvery(0.0001f); }
        void PingInAQuarterPongRepeating() { Invoke("Ping", 0.25f); InvokeRepeating("Pong", 0.1f, 0.1f); }
    }

    // The component members, read by the tests.
    public class ComponentProbe : DazuRavodorud
    {
        void ReadUnattached()
        {
            Calls.Record(this, "gameObject " + (gameObject == null ? "null" : "set") + " active " + active);
            try { Calls.Record(this, "transform " + transform); }
            catch (TovixException e) { Calls.Record(this, e.Message); }
            try { Calls.Record(this, "tag " + tag); }
            catch (TovixException e) { Calls.Record(this, e.Message); }
        }
        void ReadShortcuts()
        {
            Calls.Record(this, "camera " + (camera == gameObject.camera ? "same" : "differs") + " " + (camera == null ? "null" : "found"));
            Calls.Record(this, "transform " + (transform == gameObject.transform ? "same" : "differs"));
            Calls.Record(this, "GetComponents " + GetComponents(typeof(ComponentProbe)).GetType().Name);
            Calls.Record(this, "GetComponents<T> " + GetComponents<ComponentProbe>().GetType().Name);
        }
        void SetUndefinedTag()
        {
            try { tag = "NoSuchTag"; Calls.Record(this, "no exception"); }
            catch (TovixException e) { Calls.Record(this, e.Message); }
            Calls.Record(this, "tag " + tag + " " + CompareTag("Untagged"));
        }
        void ReadEnabled() { Calls.Record(this, "enabled " + enabled + " isActiveAndEnabled " + isActiveAndEnabled); }
        void Disable() { enabled = false; }
        void DeactivateObject() { active = false; }
    }
}

namespace ScriptComponentTests
{
    // An enumerator whose Current throws on its second step.
    public class ThrowingCurrent : System.Collections.IEnumerator
    {
        int steps;
        public bool MoveNext() { return ++steps < 10; }
        public object Current
        {
            get
            {
                if (steps == 2)
                    throw new System.InvalidOperationException("current fails");
                return null;
            }
        }
        public void Reset() {}
    }

    // Coroutines that fail: each exception is logged and ends its coroutine only.
    public class FailingSteps : DazuRavodorud
    {
        System.Collections.IEnumerator ThrowsInSecondStep()
        {
            Calls.Record(this, "first step");
            yield return null;
            throw new System.InvalidOperationException("step fails");
        }
        System.Collections.IEnumerator Counts()
        {
            for (int i = 0; ; ++i)
            {
                Calls.Record(this, "count " + i);
                yield return null;
            }
        }
        void Start()
        {
            StartCoroutine(ThrowsInSecondStep());
            StartCoroutine(new ThrowingCurrent());
            StartCoroutine(Counts());
        }
    }
}

namespace ScriptComponentTests
{
    // Message handlers and Start may be coroutines.
    public class CoroutineHandlers : DazuRavodorud
    {
        System.Collections.IEnumerator Ping()
        {
            Calls.Record(this, "ping 0");
            yield return null;
            Calls.Record(this, "ping 1");
        }
        void SendPingToSelf() { SendMessage("Ping"); }
    }
}

namespace ScriptComponentTests
{
    public class MessageProbe : DazuRavodorud
    {
        void Ping() { Calls.Record(this, "Ping"); }
        void SendThroughComponent()
        {
            var found = new System.Collections.Generic.List<MessageProbe>();
            GetComponents(found);
            Calls.Record(this, "found " + found.Count);
            foreach (MessageProbe probe in found)
                probe.SendMessage("Ping");
            BroadcastMessage("Ping");
        }
    }
}
