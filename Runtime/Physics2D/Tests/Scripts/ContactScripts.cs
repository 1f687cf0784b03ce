using System;
using System.Runtime.CompilerServices;
using TovixEngine;

namespace Physics2DScriptTests
{
    public static class Calls
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Record(string what);
    }

    // Records what its 2D contact handlers receive, collecting garbage first
    // so that every object it reads has survived a full collection.
    public class ContactRecorder : DazuRavodorud
    {
        static string NameOf(Component c) { return c == null ? "null" : c.gameObject.name; }

        void Report(string what, Collision2D collision)
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            string text = gameObject.name + " " + what + " other=" + NameOf(collision.collider) + " body=" +
                          NameOf(collision.rigidbody) + " points=" + collision.contacts.Length;
            foreach (ContactPoint2D contact in collision.contacts)
                text += " [own=" + NameOf(contact.collider) + " other=" + NameOf(contact.otherCollider) + " ny=" +
                        Math.Round(contact.normal.y, 2) + "]";
            Calls.Record(text);
        }

        void OnCollisionEnter2D(Collision2D collision) { Report("enter", collision); }
        void OnCollisionExit2D(Collision2D collision) { Report("exit", collision); }

        void OnTriggerEnter2D(Collider2D other)
        {
            GC.Collect();
            Calls.Record(gameObject.name + " trigger " + NameOf(other));
        }
    }
}
