using System.Runtime.InteropServices;

namespace TovixEngine.SocialPlatforms.GameCenter
{
    // The results the game service hands to scripts.
    public class GameCenterPlatform {}

    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData { public string m_Category; public int m_ValueLow, m_ValueHigh, m_Date; public string m_FormattedValue, m_PlayerID; public int m_Rank; }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementData { public string m_Identifier; public double m_PercentCompleted; public int m_Completed, m_Hidden, m_LastReportedDate; }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementDescriptionData { public string m_Identifier, m_Title, m_AchievedDescription, m_UnachievedDescription; public int m_Hidden, m_Points; }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcUserProfileData { public string userName, userID; public int isFriend; }
}
