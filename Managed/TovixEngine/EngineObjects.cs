namespace TovixEngine
{
    // Managed mirrors of the engine classes that scripts see. Each is named
    // like its engine class, which is how the engine maps class IDs to them;
    // their members arrive with their bindings.
    public sealed partial class Camera : Behaviour {}
    public partial class Material : Object {}

    public sealed partial class Font : Object
    {
        public static event System.Action<Font> textureRebuilt;

        static void InvokeTextureRebuilt_Internal(Font font)
        {
            if (textureRebuilt != null)
                textureRebuilt(font);
        }
    }
}
