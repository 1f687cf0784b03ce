using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TovixEngine.SocialPlatforms.GameCenter
{
    // The game service's requests, and the methods through which the engine
    // hands back their results (by name: they are the engine's contract).
    // Each request keeps the callback of its kind until its result arrives.
    public class GameCenterPlatform
    {
        static Action<bool> s_AuthenticateCallback;
        static Action<bool> s_FriendsCallback;
        static Action<bool> s_UsersCallback;
        static Action<GcAchievementDescriptionData[]> s_AchievementDescriptionsCallback;
        static Action<GcAchievementData[]> s_AchievementsCallback;
        static Action<bool> s_ProgressCallback;
        static Action<bool> s_ScoreCallback;
        static Action<GcScoreData[]> s_ScoreLoaderCallback;
        static Action<bool> s_ResetCallback;
        static GcUserProfileData[] s_Friends = new GcUserProfileData[0];
        static GcUserProfileData[] s_Users = new GcUserProfileData[0];
        static GcAchievementDescriptionData[] s_Descriptions = new GcAchievementDescriptionData[0];

        public static void Authenticate(Action<bool> callback) { Request(ref s_AuthenticateCallback, callback, Internal_Authenticate); }
        public static bool authenticated { get { return Internal_Authenticated(); } }
        public static string userName { get { return Internal_UserName(); } }
        public static string userID { get { return Internal_UserID(); } }
        public static bool underage { get { return Internal_Underage(); } }
        public static Texture2D userImage { get { return Internal_UserImage(); } }
        public static GcUserProfileData[] friends { get { return s_Friends; } }
        public static GcUserProfileData[] users { get { return s_Users; } }
        public static void LoadFriends(Action<bool> callback) { Request(ref s_FriendsCallback, callback, Internal_LoadFriends); }
        public static void LoadUsers(string[] userIDs, Action<bool> callback) { Request(ref s_UsersCallback, callback, () => Internal_LoadUsers(userIDs)); }
        public static void LoadAchievementDescriptions(Action<GcAchievementDescriptionData[]> callback) { Request(ref s_AchievementDescriptionsCallback, callback, Internal_LoadAchievementDescriptions); }
        public static void LoadAchievements(Action<GcAchievementData[]> callback) { Request(ref s_AchievementsCallback, callback, Internal_LoadAchievements); }
        public static void ReportProgress(string id, double progress, Action<bool> callback) { Request(ref s_ProgressCallback, callback, () => Internal_ReportProgress(id, progress)); }
        public static void ReportScore(long score, string board, Action<bool> callback) { Request(ref s_ScoreCallback, callback, () => Internal_ReportScore(score, board)); }
        public static void LoadScores(string board, Action<GcScoreData[]> callback) { Request(ref s_ScoreLoaderCallback, callback, () => Internal_LoadScores(board)); }
        public static void ResetAllAchievements(Action<bool> callback) { Request(ref s_ResetCallback, callback, Internal_ResetAllAchievements); }
        public static void ShowAchievementsUI() { Internal_ShowAchievementsUI(); }
        public static void ShowLeaderboardUI() { Internal_ShowLeaderboardUI(); }
        public static void ShowLeaderboardUI(string board, int timeScope) { Internal_ShowSpecificLeaderboardUI(board, timeScope); }
        public static void ShowDefaultAchievementCompletionBanner(bool value) { Internal_ShowDefaultAchievementBanner(value); }

        static void Call(Action<bool> callback, int result) { if (callback != null) callback(result != 0); }

        // Some answers come during the call itself, so the slot is set first;
        // a refused call (off the main thread, say) puts back the callback of
        // the request still pending, which its answer is for.
        static void Request<T>(ref T slot, T callback, Action call) where T : class
        {
            T pending = slot;
            slot = callback;
            try
            {
                call();
            }
            catch
            {
                slot = pending;
                throw;
            }
        }

        static void AuthenticateCallbackWrapper(int result) { Call(s_AuthenticateCallback, result); }
        static void FriendsCallbackWrapper(int result) { Call(s_FriendsCallback, result); }
        static void ClearFriends(int size) { s_Friends = new GcUserProfileData[size]; }
        static void SetFriends(GcUserProfileData data, int index) { if (index >= 0 && index < s_Friends.Length) s_Friends[index] = data; }
        static void SetFriendImage(Texture2D image, int index) {}
        static void TriggerFriendsCallbackWrapper(int result) { Call(s_FriendsCallback, result); }
        static void ClearUsers(int size) { s_Users = new GcUserProfileData[size]; }
        static void SetUser(GcUserProfileData data, int index) { if (index >= 0 && index < s_Users.Length) s_Users[index] = data; }
        static void SetUserImage(Texture2D image, int index) {}
        static void TriggerUsersCallbackWrapper(int result) { Call(s_UsersCallback, result); }
        static void ClearAchievementDescriptions(int size) { s_Descriptions = new GcAchievementDescriptionData[size]; }
        static void SetAchievementDescription(GcAchievementDescriptionData data, int index) { if (index >= 0 && index < s_Descriptions.Length) s_Descriptions[index] = data; }
        static void SetAchievementDescriptionImage(Texture2D image, int index) {}
        static void TriggerAchievementDescriptionCallback() { if (s_AchievementDescriptionsCallback != null) s_AchievementDescriptionsCallback(s_Descriptions); }
        static void AchievementCallbackWrapper(GcAchievementData[] result) { if (s_AchievementsCallback != null) s_AchievementsCallback(result); }
        static void ProgressCallbackWrapper(int success) { Call(s_ProgressCallback, success); }
        static void ScoreCallbackWrapper(int success) { Call(s_ScoreCallback, success); }
        static void ScoreLoaderCallbackWrapper(GcScoreData[] result) { if (s_ScoreLoaderCallback != null) s_ScoreLoaderCallback(result); }
        static void TriggerResetAchievementCallback(int result) { Call(s_ResetCallback, result); }
        static void LeaderboardCallbackWrapper(int result) { GcLeaderboard.Completed(result != 0); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Authenticate();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_Authenticated();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_UserName();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_UserID();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_Underage();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Texture2D Internal_UserImage();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadFriends();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadUsers(string[] userIds);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadAchievementDescriptions();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ReportProgress(string id, double progress);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ReportScore(long score, string category);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoadScores(string category);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowAchievementsUI();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowLeaderboardUI();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ResetAllAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ShowDefaultAchievementBanner(bool value);
    }

    // A leaderboard query; its native half lives from the query to Dispose.
    // The engine keeps that pointer in the first field: sequential layout.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GcLeaderboard : IDisposable
    {
        internal IntPtr m_InternalLeaderboard;
        GcScoreData[] m_Scores = new GcScoreData[0];
        // Boards waiting for their answer, oldest first: the back end answers in request order.
        static readonly System.Collections.Generic.Queue<GcLeaderboard> s_Loading = new System.Collections.Generic.Queue<GcLeaderboard>();
        Action<bool> m_Callback;

        public GcScoreData[] scores { get { return m_Scores; } }

        // The call first: its answer comes on a later main-thread pass, and a
        // refused call (off the main thread, say) must leave neither a queued
        // board, which would take the next board's answer, nor a new callback.
        public void LoadScores(string id, int from, int count, int userScope, int timeScope, Action<bool> callback)
        {
            Internal_LoadScores(id, from, count, userScope, timeScope);
            Awaiting(callback);
        }

        public void LoadScores(string id, int timeScope, string[] userIDs, Action<bool> callback)
        {
            Internal_LoadScoresWithUsers(id, timeScope, userIDs);
            Awaiting(callback);
        }

        void Awaiting(Action<bool> callback)
        {
            m_Callback = callback;
            s_Loading.Enqueue(this);
        }

        public bool loading { get { return Loading(); } }

        internal static void Completed(bool success)
        {
            if (s_Loading.Count == 0)
                return;
            GcLeaderboard board = s_Loading.Dequeue();
            Action<bool> callback = board.m_Callback;
            board.m_Callback = null;
            if (callback != null)
                callback(success);
        }

        void SetScores(GcScoreData[] scoreDatas) { m_Scores = scoreDatas; }
        void SetLocalScore(GcScoreData score) {}
        void SetMaxRange(uint maxRange) {}
        void SetTitle(string title) {}

        ~GcLeaderboard() { Dispose(); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_LoadScores(string category, int from, int count, int userScope, int timeScope);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Loading();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Dispose();
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData { public string m_Category; public int m_ValueLow, m_ValueHigh, m_Date; public string m_FormattedValue, m_PlayerID; public int m_Rank; }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementData { public string m_Identifier; public double m_PercentCompleted; public int m_Completed, m_Hidden, m_LastReportedDate; }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementDescriptionData { public string m_Identifier, m_Title, m_AchievedDescription, m_UnachievedDescription; public int m_Hidden, m_Points; }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcUserProfileData { public string userName, userID; public int isFriend; }
}
