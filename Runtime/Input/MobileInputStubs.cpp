/*
 * Answers the sensor, touch, location and notification calls with fixed values and touches no
 * device. Nothing is stored: setters discard their arguments, and the matching getters go on
 * returning the same constants. Counts are zero, so a loop over touches or notifications does not
 * run.
 */
#include "Runtime/Input/MobileInputStubs.h"

int GetOrientation() { return 0; }
int GetAccelerationCount() { return 0; }
// The caller's structure is left unwritten.
void GetAcceleration(int, Acceleration&) {}
Vector3f GetAcceleration() { return Vector3f::zero; }
Vector3f GetAcceleration(int) { return Vector3f::zero; }
Vector3f GetPosition(int) { return Vector3f::zero; }
// All four components are zero, so this is no unit rotation, unlike the identity GetAttitude
// returns.
Quaternionf GetRotation(int) { return Quaternionf(0, 0, 0, 0); }

bool IsGyroAvailable() { return false; }
int GetGyro() { return 0; }
bool IsGyroEnabled(int) { return false; }
void SetGyroEnabled(int, bool) {}
float GetGyroUpdateInterval(int) { return 0.0f; }
void SetGyroUpdateInterval(int, float) {}
Vector3f GetGyroRotationRate(int) { return Vector3f::zero; }
Vector3f GetGyroRotationRateUnbiased(int) { return Vector3f::zero; }
Vector3f GetGravity(int) { return Vector3f::zero; }
Vector3f GetUserAcceleration(int) { return Vector3f::zero; }
Quaternionf GetAttitude(int) { return Quaternionf::identity(); }
bool IsCompensatingSensors() { return false; }
void SetCompensatingSensors(bool) {}
void SetActuator(int, float) {}

int GetTouchCount() { return 0; }
// False means the touch was not filled in.
bool GetTouch(int, TouchPhaseEmulation::Touch&) { return false; }
bool IsMultiTouchEnabled() { return false; }
void SetMultiTouchEnabled(bool) {}

LocationInfo LocationService::GetLastLocation() { return LocationInfo(); }
int LocationService::GetLocationStatus() { return kLocationServiceStopped; }
// Reports permission as given although the status stays stopped, even after StartUpdatingLocation.
bool LocationService::IsServiceEnabledByUser() { return true; }
void LocationService::StartUpdatingLocation() {}
void LocationService::StopUpdatingLocation() {}
void LocationService::SetDesiredAccuracy(float) {}
void LocationService::SetDistanceFilter(float) {}
void LocationService::SetHeadingUpdatesEnabled(bool) {}
bool LocationService::IsHeadingUpdatesEnabled() { return false; }
int LocationService::GetHeadingStatus() { return 0; }
bool LocationService::IsHeadingAvailable() { return false; }

const HeadingInfo& LocationService::GetLastHeading()
{
    // Static because a reference is returned: it stays valid after the call, and callers share
    // this one object.
    static const HeadingInfo s_Heading;
    return s_Heading;
}

int GetLocalNotificationCount() { return 0; }
// Null for every index, in line with the count of zero.
iPhoneLocalNotification* CopyLocalNotification(int) { return nullptr; }
void ClearLocalNotifications() {}
int GetRemoteNotificationCount() { return 0; }
iPhoneRemoteNotification* CopyRemoteNotification(int) { return nullptr; }
void ClearRemoteNotifications() {}
