namespace TovixEngine
{
    // A texture that plays a movie; its calls come with video playback.
    public sealed class MovieTexture : Texture
    {
    }
}
