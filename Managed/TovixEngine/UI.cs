namespace TovixEngine
{
    // The transform of UI elements: a rectangle laid out against its
    // parent's. The engine tells scripts when the properties that layout
    // components drive must be applied again (after loading and when the
    // rect transform is deactivated or removed).
    public sealed class RectTransform : Transform
    {
        public delegate void ReapplyDrivenProperties(RectTransform driven);

        public static event ReapplyDrivenProperties reapplyDrivenProperties;

        RectTransform() {}

        // Called by the engine with the rect transform concerned.
        static void SendReapplyDrivenProperties(RectTransform driven)
        {
            ReapplyDrivenProperties handlers = reapplyDrivenProperties;
            if (handlers != null)
                handlers(driven);
        }
    }
}
