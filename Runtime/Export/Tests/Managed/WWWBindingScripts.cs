// Probes of the download, cache and log-writer bindings.
using System;
using System.Collections.Generic;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        static WWW s_Download;

        public static void StartDownload(string url) { s_Download = new WWW(url); }

        // What a script reads of a download that has not finished.
        public static string ReadUnfinishedDownload()
        {
            string seen = s_Download.isDone + " " + s_Download.bytes.Length + " " + s_Download.size;
            s_Download.Dispose();
            return seen;
        }

        public static string DisposeTwice(string url)
        {
            WWW download = new WWW(url);
            download.Dispose();
            download.Dispose();
            try
            {
                return download.url;
            }
            catch (NullReferenceException e)
            {
                return e.Message;
            }
        }

        // A header array of three strings: the odd last one is ignored.
        public static string EchoWithHeaders(string url)
        {
            Dictionary<string, string> headers = new Dictionary<string, string>();
            headers["X-First"] = "one";
            WWW download = new WWW(url, null, headers);
            while (!download.isDone)
                System.Threading.Thread.Sleep(5);
            string text = download.text;
            download.Dispose();
            return text;
        }

        public static string ZeroLengthPost(string url)
        {
            WWW download = new WWW(url, new byte[0]);
            string seen = download.isDone + " " + download.progress + " " + download.error;
            download.Dispose();
            return seen;
        }

        public static string TextOfUrl(string url) { return "[" + WWW.GetURL(url) + "]"; }

        static WWW s_Cached;

        public static void StartCachedDownload(string url) { s_Cached = WWW.LoadFromCacheOrDownload(url, 1); }

        public static bool CachedDownloadIsDone() { return s_Cached.isDone; }

        // A cached download hands out its bundle only.
        public static string ReadCachedDownload()
        {
            byte[] bytes = s_Cached.bytes;
            AssetBundle bundle = s_Cached.assetBundle;
            string seen = (bytes == null) + " " + (bundle != null ? TextOf(bundle.mainAsset) : "null") + " [" + s_Cached.error + "]";
            if (bundle != null)
                bundle.Unload(true);
            s_Cached.Dispose();
            s_Cached = null;
            return seen;
        }

        public static string ExpirationDelays()
        {
            Caching.expirationDelay = 12960000;
            string first = Caching.expirationDelay.ToString();
            Caching.expirationDelay = 12960001;
            return first + " " + Caching.expirationDelay;
        }

        public static string CacheQueries(string url)
        {
            return Caching.IsVersionCached(url, 1) + " " + Caching.MarkAsUsed(url, 1) + " " +
                Caching.DeleteFromCache(url) + " " + Caching.GetVersionFromCache(url) + " " + Caching.enabled;
        }

        public static void WriteToLog(string text) { TovixLogWriter.WriteStringToTovixLog(text); }
    }
}
