/*
 * Pins what the input calls answer without a device: the getters leave the caller's struct alone,
 * so a field is filled first and must hold the same value afterwards.
 */
#include "Runtime/Input/MobileInputStubs.h"

#include <gtest/gtest.h>

TEST(MobileInputStubs, NoDeviceAnswersItsConstantAndOutputsStayAsTheyWere)
{
    Acceleration event;
    event.deltaTime = 7;
    GetAcceleration(0, event);
    EXPECT_EQ(7.0f, event.deltaTime);
    EXPECT_EQ(0, GetAccelerationCount());
    TouchPhaseEmulation::Touch touch = {};
    touch.fingerId = 3;
    EXPECT_FALSE(GetTouch(0, touch));
    EXPECT_EQ(3, touch.fingerId);

    // The two calls answer with different constants, so they cannot share one default.
    const Quaternionf rotation = GetRotation(0), attitude = GetAttitude(0);
    EXPECT_EQ(0.0f, rotation.w) << "the all-zero quaternion";
    EXPECT_EQ(1.0f, attitude.w) << "the identity";
    EXPECT_TRUE(LocationService::IsServiceEnabledByUser());
    EXPECT_EQ(LocationService::kLocationServiceStopped, LocationService::GetLocationStatus());
    EXPECT_EQ(0.0, LocationService::GetLastHeading().timestamp);
    EXPECT_EQ(nullptr, CopyLocalNotification(0));
}
