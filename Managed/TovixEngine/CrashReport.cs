using System;
using System.Runtime.CompilerServices;

namespace TovixEngine
{
    // Crash reports of earlier runs; this platform keeps none.
    public sealed class CrashReport
    {
        public readonly DateTime time;
        public readonly string text;
        readonly string id;

        CrashReport(string id, DateTime time, string text) { this.id = id; this.time = time; this.text = text; }

        public static CrashReport[] reports
        {
            get
            {
                string[] ids = GetReports();
                CrashReport[] result = new CrashReport[ids.Length];
                for (int i = 0; i < ids.Length; ++i)
                {
                    double seconds = 0;
                    string data = null;
                    GetReportData(ids[i], ref seconds, ref data);
                    result[i] = new CrashReport(ids[i], new DateTime(1970, 1, 1).AddSeconds(seconds), data);
                }
                return result;
            }
        }

        public bool Remove() { return RemoveReport(id); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string[] GetReports();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetReportData(string id, ref double secondsSinceUnixEpoch, ref string data);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool RemoveReport(string id);
    }
}
