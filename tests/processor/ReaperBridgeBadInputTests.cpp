// What a misbehaving host can hand the REAPER bridge: functions that give null, negative, huge
// or non-finite values, texts that fill their buffer without a terminating zero or are no valid
// UTF-8, interfaces that hand out nothing, and host contexts that claim every interface. Nothing
// may crash, read past a buffer or keep a reference.

#include "FakeReaperHost.h"

#include "CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace Plonkwerk;
using pk::test::FakeReaper;
using pk::test::FakeReaperContext;
using pk::test::FakeReaperRecord;

namespace
{
/** A host context that says yes to every interface id and hands out itself, which is not
    REAPER's interface (calling getReaperApi on it would jump past its table). */
class ClaimsEverythingContext : public Steinberg::FUnknown
{
public:
    explicit ClaimsEverythingContext (bool handsOutNull) : handOutNull (handsOutNull) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        if (handOutNull)
            *obj = nullptr;
        else
        {
            // By the COM rule a pointer that is handed out carries a reference for the receiver.
            // The bridge must give it back even though it cannot use the object, or the count
            // stays above 1.
            addRef();
            *obj = this;
        }
        return Steinberg::kResultOk;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    // Reaching 0 deletes nothing, because these objects are plain members of World. The count is
    // there only to be compared at the end.
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    // Starts at 1 for the owner's own reference, so 1 is also the value expected once the bridge
    // is gone.
    int references = 1;

private:
    bool handOutNull;
};

/** Answers REAPER's id with success but hands out nothing, or fails but writes a pointer. */
class BrokenAnswerContext : public Steinberg::FUnknown
{
public:
    explicit BrokenAnswerContext (bool failsWithPointer) : failWithPointer (failsWithPointer) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override
    {
        // A TUID is an array of 16 bytes. Comparing the two names directly would compare
        // addresses, hence memcmp.
        const bool isReaper = std::memcmp (queriedIid, reaper::IReaperHostApplication_iid, sizeof (Steinberg::TUID)) == 0;
        if (isReaper && failWithPointer)
        {
            *obj = this; // without a reference: a failed answer is not to be used
            return Steinberg::kNoInterface;
        }
        *obj = nullptr;
        // REAPER's id gets success together with the null written above, so the result code alone
        // must not be trusted. Other ids get an ordinary refusal.
        return isReaper ? Steinberg::kResultOk : Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    int references = 1;

private:
    bool failWithPointer;
};

// The well-behaved starting point that each case then spoils in one place. Left as it is, channel
// 0 is labelled "USB Mic (Mic L)", the device identity followed by the channel name.
FakeReaperRecord namedInputRecord()
{
    FakeReaperRecord r;
    r.channelNames = { { 0, "Mic L" } };
    r.deviceInfo = { { "MODE", "ALSA" }, { "IDENT_IN", "USB Mic" } };
    r.projectFiles = { "/music/shows/friday.rpp" };
    return r;
}

// Each fake is built from the one above it, so the order of record, reaper and context must stay.
// All of them outlive the bridge, which the test creates in an inner scope.
struct World
{
    FakeReaperRecord record = namedInputRecord();
    FakeReaper reaper { record };
    FakeReaperContext context { reaper };
    ClaimsEverythingContext claimsEverything { false };
    ClaimsEverythingContext claimsEverythingWithNull { true };
    BrokenAnswerContext okWithoutPointer { false };
    BrokenAnswerContext failureWithPointer { true };
};

// The test calls arrange first, which spoils the record and hands a context to the bridge, and
// then check, which sees the bridge as const and can only query it. Both get the same World, so a
// check can also read what the fakes counted.
struct BadCase
{
    const char* name;
    std::function<void (World&, ReaperHost&)> arrange; // fills the bridge
    std::function<void (World&, const ReaperHost&)> check;
};

class ReaperBadInputTest : public ::testing::TestWithParam<BadCase>
{
};

void connect (World& w, ReaperHost& bridge)
{
    bridge.setIHostApplication (&w.context);
}

// The returned function runs much later, inside the test, so it captures the three numbers by
// value. It stores them in the record before connecting, so that the bridge meets them from its
// first query.
auto withTrackValues (double arm, double mon, double input)
{
    return [=] (World& w, ReaperHost& bridge) {
        w.record.recArm = arm;
        w.record.recMon = mon;
        w.record.recInput = input;
        connect (w, bridge);
    };
}

// An empty label stands for a track without a usable input, so hasInput is derived from it. The
// track itself is still expected to be found (kind 1), however bad its values are.
auto expectTrack (bool armed, bool monitoring, const char* label)
{
    return [=] (World&, const ReaperHost& bridge) {
        const auto s = bridge.trackInputState();
        EXPECT_EQ (s.kind, 1);
        EXPECT_EQ (s.armed, armed);
        EXPECT_EQ (s.monitoring, monitoring);
        EXPECT_EQ (s.label, juce::String (label));
        EXPECT_EQ (s.hasInput, juce::String (label).isNotEmpty());
    };
}

// The expected answers when no usable REAPER interface was obtained: empty values from every query
// instead of a crash.
void expectNothingFound (World&, const ReaperHost& bridge)
{
    const auto s = bridge.trackInputState();
    EXPECT_EQ (s.kind, 0);
    EXPECT_TRUE (s.label.isEmpty());
    EXPECT_EQ (bridge.projectFile(), juce::File());
    EXPECT_TRUE (bridge.deviceInfo ("MODE").isEmpty());
}

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

TEST_P (ReaperBadInputTest, NothingCrashesOrLeaks)
{
    const auto& c = GetParam();
    World world;
    {
        // "Desk Card" occurs in no expected label, so a bridge that fell back to this function's
        // answer would fail the cases that compare labels.
        ReaperHost bridge ([] { return juce::String ("Desk Card"); });
        c.arrange (world, bridge);
        c.check (world, bridge);
    }
    // The inner scope has ended, so the bridge has released what it held. A count above 1 means a
    // leaked reference and one below 1 means a release too many.
    EXPECT_EQ (world.context.references, 1);
    // The totals are compared as well, so that each reference taken was given back exactly once,
    // however often the bridge asked.
    EXPECT_EQ (world.context.addRefs, world.context.releases);
    EXPECT_EQ (world.claimsEverything.references, 1);
    EXPECT_EQ (world.claimsEverythingWithNull.references, 1);
    EXPECT_EQ (world.okWithoutPointer.references, 1);
    EXPECT_EQ (world.failureWithPointer.references, 1);
}

// The track rows fix how doubles are read. NaN and negative values count as off for arm and
// monitor, infinity and 1e300 as on. An input of 2147483647 or more, or of -2147483648, gives no
// label instead of an overflowing conversion. -0.5 is cut to 0, the first channel, and 7 has no
// name in the record and becomes "Input 8", because labels count from 1.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    ReaperBadInputTest,
    ::testing::Values (
        BadCase { "values are NaN", withTrackValues (notANumber, notANumber, notANumber), expectTrack (false, false, "") },
        BadCase { "values are infinite", withTrackValues (infinity, infinity, infinity), expectTrack (true, true, "") },
        BadCase { "values are minus infinity", withTrackValues (-infinity, -infinity, -infinity), expectTrack (false, false, "") },
        BadCase { "values are huge", withTrackValues (1e300, 1e300, 1e300), expectTrack (true, true, "") },
        BadCase { "values are hugely negative", withTrackValues (-1e300, -1e300, -1e300), expectTrack (false, false, "") },
        BadCase { "input just past int", withTrackValues (1, 1, 2147483648.0), expectTrack (true, true, "") },
        BadCase { "input at the int limit", withTrackValues (1, 1, 2147483647.0), expectTrack (true, true, "") },
        BadCase { "input at the negative limit", withTrackValues (1, 1, -2147483648.0), expectTrack (true, true, "") },
        BadCase { "small negative input is cut to channel 1", withTrackValues (1, 1, -0.5), expectTrack (true, true, "USB Mic (Mic L)") },
        BadCase { "channel name is null", withTrackValues (1, 1, 7), expectTrack (true, true, "USB Mic (Input 8)") },
        BadCase { "channel name without a terminating zero",
                  [] (World& w, ReaperHost& bridge) {
                      w.record.unterminatedChannel = 0;
                      connect (w, bridge);
                  },
                  [] (World&, const ReaperHost& bridge) {
                      const auto s = bridge.trackInputState();
                      // The name never ends by itself, so the bridge has to stop at the size of
                      // its own buffer. Exactly 256 characters may arrive, and anything read
                      // beyond them would make the label longer.
                      EXPECT_EQ (s.label, "USB Mic (" + juce::String::repeatedString ("x", 256) + ")");
                  } },
        BadCase { "device text fills its buffer",
                  [] (World& w, ReaperHost& bridge) {
                      w.record.deviceInfo["IDENT_IN"] = "Card";
                      w.record.deviceInfoFillsWholeBuffer = true;
                      connect (w, bridge);
                  },
                  [] (World&, const ReaperHost& bridge) {
                      const auto ident = bridge.deviceInfo ("IDENT_IN");
                      // The fake leaves no terminating zero, and the result is still cut to 511
                      // characters, which with a terminator fill 512 bytes. The label below must
                      // use this same shortened text.
                      EXPECT_EQ (ident.length(), 511);
                      EXPECT_TRUE (ident.startsWith ("Card"));
                      EXPECT_EQ (bridge.trackInputState().label, ident + " (Mic L)");
                  } },
        BadCase { "device text is not UTF-8",
                  [] (World& w, ReaperHost& bridge) {
                      // Neither 0xff nor 0xfe can occur in UTF-8. Each is replaced by U+FFFD,
                      // whose three bytes are EF BF BD, so two replacement characters are expected
                      // and "Card " stays as it was.
                      w.record.deviceInfo["IDENT_IN"] = "Card \xff\xfe";
                      connect (w, bridge);
                  },
                  [] (World&, const ReaperHost& bridge) {
                      EXPECT_EQ (bridge.deviceInfo ("IDENT_IN"), juce::String::fromUTF8 ("Card \xEF\xBF\xBD\xEF\xBF\xBD"));
                  } },
        BadCase { "every attribute fails",
                  [] (World& w, ReaperHost& bridge) {
                      // With no device attributes left, the label loses its device part and the
                      // brackets, and only the channel name remains.
                      w.record.deviceInfo.clear();
                      connect (w, bridge);
                  },
                  [] (World&, const ReaperHost& bridge) {
                      // No mode: the default device is not asked, so the label is the channel.
                      EXPECT_EQ (bridge.trackInputState().label, "Mic L");
                  } },
        BadCase { "project text fills its buffer",
                  [] (World& w, ReaperHost& bridge) {
                      // The path ends in a slash before the filler text starts, so the overlong
                      // last part is dropped and the folder in front of it is still found.
                      w.record.projectFiles = { "/music/shows/" };
                      w.record.projectTextFillsWholeBuffer = true;
                      connect (w, bridge);
                  },
                  [] (World&, const ReaperHost& bridge) { EXPECT_EQ (bridge.projectFile().getFullPathName(), "/music/shows"); } },
        BadCase { "project text is not UTF-8",
                  [] (World& w, ReaperHost& bridge) {
                      // 0xc3 opens a two-byte character, but the "w" after it cannot continue one.
                      // Only that single byte is replaced and "ws" survives. The expected path has
                      // no "friday.rpp", since projectFile gives the folder that holds the
                      // project.
                      w.record.projectFiles = { "/music/sh\xc3ws/friday.rpp" };
                      connect (w, bridge);
                  },
                  [] (World&, const ReaperHost& bridge) {
                      EXPECT_EQ (bridge.projectFile().getFullPathName(), juce::String::fromUTF8 ("/music/sh\xEF\xBF\xBDws"));
                  } },
        BadCase { "EnumProjects answers null at once",
                  [] (World& w, ReaperHost& bridge) {
                      w.record.projectFiles.clear();
                      connect (w, bridge);
                  },
                  [] (World& w, const ReaperHost& bridge) {
                      EXPECT_EQ (bridge.projectFile(), juce::File());
                      // Two calls and no more: the bridge gives up after the second null and does
                      // not go on looking for further projects.
                      EXPECT_EQ (w.record.enumProjectsCalls, 2);
                  } },
        BadCase { "getReaperApi finds nothing",
                  [] (World& w, ReaperHost& bridge) {
                      // The interface itself is handed over, but no function can be looked up
                      // through it. The bridge must then answer as if there were no REAPER at all.
                      w.reaper.functions.clear();
                      connect (w, bridge);
                  },
                  expectNothingFound },
        BadCase { "a context that hands itself out for every id",
                  [] (World& w, ReaperHost& bridge) { bridge.setIHostApplication (&w.claimsEverything); },
                  expectNothingFound },
        BadCase { "a context that says yes to every id with nothing",
                  [] (World& w, ReaperHost& bridge) { bridge.setIHostApplication (&w.claimsEverythingWithNull); },
                  expectNothingFound },
        BadCase { "a context claiming everything after REAPER",
                  [] (World& w, ReaperHost& bridge) {
                      // A working connection comes first. The later context must not replace it,
                      // so the track is still read from the fake REAPER and the label is
                      // unchanged.
                      connect (w, bridge);
                      bridge.setIHostApplication (&w.claimsEverything);
                  },
                  expectTrack (true, true, "USB Mic (Mic L)") },
        BadCase { "success without an interface",
                  [] (World& w, ReaperHost& bridge) {
                      connect (w, bridge);
                      // Success with a null pointer must neither be used nor clear the connection
                      // made one line earlier.
                      bridge.setIHostApplication (&w.okWithoutPointer);
                  },
                  expectTrack (true, true, "USB Mic (Mic L)") },
        BadCase { "failure with a pointer",
                  [] (World& w, ReaperHost& bridge) { bridge.setIHostApplication (&w.failureWithPointer); },
                  expectNothingFound }),
    [] (const auto& caseInfo) { return pk::test::caseName (caseInfo.param.name); });
