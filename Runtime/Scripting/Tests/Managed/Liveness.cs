// Objects the reachability walk must find (or must not) from statics and roots.
using System;
using System.Collections.Generic;

namespace ScriptingTests
{
    public class Tracked
    {
        public int id;
        public Tracked(int id) { this.id = id; }
    }

    public class TrackedDerived : Tracked
    {
        public TrackedDerived(int id) : base(id) { }
    }

    public struct Pair
    {
        public int number;
        public Tracked item;
    }

    public class Node
    {
        public Node next;
        public Tracked item;
    }

    public class GenericStatic<T>
    {
        public static Tracked held;
    }

    public static class LivenessStatics
    {
        public static Tracked held;
        public static object asObject;
        public static Tracked[] array;
        public static Pair pair;
        public static Pair[] pairs;
        public static List<Tracked> list;
        public static Node chain;
        public const string Constant = "not stored";
        [ThreadStatic] public static Tracked perThread;
        public static WeakReference weak;

        // Ids 1..10 are reachable from statics; 100 and 101 are not.
        public static void Fill()
        {
            held = new Tracked(1);
            asObject = new TrackedDerived(2);
            array = new Tracked[] { null, new Tracked(3) };
            pair = new Pair { number = 5, item = new Tracked(4) };
            pairs = new Pair[] { new Pair { item = new Tracked(5) }, new Pair { item = new Tracked(6) } };
            list = new List<Tracked> { new Tracked(7) };
            var first = new Node { item = new Tracked(8) };
            first.next = new Node { item = new Tracked(9), next = first };
            chain = first;
            GenericStatic<int>.held = new Tracked(10);
            perThread = new Tracked(100);
            weak = new WeakReference(new Tracked(101));
        }

        public static void Clear()
        {
            held = null; asObject = null; array = null; pair = new Pair(); pairs = null; list = null;
            chain = null; GenericStatic<int>.held = null; perThread = null; weak = null;
        }

        // A cycle of nodes holding ids 200..200+count-1, referenced from nowhere else.
        public static Node MakeRing(int count)
        {
            Node first = new Node { item = new Tracked(200) };
            Node last = first;
            for (int i = 1; i < count; ++i)
            {
                last.next = new Node { item = new Tracked(200 + i) };
                last = last.next;
            }
            last.next = first;
            return first;
        }
    }
}
