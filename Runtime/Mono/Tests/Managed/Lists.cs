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
    }
}
