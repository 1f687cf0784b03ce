using System;
using System.Collections;
using System.Globalization;
using System.Runtime.CompilerServices;
using TovixEngine;

namespace ScriptComponentTests
{
    // Receivers of animation events: one parameter kind each.
    public enum Gait { Walk, Trot, Run }

    public static class EventCalls
    {
        // Fires the test's nested event at the receiver's game object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FireNested(Component self);

        // Adds `count` events to the test's clip.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddEvents(int count);
    }

    public class EventInt : DazuRavodorud { void F(int v) { Calls.Record(this, "int " + v); } }
    public class EventFloat : DazuRavodorud
    {
        void F(float v) { Calls.Record(this, "float " + v.ToString(CultureInfo.InvariantCulture)); }
    }
    public class EventTwo : DazuRavodorud { void F(string s, int v) { Calls.Record(this, "two"); } }
    public class EventDouble : DazuRavodorud { void F(double v) { Calls.Record(this, "double"); } }
    public class EventLong : DazuRavodorud { void F(long v) { Calls.Record(this, "long"); } }
    public class EventBool : DazuRavodorud { void F(bool v) { Calls.Record(this, "bool"); } }
    public class EventOtherClass : DazuRavodorud { void F(System.Text.StringBuilder v) { Calls.Record(this, "builder"); } }
    public class EventEnum : DazuRavodorud { void F(Gait g) { Calls.Record(this, "enum " + (int)g); } }
    public class EventString : DazuRavodorud { void F(string s) { Calls.Record(this, "string " + s); } }
    public class EventNone : DazuRavodorud { void F() { Calls.Record(this, "none"); } }
    public class EventGameObject : DazuRavodorud
    {
        void F(GameObject go) { Calls.Record(this, ReferenceEquals(go, null) ? "null" : "object"); }
    }

    public class EventThrows : DazuRavodorud
    {
        void F() { Calls.Record(this, "throwing"); throw new InvalidOperationException("receiver failed"); }
    }

    public class EventCoroutine : DazuRavodorud
    {
        IEnumerator F() { Calls.Record(this, "started"); yield return null; Calls.Record(this, "resumed"); }
    }

    public class EventDestroys : DazuRavodorud
    {
        void F() { Calls.DestroyGameObjectImmediate(this); Calls.Record(this, "asked"); }
    }

    // Keeps the view it was given and reports its scope then and later.
    public class EventView : DazuRavodorud
    {
        public static AnimationEvent kept;
        void F(AnimationEvent e)
        {
            kept = e;
            Calls.Record(this, (e.isInScope ? "in scope" : "out of scope") + (e.isFiredByEngine ? " view" : ""));
        }
        void Later() { Calls.Record(this, kept != null && kept.isInScope ? "kept in scope" : "kept out of scope"); }
    }

    // Fires a nested event from inside its own receiver call.
    public class EventReenters : DazuRavodorud
    {
        void F(AnimationEvent e)
        {
            Calls.Record(this, "outer " + e.isInScope);
            EventCalls.FireNested(this);
            Calls.Record(this, "outer after " + e.isInScope);
        }
        void Nested(AnimationEvent e) { Calls.Record(this, "nested " + e.isInScope); }
    }

    public class EventAddsEvents : DazuRavodorud
    {
        void F(int v) { EventCalls.AddEvents(100); Calls.Record(this, "added " + v); }
    }
}
