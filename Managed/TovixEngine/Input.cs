using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TovixEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct AccelerationEvent { Vector3 m_Acceleration; float m_TimeDelta; }

    [StructLayout(LayoutKind.Sequential)]
    public struct Touch
    {
        int m_FingerId;
        Vector2 m_Position, m_RawPosition, m_PositionDelta;
        float m_TimeDelta;
        int m_TapCount, m_Phase;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct LocationInfo
    {
        float m_Latitude, m_Longitude, m_Altitude, m_HorizontalAccuracy, m_VerticalAccuracy;
        double m_Timestamp;
        public float latitude { get { return m_Latitude; } }
        public double timestamp { get { return m_Timestamp; } }
    }

    // Keys by code (0 is no key, 1 to 569 valid) or by name, mouse buttons,
    // the configured axes and buttons, and the text typed this frame.
    public sealed class Input
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetKeyInt(int key);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetKeyString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetKeyDownInt(int key);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetKeyDownString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetKeyUpInt(int key);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetKeyUpString(string name);

        public static bool GetKey(int key) { return GetKeyInt(key); }
        public static bool GetKey(string name) { return GetKeyString(name); }
        public static bool GetKeyDown(int key) { return GetKeyDownInt(key); }
        public static bool GetKeyDown(string name) { return GetKeyDownString(name); }
        public static bool GetKeyUp(int key) { return GetKeyUpInt(key); }
        public static bool GetKeyUp(string name) { return GetKeyUpString(name); }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float GetAxis(string axisName);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float GetAxisRaw(string axisName);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetButton(string buttonName);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetButtonDown(string buttonName);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetButtonUp(string buttonName);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string[] GetJoystickNames();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetMouseButton(int button);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetMouseButtonDown(int button);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetMouseButtonUp(int button);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ResetInputAxes();

        public static Vector3 mousePosition { get { Vector3 value; get_mousePosition(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void get_mousePosition(out Vector3 value);
        public static Vector3 mouseScrollDelta { get { Vector3 value; get_mouseScrollDelta(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void get_mouseScrollDelta(out Vector3 value);
        public static extern bool simulateMouseWithTouches { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool anyKey { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool anyKeyDown { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string inputString { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool eatKeyPressOnTextFieldFocus { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int imeCompositionMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern string compositionString { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool imeIsSelected { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static Vector2 compositionCursorPos
        {
            get { Vector2 value; INTERNAL_get_compositionCursorPos(out value); return value; }
            set { INTERNAL_set_compositionCursorPos(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_compositionCursorPos(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_compositionCursorPos(ref Vector2 value);

        public static extern bool compensateSensors { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool isGyroAvailable { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int mainGyroIndex_Internal();

        static Gyroscope s_MainGyro;
        public static Gyroscope gyro
        {
            get
            {
                if (s_MainGyro == null)
                    s_MainGyro = new Gyroscope(mainGyroIndex_Internal());
                return s_MainGyro;
            }
        }

        public static Vector3 acceleration { get { Vector3 value; get_acceleration(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void get_acceleration(out Vector3 value);
        public static extern int accelerationEventCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static AccelerationEvent GetAccelerationEvent(int index)
        {
            AccelerationEvent value;
            GetAccelerationEvent(index, out value);
            return value;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetAccelerationEvent(int index, out AccelerationEvent value);
        public static extern int touchCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static Touch GetTouch(int index) { Touch value; GetTouch(index, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetTouch(int index, out Touch value);
        public static extern bool multiTouchEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int deviceOrientation { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        static readonly LocationService s_Location = new LocationService();
        static readonly Compass s_Compass = new Compass();
        public static LocationService location { get { return s_Location; } }
        public static Compass compass { get { return s_Compass; } }
    }

    public sealed class Gyroscope
    {
        readonly int m_GyroIndex;
        internal Gyroscope(int index) { m_GyroIndex = index; }

        static Vector3 rotationRate_Internal(int index)
        {
            Vector3 value;
            rotationRate_Internal(index, out value);
            return value;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void rotationRate_Internal(int index, out Vector3 value);
        static Vector3 rotationRateUnbiased_Internal(int index)
        {
            Vector3 value;
            rotationRateUnbiased_Internal(index, out value);
            return value;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void rotationRateUnbiased_Internal(int index, out Vector3 value);
        static Vector3 gravity_Internal(int index) { Vector3 value; gravity_Internal(index, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void gravity_Internal(int index, out Vector3 value);
        static Vector3 userAcceleration_Internal(int index)
        {
            Vector3 value;
            userAcceleration_Internal(index, out value);
            return value;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void userAcceleration_Internal(int index, out Vector3 value);
        static Quaternion attitude_Internal(int index)
        {
            Quaternion value;
            attitude_Internal(index, out value);
            return value;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void attitude_Internal(int index, out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool getEnabled_Internal(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void setEnabled_Internal(int index, bool enabled);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float getUpdateInterval_Internal(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void setUpdateInterval_Internal(int index, float interval);

        public Vector3 rotationRate { get { return rotationRate_Internal(m_GyroIndex); } }
        public Vector3 rotationRateUnbiased { get { return rotationRateUnbiased_Internal(m_GyroIndex); } }
        public Vector3 gravity { get { return gravity_Internal(m_GyroIndex); } }
        public Vector3 userAcceleration { get { return userAcceleration_Internal(m_GyroIndex); } }
        public Quaternion attitude { get { return attitude_Internal(m_GyroIndex); } }
        public bool enabled { get { return getEnabled_Internal(m_GyroIndex); } set { setEnabled_Internal(m_GyroIndex, value); } }
        public float updateInterval { get { return getUpdateInterval_Internal(m_GyroIndex); } set { setUpdateInterval_Internal(m_GyroIndex, value); } }
    }

    public sealed class LocationService
    {
        public extern bool isEnabledByUser { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int status { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public LocationInfo lastData { get { LocationInfo value; get_lastData(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void get_lastData(out LocationInfo value);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Start(float desiredAccuracyInMeters, float updateDistanceInMeters);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Stop();
    }

    public sealed class Compass
    {
        public extern float magneticHeading { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float trueHeading { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float headingAccuracy { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern double timestamp { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public Vector3 rawVector { get { Vector3 value; get_rawVector(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void get_rawVector(out Vector3 value);
        public extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
