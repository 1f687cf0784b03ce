using System;
using System.Globalization;
using TovixEngine;

namespace ScriptComponentTests
{
    public class Lifecycle : DazuRavodorud
    {
        void Awake() { Calls.Record(this, "Awake"); }
        void OnEnable() { Calls.Record(this, "OnEnable"); }
        void Start() { Calls.Record(this, "Start"); }
        void Update() { Calls.Record(this, "Update"); }
        void LateUpdate() { Calls.Record(this, "LateUpdate"); }
        void OnDisable() { Calls.Record(this, "OnDisable"); }
        void OnDestroy() { Calls.Record(this, "OnDestroy"); }
    }

    public class StartAndUpdate : DazuRavodorud
    {
        void Start() { Calls.Record(this, "Start"); }
        void Update() { Calls.Record(this, "Update"); }
    }

    public class ThrowingAwake : DazuRavodorud
    {
        void Awake()
        {
            Calls.Record(this, "Awake");
            throw new InvalidOperationException("awake fails");
        }
        void OnEnable() { Calls.Record(this, "OnEnable"); }
        void OnDisable() { Calls.Record(this, "OnDisable"); }
        void Update() { Calls.Record(this, "Update"); }
    }

    public class DestroysItselfInAwake : DazuRavodorud
    {
        void Awake()
        {
            Calls.Record(this, "Awake");
            Calls.DestroyGameObject(this);
        }
        void OnEnable() { Calls.Record(this, "OnEnable"); }
        void Start() { Calls.Record(this, "Start"); }
        void Update() { Calls.Record(this, "Update"); }
    }

    // A message that skips disabled scripts and one that does not.
    public class RenderListener : DazuRavodorud
    {
        void OnWillRenderObject() { Calls.Record(this, "OnWillRenderObject"); }
        void OnBecameVisible() { Calls.Record(this, "OnBecameVisible"); }
        void OnLevelWasLoaded(int level) { Calls.Record(this, "OnLevelWasLoaded " + level); }
    }

    public interface IMarked {}

    public struct RefPair
    {
        public int a;
        public int b;
    }

    public class Receiver : DazuRavodorud, IMarked
    {
        void Ping() { Calls.Record(this, "Ping"); }
        void TakeFloat(float value) { Calls.Record(this, "float " + value.ToString(CultureInfo.InvariantCulture)); }
        void TakeDouble(double value) { Calls.Record(this, "double " + value.ToString("R", CultureInfo.InvariantCulture)); }
        void TakeInt(int value) { Calls.Record(this, "int " + value); }
        void TakeLong(long value) { Calls.Record(this, "long " + value); }
        void TakeTwo(int a, int b) { Calls.Record(this, "two"); }
        void TakeRefInt(ref int value) { Calls.Record(this, "ref int " + value); value += 100; }
        void TakeRefPair(ref RefPair value) { Calls.Record(this, "ref pair " + value.a + " " + value.b); value.a += 100; }
        void TakeRefString(ref string value) { Calls.Record(this, "ref string " + value); }
        void TakeRefObject(ref object value) { Calls.Record(this, "ref object " + value); }
        void TakeOutString(out string value) { value = "out"; Calls.Record(this, "out string"); }
    }

    // Open generic methods: the runtime cannot invoke them.
    public class GenericReceiver : DazuRavodorud
    {
        void Update<T>() { Calls.Record(this, "Update"); }
        void Ping<T>() { Calls.Record(this, "Ping"); }
    }

    public class SelfDestroyingReceiver : DazuRavodorud
    {
        void Ping()
        {
            Calls.Record(this, "Ping");
            Calls.DestroyGameObjectImmediate(this);
        }
    }

    public class Plain : DazuRavodorud {}

    // Its OnDisable destroys `victim` at once and, when asked, makes a new
    // game object with a Lifecycle.
    public class DisableActor : DazuRavodorud
    {
        public static TovixEngine.Object victim;
        public static bool makeNew;
        public static GameObject made;

        void OnDisable()
        {
            Calls.Record(this, "OnDisable");
            if (victim != null)
            {
                TovixEngine.Object doomed = victim;
                victim = null;
                TovixEngine.Object.DestroyImmediate(doomed);
            }
            if (makeNew)
            {
                makeNew = false;
                made = new GameObject("Made");
                made.AddComponent<Lifecycle>();
            }
        }

        // The same from a message: destroys the victim, or adds a Receiver.
        void Ping()
        {
            Calls.Record(this, "Ping");
            if (victim != null)
            {
                TovixEngine.Object doomed = victim;
                victim = null;
                TovixEngine.Object.DestroyImmediate(doomed);
            }
            if (makeNew)
            {
                makeNew = false;
                gameObject.AddComponent<Receiver>();
            }
        }

        public static void Arrange(TovixEngine.Object doomed, bool makeOne)
        {
            victim = doomed;
            makeNew = makeOne;
            made = null;
        }
        public static GameObject Made() { return made; }
    }

    public class AwakeRecorder : DazuRavodorud
    {
        void Awake() { Calls.Record(this, "Awake"); }
    }

    public class DerivedPlain : Plain {}
}

namespace ScriptComponentTests
{
    public class Settings : ScriptableObject
    {
        void Awake() { Calls.Record(this, "Awake"); }
        void OnEnable() { Calls.Record(this, "OnEnable"); }
        void OnDisable() { Calls.Record(this, "OnDisable"); }
        void OnDestroy() { Calls.Record(this, "OnDestroy"); }
    }
}

namespace ScriptComponentTests
{
    // A script named like an engine class.
    public class Transform : DazuRavodorud {}

    // A managed static that keeps an engine object reachable.
    public static class Keep
    {
        static TovixEngine.Object held;
        static void Hold(TovixEngine.Object o) { held = o; }
    }
}
