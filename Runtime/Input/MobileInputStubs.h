#pragma once
// The handheld-device interfaces that scripts reach: orientation,
// accelerometer, gyroscope, vibration, touches, location, compass and
// notifications. This platform has none of these devices, so every call
// answers a constant and changes nothing. Called only by the scripting API.

#include "Runtime/Input/TouchPhaseEmulation.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct Acceleration
{
    Vector3f acc;
    float deltaTime = 0;
};

// 0, unknown.
int GetOrientation();
int GetAccelerationCount();
// Leaves `out` as it is: there is no acceleration event.
void GetAcceleration(int index, Acceleration& out);
Vector3f GetAcceleration();
Vector3f GetAcceleration(int device);
Vector3f GetPosition(int device);
// The all-zero quaternion (0, 0, 0, 0), not the identity.
Quaternionf GetRotation(int device);

// Every gyroscope call takes the gyroscope's index, which is ignored.
bool IsGyroAvailable();
int GetGyro();
bool IsGyroEnabled(int gyro);
void SetGyroEnabled(int gyro, bool enabled);
float GetGyroUpdateInterval(int gyro);
void SetGyroUpdateInterval(int gyro, float seconds);
Vector3f GetGyroRotationRate(int gyro);
Vector3f GetGyroRotationRateUnbiased(int gyro);
Vector3f GetGravity(int gyro);
Vector3f GetUserAcceleration(int gyro);
// The identity quaternion (0, 0, 0, 1).
Quaternionf GetAttitude(int gyro);
bool IsCompensatingSensors();
void SetCompensatingSensors(bool compensate);
void SetActuator(int actuator, float value);

int GetTouchCount();
bool GetTouch(int index, TouchPhaseEmulation::Touch& out);
bool IsMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);

struct LocationInfo
{
    float latitude = 0, longitude = 0, altitude = 0;
    float horizontalAccuracy = 0, verticalAccuracy = 0;
    double timestamp = 0;
};

struct HeadingInfo
{
    float magneticHeading = 0, trueHeading = 0, headingAccuracy = 0;
    Vector3f raw;
    double timestamp = 0;
};

class LocationService
{
public:
    enum { kLocationServiceStopped = 0, kLocationServiceRunning = 2 };

    static LocationInfo GetLastLocation();
    static int GetLocationStatus();
    static bool IsServiceEnabledByUser();
    static void StartUpdatingLocation();
    static void StopUpdatingLocation();
    static void SetDesiredAccuracy(float meters);
    static void SetDistanceFilter(float meters);
    static void SetHeadingUpdatesEnabled(bool enabled);
    static bool IsHeadingUpdatesEnabled();
    static int GetHeadingStatus();
    static bool IsHeadingAvailable();
    // One shared record of zeros.
    static const HeadingInfo& GetLastHeading();
};

class iPhoneLocalNotification;
class iPhoneRemoteNotification;

int GetLocalNotificationCount();
// Null: there is never a notification.
iPhoneLocalNotification* CopyLocalNotification(int index);
void ClearLocalNotifications();
int GetRemoteNotificationCount();
iPhoneRemoteNotification* CopyRemoteNotification(int index);
void ClearRemoteNotifications();
