using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace TovixEngine
{
    // A download: over HTTP or HTTPS (with form data and headers), from a
    // local "file://" URL, or an asset bundle through the download cache. A
    // coroutine may yield it; it resumes once the download is done. It owns
    // one reference to the native download until it is disposed or finalised.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WWW : IDisposable
    {
        internal IntPtr m_Ptr;

        public WWW(string url) { InitWWW(url, null, null); }

        public WWW(string url, WWWForm form)
        {
            string[] headers = FlattenedHeadersFrom(form.headers);
            InitWWW(url, form.data, headers);
        }

        public WWW(string url, byte[] postData) { InitWWW(url, postData, null); }

        public WWW(string url, byte[] postData, Dictionary<string, string> headers)
        {
            InitWWW(url, postData, FlattenedHeadersFrom(headers));
        }

        // An asset bundle by URL, version and CRC through the download cache.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern WWW(string url, int version, uint crc);

        public static WWW LoadFromCacheOrDownload(string url, int version) { return new WWW(url, version, 0); }
        public static WWW LoadFromCacheOrDownload(string url, int version, uint crc) { return new WWW(url, version, crc); }

        public void Dispose() { DestroyWWW(true); }

        // A finaliser must never throw: the native side forgets the pointer once.
        ~WWW() { DestroyWWW(false); }

        static string[] FlattenedHeadersFrom(Dictionary<string, string> headers)
        {
            if (headers == null)
                return null;
            string[] flattened = new string[headers.Count * 2];
            int i = 0;
            foreach (KeyValuePair<string, string> entry in headers)
            {
                flattened[i++] = entry.Key;
                flattened[i++] = entry.Value;
            }
            return flattened;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyWWW(bool cancel);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitWWW(string url, byte[] postData, string[] iHeaders);

        public static extern bool enforceWebSecurityRestrictions { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static string EscapeURL(string s) { return Uri.EscapeDataString(s ?? ""); }
        public static string UnEscapeURL(string s) { return Uri.UnescapeDataString(s ?? ""); }

        public Dictionary<string, string> responseHeaders
        {
            get
            {
                Dictionary<string, string> parsed = new Dictionary<string, string>();
                foreach (string line in responseHeadersString.Split('\n'))
                {
                    string trimmed = line.Trim();
                    int colon = trimmed.IndexOf(':');
                    if (colon > 0)
                        parsed[trimmed.Substring(0, colon).Trim().ToUpperInvariant()] = trimmed.Substring(colon + 1).Trim();
                    else if (trimmed.StartsWith("HTTP"))
                        parsed["STATUS"] = trimmed;
                }
                return parsed;
            }
        }

        extern string responseHeadersString { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public string text
        {
            get
            {
                if (!isDone)
                    return "";
                byte[] data = bytes;
                return data == null ? null : Encoding.UTF8.GetString(data, 0, data.Length);
            }
        }

        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int size { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string error { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Texture2D texture { get { return GetTexture(false); } }
        public Texture2D textureNonReadable { get { return GetTexture(true); } }
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Texture2D GetTexture(bool markNonReadable);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadImageIntoTexture(Texture2D tex);

        // A clip of the downloaded sound (null without audio); the type is the
        // sound kind, as AudioType numbers it.
        public AudioClip audioClip { get { return GetAudioClip(true); } }
        public AudioClip GetAudioClip(bool threeD) { return GetAudioClip(threeD, false); }
        public AudioClip GetAudioClip(bool threeD, bool stream) { return GetAudioClip(threeD, stream, AudioType.UNKNOWN); }
        public AudioClip GetAudioClip(bool threeD, bool stream, AudioType audioType) { return GetAudioClipInternal(threeD, stream, false, audioType); }
        public AudioClip GetAudioClipCompressed() { return GetAudioClipCompressed(true); }
        public AudioClip GetAudioClipCompressed(bool threeD) { return GetAudioClipCompressed(threeD, AudioType.UNKNOWN); }
        public AudioClip GetAudioClipCompressed(bool threeD, AudioType audioType) { return GetAudioClipInternal(threeD, false, true, audioType); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AudioClip GetAudioClipInternal(bool threeD, bool stream, bool compressed, AudioType audioType);
        // A complete Ogg Vorbis download as a clip.
        public extern AudioClip oggVorbis { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern MovieTexture movie { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float uploadProgress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int bytesDownloaded { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string url { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadTovixWeb();

        public extern ThreadPriority threadPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The text of a download that finishes at once ("file://" URLs);
        // an empty string for other URLs.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetURL(string url);
    }

    // Form data for a POST: fields, url-encoded, as bytes and headers.
    public sealed class WWWForm
    {
        readonly List<string> m_Names = new List<string>();
        readonly List<string> m_Values = new List<string>();

        public void AddField(string fieldName, string value)
        {
            m_Names.Add(fieldName);
            m_Values.Add(value ?? "");
        }

        public void AddField(string fieldName, int i) { AddField(fieldName, i.ToString()); }

        public Dictionary<string, string> headers
        {
            get
            {
                Dictionary<string, string> result = new Dictionary<string, string>();
                result["Content-Type"] = "application/x-www-form-urlencoded";
                return result;
            }
        }

        public byte[] data
        {
            get
            {
                StringBuilder body = new StringBuilder();
                for (int i = 0; i < m_Names.Count; ++i)
                {
                    if (i > 0)
                        body.Append('&');
                    body.Append(WWW.EscapeURL(m_Names[i])).Append('=').Append(WWW.EscapeURL(m_Values[i]));
                }
                return Encoding.UTF8.GetBytes(body.ToString());
            }
        }
    }

    // The download cache's settings and queries.
    public sealed class Caching
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CleanCache();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CleanNamedCache(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool DeleteFromCache(string url);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetVersionFromCache(string url);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsVersionCached(string url, int version);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool MarkAsUsed(string url, int version);

        public static extern CacheIndex[] index { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern long spaceFree { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern long spaceAvailable { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern long spaceOccupied { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern long spaceUsed { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern long maximumAvailableDiskSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern int expirationDelay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern bool ready { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    // Text written to the player log exactly as given.
    public sealed class TovixLogWriter : System.IO.TextWriter
    {
        public override Encoding Encoding { get { return Encoding.UTF8; } }
        public override void Write(char value) { WriteStringToTovixLog(value.ToString()); }
        public override void Write(string s) { WriteStringToTovixLog(s); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToTovixLog(string s);
    }
}
