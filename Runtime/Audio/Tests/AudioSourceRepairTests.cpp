// Audio source values a damaged file can hold and the mixer cannot use:
// what the source makes of them when it is read.

#include "Runtime/Audio/Tests/AudioSceneSupport.h"

#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include <cmath>
#include <cstring>
#include <limits>

// Named: the folder's tests may build as one unit.
namespace AudioSourceRepairTest
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The stored form of `source` with the first float equal to `marker` replaced.
std::vector<std::uint8_t> StoredWith(AudioSource& source, float marker, float replacement)
{
    std::vector<std::uint8_t> bytes = WriteStreamedObject(source);
    // Steps by four because floats are expected on four-byte boundaries; a shorter tail is left
    // unread.
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4)
    {
        float value;
        std::memcpy(&value, &bytes[at], 4);
        if (value == marker)
        {
            std::memcpy(&bytes[at], &replacement, 4);
            return bytes;
        }
    }
    ADD_FAILURE() << "marker " << marker << " not stored";
    return bytes;
}

TEST_F(AudioSceneTest, AStoredPanThatIsNotANumberReadsAsCentred)
{
    const struct
    {
        // NaN lies on neither side and becomes the centre, infinities and huge values go to the
        // nearer end, and -0.25 is in range and stays.
        float stored, read;
    } rows[] = {{kNaN, 0.0f}, {kInf, 1.0f}, {-kInf, -1.0f}, {-3e38f, -1.0f}, {3e38f, 1.0f}, {-0.25f, -0.25f}};
    for (const auto& row : rows)
    {
        AudioSource& source = *Make<AudioSource>();
        // 0.125 is exact in binary, so comparing with == finds it in the stored bytes. Patching
        // those bytes brings each value to the reading code whatever SetPan would do with it.
        source.SetPan(0.125f);
        AudioSource& copy = *Make<AudioSource>();
        ReadStreamedObject(copy, StoredWith(source, 0.125f, row.stored));
        EXPECT_EQ(row.read, copy.GetPan()) << "stored " << row.stored;
    }
}

TEST_F(AudioSceneTest, ACurveWithAnUnusableKeyReadsAsTheDefaultCurve)
{
    enum Which { kRolloff, kPanLevel, kSpread };
    enum Field { kTime, kValue, kInSlope, kOutSlope };
    const struct
    {
        Which curve;
        Field field;
        float stored;
        // True when the curve should survive the read, false when the default should take its
        // place.
        bool kept;
    } rows[] = {
        {kPanLevel, kValue, kNaN, false},   {kPanLevel, kValue, kInf, false},  {kPanLevel, kTime, kNaN, false},
        {kPanLevel, kInSlope, kNaN, false}, {kSpread, kValue, kNaN, false},    {kSpread, kTime, -kInf, false},
        {kSpread, kOutSlope, kNaN, false},  {kRolloff, kValue, kNaN, false},   {kRolloff, kTime, kInf, false},
        {kRolloff, kInSlope, kNaN, false},
        // Infinite slopes are steps, and a finite time or value is the curve's own.
        {kRolloff, kOutSlope, kInf, true},  {kRolloff, kTime, -3e38f, true},  {kPanLevel, kInSlope, -kInf, true},
    };
    for (const auto& row : rows)
    {
        AudioSource& source = *Make<AudioSource>();
        KeyframeTpl<float> keys[2] = {KeyframeTpl<float>(0.0f, 0.5f), KeyframeTpl<float>(1.0f, 0.25f)};
        AnimationCurveTpl<float>& curve = row.curve == kRolloff    ? source.GetCustomRolloffCurve()
                                          : row.curve == kPanLevel ? source.GetCustomPanLevelCurve()
                                                                   : source.GetCustomSpreadCurve();
        // The pan level and the spread are read back as one number, so a single key carries it.
        // The rolloff is checked key by key and gets two.
        curve.Assign(keys, keys + (row.curve == kRolloff ? 2 : 1));
        KeyframeTpl<float>& key = curve.GetKey(0);
        (row.field == kTime ? key.time : row.field == kValue ? key.value : row.field == kInSlope ? key.inSlope : key.outSlope) =
            row.stored;
        // The key was changed in place through a reference, so anything the curve has cached from
        // the old value must be dropped.
        curve.InvalidateCache();

        AudioSource& copy = *Make<AudioSource>();
        ReadStreamedObject(copy, WriteStreamedObject(source));
        const std::string what = "curve " + std::to_string(row.curve) + " field " + std::to_string(row.field) +
                                 " stored " + std::to_string(row.stored);
        switch (row.curve)
        {
        case kRolloff:
        {
            const AnimationCurveTpl<float>& read = copy.GetCustomRolloffCurve();
            ASSERT_EQ(2, read.GetKeyCount()) << what;
            // The default rolloff has two keys as well, so the count cannot tell the curves apart.
            // The values can: 0.5 and 0.25 as written, 1 and 0 in the default.
            EXPECT_EQ(row.kept ? 0.5f : 1.0f, read.GetKey(0).value) << what;
            EXPECT_EQ(row.kept ? 0.25f : 0.0f, read.GetKey(1).value) << what;
            break;
        }
        case kPanLevel:
            EXPECT_EQ(row.kept ? 0.5f : 1.0f, copy.GetPanLevel()) << what;
            break;
        case kSpread:
            // The curve holds the spread as a fraction of 360 degrees, so a key of 0.5 reads as
            // 180.
            EXPECT_EQ(row.kept ? 180.0f : 0.0f, copy.GetSpread()) << what;
            break;
        }
    }
}
} // namespace AudioSourceRepairTest
