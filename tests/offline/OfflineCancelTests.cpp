// The offline routines read a render's cancel flag as they go: a flag that stays down changes
// nothing they compute, and a raised one stops them at once with their result marked unfinished.

#include "offline/BlortSynthesis.h"
#include "offline/Resampling.h"
#include "offline/TimeEdits.h"
#include "offline/TimeStretch.h"

#include "PitchProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using namespace pk::drop;
using pk::test::makeSine;

constexpr double sr = 48000.0;

TEST (OfflineCancel, SynthesisWithAFlagThatStaysDownIsUnchanged)
{
    const std::atomic<bool> down { false };
    const std::atomic<bool> up { true };
    // Kinds are picked by number, 0 to 6, so reordering the enum or adding to it changes which
    // kinds this loop covers.
    for (int k = 0; k < 7; ++k)
    {
        const auto kind = static_cast<BlortKind> (k);
        std::vector<float> plainLeft, plainRight, watchedLeft, watchedRight;
        ASSERT_TRUE (synthesiseBlort (kind, 0.75, sr, plainLeft, plainRight));
        ASSERT_TRUE (synthesiseBlort (kind, 0.75, sr, watchedLeft, watchedRight, &down));
        // Bit-for-bit equality: polling the flag may not change how the work is split in a way
        // that alters the rounding.
        EXPECT_EQ (plainLeft, watchedLeft) << k;
        EXPECT_EQ (plainRight, watchedRight) << k;

        // A raised flag stops it before it even sizes the sound.
        std::vector<float> left, right;
        EXPECT_FALSE (synthesiseBlort (kind, 0.75, sr, left, right, &up)) << k;
        EXPECT_TRUE (left.empty() && right.empty()) << k;
    }
}

TEST (OfflineCancel, ResamplingWithAFlagThatStaysDownIsUnchanged)
{
    const std::atomic<bool> down { false };
    const std::atomic<bool> up { true };
    const auto source = makeSine (30000, 440.0, sr);
    // From 30000 samples these targets cover a strong shortening, one sample less, one sample more
    // and a tripling.
    for (const int target : { 7000, 29999, 30001, 90000 })
    {
        EXPECT_EQ (resampleToLength (source, target, sr), resampleToLength (source, target, sr, &down)) << target;

        // A raised flag stops it before it allocates anything.
        EXPECT_TRUE (resampleToLength (source, target, sr, &up).empty()) << target;
    }
}

TEST (OfflineCancel, PitchShiftStopsOnTheFlagAndLeavesTheSoundAlone)
{
    const std::atomic<bool> down { false };
    const std::atomic<bool> up { true };
    // The channels get different pitches, so a result written to the wrong side would show.
    const auto left = makeSine (48000, 440.0, sr);
    const auto right = makeSine (48000, 330.0, sr);

    for (const float semitones : { 7.0f, -12.0f, 0.5f })
    {
        // shiftPitch works in place, so each run needs its own copies of the sources.
        auto plainLeft = left, plainRight = right;
        auto watchedLeft = left, watchedRight = right;
        ASSERT_TRUE (shiftPitch (plainLeft, plainRight, semitones, sr));
        ASSERT_TRUE (shiftPitch (watchedLeft, watchedRight, semitones, sr, &down));
        EXPECT_EQ (plainLeft, watchedLeft) << semitones;
        EXPECT_EQ (plainRight, watchedRight) << semitones;

        auto stoppedLeft = left, stoppedRight = right;
        EXPECT_FALSE (shiftPitch (stoppedLeft, stoppedRight, semitones, sr, &up)) << semitones;
        // A stopped shift must leave both inputs as they were, with neither channel shifted alone.
        // The caller can go on using them after a false return.
        EXPECT_EQ (stoppedLeft, left);
        EXPECT_EQ (stoppedRight, right);
    }

    // No shift to make: nothing to cancel.
    auto l = left, r = right;
    // True even though the flag is up: false means that work was cut short, not that the flag was
    // raised.
    EXPECT_TRUE (shiftPitch (l, r, 0.0f, sr, &up));
}

TEST (OfflineCancel, FitWithAFlagThatStaysDownIsUnchanged)
{
    const std::atomic<bool> down { false };
    const auto left = makeSine (20000, 440.0, sr);
    const auto right = makeSine (20000, 550.0, sr);
    // From 20000 samples the targets run from a twentieth of the length to ten times it.
    for (const int target : { 1000, 4000, 15000, 100000, 200000 })
    {
        std::vector<float> plainLeft, plainRight, watchedLeft, watchedRight;
        // Here the flag sits before the last two arguments, so the run without one has to pass
        // nullptr. The result goes to separate vectors and the sources can be used again for the
        // next target.
        ASSERT_TRUE (fitToLength (left, right, target, sr, plainLeft, plainRight, nullptr, 0.04, 0.01));
        ASSERT_TRUE (fitToLength (left, right, target, sr, watchedLeft, watchedRight, &down, 0.04, 0.01));
        EXPECT_EQ (plainLeft, watchedLeft) << target;
        EXPECT_EQ (plainRight, watchedRight) << target;
    }
}
} // namespace

namespace
{
struct EditCase
{
    const char* name;
    // Calls one edit with fixed settings and passes its bool on; false means the edit was stopped.
    // The flag may be null.
    std::function<bool (std::vector<float>&, std::vector<float>&, const std::atomic<bool>*)> apply;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the case in messages;
// without it the struct would be printed as raw bytes.
void PrintTo (const EditCase& c, std::ostream* os) { *os << c.name; }

class TimeEditCancel : public ::testing::TestWithParam<EditCase>
{
};

TEST_P (TimeEditCancel, FlagDownChangesNothingAndARaisedFlagStopsTheEdit)
{
    const std::atomic<bool> down { false };
    const std::atomic<bool> up { true };
    const auto left = makeSine (96000, 440.0, sr);
    const auto right = makeSine (96000, 330.0, sr);

    auto plainLeft = left, plainRight = right, watchedLeft = left, watchedRight = right;
    ASSERT_TRUE (GetParam().apply (plainLeft, plainRight, nullptr));
    ASSERT_TRUE (GetParam().apply (watchedLeft, watchedRight, &down));
    EXPECT_EQ (plainLeft, watchedLeft);
    EXPECT_EQ (plainRight, watchedRight);

    auto stoppedLeft = left, stoppedRight = right;
    // Only the return value is required here. What a stopped edit leaves in the buffers stays
    // open, unlike in the pitch shift test, so a caller should not count on getting the input
    // back.
    EXPECT_FALSE (GetParam().apply (stoppedLeft, stoppedRight, &up));
}

// The spans lie inside the 96000-sample track of the test. The two stutter cases run the random
// pattern 0 and the build-up pattern 3. The last argument turns each case's name into part of the
// test name, so names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (
    Edits, TimeEditCancel,
    ::testing::Values (
        EditCase { "stutter", [] (auto& l, auto& r, auto* c) { return stutterEdit (l, r, 1000, 90000, 1.0f, 120.0f, 0.25f, 7u, sr, 0.5f, 0, c); } },
        EditCase { "stutterPattern", [] (auto& l, auto& r, auto* c) { return stutterEdit (l, r, 1000, 90000, 0.8f, 120.0f, 0.25f, 7u, sr, 0.5f, 3, c); } },
        EditCase { "tapeStop", [] (auto& l, auto& r, auto* c) { return tapeStopEdit (l, r, 2000, 80000, 0.2f, sr, c); } },
        EditCase { "reverse", [] (auto& l, auto& r, auto* c) { return reverseEdit (l, r, 500, 95000, 0.9f, sr, c); } },
        EditCase { "rewind", [] (auto& l, auto& r, auto* c) { return rewindEdit (l, r, 40000, 90000, 1.0f, 3.0f, 0.6f, sr, c); } },
        EditCase { "scratch", [] (auto& l, auto& r, auto* c) { return scratchEdit (l, r, 1000, 90000, 1.0f, 120.0f, 2.0f, 0.15f, 0.5f, sr, c); } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
