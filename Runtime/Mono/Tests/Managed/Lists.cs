using System;
using System.Collections.Generic;
using System.Reflection;
using TovixEngine;

namespace ScriptComponentTests
{
    // Lists for the component query that fills one, and what became of them.
    public static class Lists
    {
        static List<Component> Filled(Component filler, int count)
        {
            var list = new List<Component>(count);
            for (int i = 0; i < count; ++i)
                list.Add(filler);
            return list;
        }

        // "count/backing length" then each backing element's instance ID or null.
        static string Describe(List<Component> list)
        {
            var field = typeof(List<Component>).GetField("_items", BindingFlags.NonPublic | BindingFlags.Instance);
            var items = (Component[])field.GetValue(list);
            string text = list.Count + "/" + items.Length;
            foreach (Component each in items)
                text += (object)each == null ? " null" : " " + each.GetInstanceID();
            return text;
        }

        static System.Type TypeOfComponent() { return typeof(Component); }

        // Lists of values given to the component queries, each backing array
        // followed by another one, then a full collection: "ints bytes points
        // transforms | ints' capacity, the neighbours' sums".
        static string FillValueLists(Component on)
        {
            var ints = new List<int>(16);
            var afterInts = Counted(16);
            ints.Add(5);
            var bytes = new List<byte>(8);
            var afterBytes = Counted(16);
            var points = new List<Vector3>(4);
            var afterPoints = Counted(16);
            var transforms = new List<TovixEngine.Transform>();
            on.gameObject.GetComponents(ints);
            on.GetComponents(bytes);
            on.gameObject.GetComponents(points);
            on.GetComponents(transforms);
            GC.Collect();
            return ints.Count + " " + bytes.Count + " " + points.Count + " " + transforms.Count + " | " +
                   ints.Capacity + " " + Sum(afterInts) + " " + Sum(afterBytes) + " " + Sum(afterPoints);
        }

        static int[] Counted(int length)
        {
            var values = new int[length];
            for (int i = 0; i < length; ++i)
                values[i] = i;
            return values;
        }

        static int Sum(int[] values)
        {
            int sum = 0;
            foreach (int value in values)
                sum += value;
            return sum + values.Length * 1000;
        }
    }
}
