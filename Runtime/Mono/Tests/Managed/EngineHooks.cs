using System;
using TovixEngine;

namespace ScriptComponentTests
{
    // Called by the render manager once per camera.
    public class RenderObjectUser : DazuRavodorud
    {
        void Start() { Calls.Record(this, "Start"); }
        void OnRenderObject() { Calls.Record(this, "OnRenderObject"); }
    }

    // Leaves the render manager's list from inside its own call.
    public class SelfDisablingRenderObjectUser : DazuRavodorud
    {
        void OnRenderObject()
        {
            Calls.Record(this, "OnRenderObject");
            HookCalls.Disable(this);
        }
    }
}

namespace ScriptComponentTests
{
    // The engine operations the hook tests' scripts need.
    public static class HookCalls
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern void Disable(Behaviour self);

        // Records the GUI pass that is running: its depth and whether it is the script's own.
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern void RecordGUIPass(Behaviour self);
    }
}

namespace ScriptComponentTests
{
    public class Required : DazuRavodorud {}
    public class RequiredChild : Required {}

    [RequiresComponent(typeof(Required))]
    public class NeedsRequired : DazuRavodorud {}

    // Inherits its base's requirement and adds the camera.
    [RequiresComponent(typeof(Camera))]
    public class NeedsRequiredAndCamera : NeedsRequired {}

    // Required by the next: destroys its game object as it wakes.
    public class DestroysItsObjectOnAwake : DazuRavodorud
    {
        void Awake()
        {
            Calls.Record(this, "Awake");
            Calls.DestroyGameObjectImmediate(this);
        }
    }

    [RequiresComponent(typeof(DestroysItsObjectOnAwake))]
    public class NeedsADestroyer : DazuRavodorud
    {
        void Awake() { Calls.Record(this, "Awake"); }

        // The script road: what AddComponent gives a script.
        public static bool AddedByScript(GameObject go) { return go.AddComponent<NeedsADestroyer>() == null; }
    }

    [DisallowMultipleInclusion]
    public class OnlyOne : DazuRavodorud {}
    public class OnlyOneChild : OnlyOne {}
}

namespace ScriptComponentTests
{
    public class SampleFilter : DazuRavodorud
    {
        void OnAudioFilterRead(float[] data, int channels) {}
    }

    // Takes the modules' converted contacts as plain objects.
    public class ContactListener : DazuRavodorud
    {
        void OnCollisionEnter(object contact) { Calls.Record(this, "OnCollisionEnter " + Describe(contact)); }
        void OnCollisionEnter2D(object contact) { Calls.Record(this, "OnCollisionEnter2D " + Describe(contact)); }
        static string Describe(object contact) { return contact != null ? contact.ToString() : "null"; }
    }
}

namespace ScriptComponentTests
{
    public class GUIUser : DazuRavodorud
    {
        void Start() { Calls.Record(this, "Start"); }
        void OnGUI() { HookCalls.RecordGUIPass(this); }
    }

    // Does what the test set for it from inside its OnGUI.
    public class GUIActor : DazuRavodorud
    {
        void OnGUI()
        {
            Calls.Record(this, "OnGUI");
            Calls.Act(this);
        }
    }

    // Shows a window drawn by its own method; destroys its game object in
    // the repaint's OnGUI, after the layout registered the window.
    public class WindowActor : DazuRavodorud
    {
        void OnGUI()
        {
            GUI.Window(3, new Rect { m_XMin = 0, m_YMin = 0, m_Width = 50, m_Height = 50 }, Draw, "");
            if (Event.current.type == EventType.Repaint)
                DestroyImmediate(gameObject);
        }

        void Draw(int id) { Calls.Record(this, this == null ? "dead window" : "window"); }
    }

    public class ThrowingGUI : DazuRavodorud
    {
        void OnGUI() { throw new InvalidOperationException("gui fails"); }
    }
}

namespace ScriptComponentTests
{
    public class FinalFilter : DazuRavodorud
    {
        void Start() { Calls.Record(this, "Start"); }
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Calls.Record(this, "OnRenderImage " + Describe(source) + " " + Describe(destination));
        }
        static string Describe(RenderTexture texture) { return (object)texture != null ? texture.GetType().Name : "screen"; }
    }

    public class OpaqueToLDRFilter : DazuRavodorud
    {
        [ImageEffectOpaque]
        [ImageEffectTransformsToLDR]
        void OnRenderImage(RenderTexture source, RenderTexture destination) {}
    }
}
