// The REAPER bridge against a fake REAPER: the track's record input as the mic panel sees it,
// the project's folder, and the references the bridge holds on the host's objects.

#include "FakeReaperHost.h"

#include "processor/PluginProcessor.h"

#include "CaseNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Plonkwerk;
using pk::test::FakePlainContext;
using pk::test::FakeReaper;
using pk::test::FakeReaperContext;
using pk::test::FakeReaperRecord;

namespace
{
// An armed, monitored track recording the first channel of a named device, in one saved project.
FakeReaperRecord typicalRecord()
{
    // Fields left alone here keep the fake's defaults, and the tables below lean on them: with
    // nothing changed, the track reads as armed and monitored on channel 0, and the plug-in sits
    // in the first project.
    FakeReaperRecord r;
    r.channelNames = { { 0, "Mic L" }, { 1, "Mic R" }, { 512, "Loopback 1" } };
    // The device's name is the part in brackets: the bridge turns this identifier into "USB Audio
    // CODEC", and a label becomes "USB Audio CODEC (Mic L)".
    r.deviceInfo = { { "MODE", "ALSA" }, { "IDENT_IN", "Microphone (USB Audio CODEC)" } };
    r.projectFiles = { "/music/shows/friday.rpp" };
    return r;
}

// Builds the chain a bridge talks to: the context leads to the fake REAPER, which answers from the
// record. Members are constructed in declaration order, so the record must stay first and the
// context last. The fake works on this very record, not a copy, so tests can change it, or read
// its call counter, after construction.
struct FakeSetup
{
    explicit FakeSetup (FakeReaperRecord r = typicalRecord()) : record (std::move (r)) {}
    FakeReaperRecord record;
    FakeReaper reaper { record };
    FakeReaperContext context { reaper };
};

// Serves as the bridge's callback that names the capture device. The text occurs nowhere in the
// fake record, so "Desk Card" in a label shows that the bridge fell back to asking it.
juce::String deskCardName()
{
    return "Desk Card";
}

struct TrackCase
{
    const char* name;
    std::function<void (FakeSetup&)> change;
    // 1 when the track could be read, even if it has no usable input; 0 when it couldn't, and then
    // the label is empty and the flags below stay at true.
    int kind;
    const char* label;
    bool hasInput, armed, monitoring;
};

class TrackInputStateTest : public ::testing::TestWithParam<TrackCase>
{
};
} // namespace

TEST_P (TrackInputStateTest, ReadsTheTrackThroughTheFunctionsItFound)
{
    const auto& c = GetParam();
    FakeSetup fake;
    // The change comes before the context is handed over, because that is when the bridge looks up
    // REAPER's functions; one erased afterwards would not count as missing.
    c.change (fake);
    ReaperHost bridge (deskCardName);
    bridge.setIHostApplication (&fake.context);

    const auto source = bridge.trackInputState();
    EXPECT_EQ (source.kind, c.kind);
    EXPECT_EQ (source.label, juce::String (c.label));
    EXPECT_EQ (source.hasInput, c.hasInput);
    EXPECT_EQ (source.armed, c.armed);
    EXPECT_EQ (source.monitoring, c.monitoring);
    // Not a column of the table: the bridge reports the device as open in every case here, even
    // with the input off or no function found.
    EXPECT_TRUE (source.deviceOpen);
}

const auto noChange = [] (FakeSetup&) {};
// The returned lambda keeps the pointer, not a copy of the text, so name must outlive the case;
// the string literals passed below do.
const auto withoutFunction = [] (const char* name) { return [name] (FakeSetup& f) { f.reaper.functions.erase (name); }; };

// The record input is one number, cut to an integer: 1.9 becomes 1, "Mic R". Below zero means no
// input, and 0x1000 marks MIDI, which counts as none. 0x400 marks a stereo pair starting at the
// channel in the low bits: 0x400 | 600 is 1624, which gives channels 600 and 601. Channels without
// a name are numbered from one, hence "Input 601 / Input 602". From 512 up the device's name is
// left out, and so is a device name the channel name already contains, whatever its case.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    TrackInputStateTest,
    ::testing::Values (
        TrackCase { "armed monitored named", noChange, 1, "USB Audio CODEC (Mic L)", true, true, true },
        TrackCase { "stereo pair", [] (FakeSetup& f) { f.record.recInput = 0x400; }, 1, "USB Audio CODEC (Mic L / Mic R)", true, true, true },
        TrackCase { "unnamed channel", [] (FakeSetup& f) { f.record.recInput = 5; }, 1, "USB Audio CODEC (Input 6)", true, true, true },
        TrackCase { "device already in channel name",
                    [] (FakeSetup& f) { f.record.channelNames[0] = "usb audio codec 1"; },
                    1, "usb audio codec 1", true, true, true },
        TrackCase { "unarmed", [] (FakeSetup& f) { f.record.recArm = 0.0; }, 1, "USB Audio CODEC (Mic L)", true, false, true },
        TrackCase { "arm just under a half", [] (FakeSetup& f) { f.record.recArm = 0.49; }, 1, "USB Audio CODEC (Mic L)", true, false, true },
        TrackCase { "arm at a half", [] (FakeSetup& f) { f.record.recArm = 0.5; }, 1, "USB Audio CODEC (Mic L)", true, true, true },
        TrackCase { "monitoring off", [] (FakeSetup& f) { f.record.recMon = 0.0; }, 1, "USB Audio CODEC (Mic L)", true, true, false },
        TrackCase { "monitoring automatic", [] (FakeSetup& f) { f.record.recMon = 2.0; }, 1, "USB Audio CODEC (Mic L)", true, true, true },
        TrackCase { "input off", [] (FakeSetup& f) { f.record.recInput = -1.0; }, 1, "", false, true, true },
        TrackCase { "MIDI input", [] (FakeSetup& f) { f.record.recInput = 0x1000 + 3; }, 1, "", false, true, true },
        TrackCase { "input 512 names no device", [] (FakeSetup& f) { f.record.recInput = 512; }, 1, "Loopback 1", true, true, true },
        TrackCase { "stereo input above 512", [] (FakeSetup& f) { f.record.recInput = 0x400 | 600; }, 1, "Input 601 / Input 602", true, true, true },
        TrackCase { "fractional input is cut", [] (FakeSetup& f) { f.record.recInput = 1.9; }, 1, "USB Audio CODEC (Mic R)", true, true, true },
        TrackCase { "default input asks the capture device",
                    [] (FakeSetup& f) { f.record.deviceInfo["IDENT_IN"] = "Default In"; },
                    1, "Desk Card (Mic L)", true, true, true },
        TrackCase { "missing identifier asks the capture device",
                    [] (FakeSetup& f) { f.record.deviceInfo.erase ("IDENT_IN"); },
                    1, "Desk Card (Mic L)", true, true, true },
        TrackCase { "default input with ASIO",
                    [] (FakeSetup& f) {
                        // With ASIO the capture device isn't asked about a default input, so the
                        // label is the bare channel name, not "Desk Card (Mic L)" as under ALSA.
                        f.record.deviceInfo = { { "MODE", "ASIO" }, { "IDENT_IN", "default" } };
                    },
                    1, "Mic L", true, true, true },
        TrackCase { "default input with the dummy device",
                    [] (FakeSetup& f) {
                        f.record.deviceInfo = { { "MODE", "Dummy Audio" }, { "IDENT_IN", "default" } };
                    },
                    1, "Mic L", true, true, true },
        TrackCase { "default input without a mode",
                    [] (FakeSetup& f) { f.record.deviceInfo = { { "IDENT_IN", "default" } }; },
                    1, "Mic L", true, true, true },
        TrackCase { "ValidatePtr2 says no", [] (FakeSetup& f) { f.record.trackIsValid = false; }, 0, "", true, true, true },
        TrackCase { "no track holds the plug-in", [] (FakeSetup& f) { f.record.hasParentTrack = false; }, 0, "", true, true, true },
        TrackCase { "without GetMediaTrackInfo_Value", withoutFunction ("GetMediaTrackInfo_Value"), 0, "", true, true, true },
        TrackCase { "without ValidatePtr2", withoutFunction ("ValidatePtr2"), 0, "", true, true, true },
        TrackCase { "without GetInputChannelName", withoutFunction ("GetInputChannelName"), 1, "USB Audio CODEC (Input 1)", true, true, true },
        TrackCase { "without GetAudioDeviceInfo", withoutFunction ("GetAudioDeviceInfo"), 1, "Mic L", true, true, true },
        TrackCase { "without EnumProjects", withoutFunction ("EnumProjects"), 1, "USB Audio CODEC (Mic L)", true, true, true },
        TrackCase { "without any function",
                    [] (FakeSetup& f) { f.reaper.functions.clear(); },
                    0, "", true, true, true }),
    [] (const auto& caseInfo) { return pk::test::caseName (caseInfo.param.name); });

TEST (ReaperBridge, OutsideReaperEverythingIsDefault)
{
    FakePlainContext otherHost;
    // The casts give both entries one type, without which the braced list couldn't be deduced. A
    // null context and a host without REAPER's interface must lead to the same defaults, and the
    // flags default to true.
    for (auto* context : { (Steinberg::FUnknown*) nullptr, (Steinberg::FUnknown*) &otherHost })
    {
        ReaperHost bridge (deskCardName);
        bridge.setIHostApplication (context);
        const auto source = bridge.trackInputState();
        EXPECT_EQ (source.kind, 0);
        EXPECT_TRUE (source.label.isEmpty());
        EXPECT_TRUE (source.hasInput && source.armed && source.monitoring && source.deviceOpen);
        EXPECT_EQ (bridge.projectFile(), juce::File());
        EXPECT_TRUE (bridge.deviceInfo ("MODE").isEmpty());
    }
    // Both bridges are gone by now. The failed query must leave no reference behind, so the count
    // is back at the one the context starts with.
    EXPECT_EQ (otherHost.references, 1);
}

TEST (ReaperBridge, DeviceInfoGivesTheAttributeText)
{
    FakeSetup fake;
    fake.record.deviceInfo["SRATE"] = "48000";
    ReaperHost bridge (deskCardName);
    bridge.setIHostApplication (&fake.context);
    EXPECT_EQ (bridge.deviceInfo ("MODE"), "ALSA");
    EXPECT_EQ (bridge.deviceInfo ("SRATE"), "48000");
    EXPECT_EQ (bridge.deviceInfo ("BSIZE"), ""); // REAPER answers false
    EXPECT_EQ (bridge.deviceInfo ("IDENT_IN"), "Microphone (USB Audio CODEC)");
}

namespace
{
struct ProjectCase
{
    const char* name;
    std::function<void (FakeReaperRecord&)> change;
    const char* expectedFolder; // "" for the empty file
};

class ProjectFileTest : public ::testing::TestWithParam<ProjectCase>
{
};

// Gives each project a folder named after its index, so the folder the bridge returns tells which
// project it picked: index 1023 is "/music/p1023".
std::vector<std::string> manyProjects (int count)
{
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i)
        files.push_back ("/music/p" + std::to_string (i) + "/show.rpp");
    return files;
}
} // namespace

TEST_P (ProjectFileTest, GivesTheFolderOfThePluginsProject)
{
    const auto& c = GetParam();
    auto record = typicalRecord();
    c.change (record);
    // The setup works on its own copy of the record, so the call counter has to be read from
    // fake.record; the local one stays untouched.
    FakeSetup fake (record);
    ReaperHost bridge (deskCardName);
    bridge.setIHostApplication (&fake.context);

    const auto folder = bridge.projectFile();
    if (juce::String (c.expectedFolder).isEmpty())
        EXPECT_EQ (folder, juce::File()) << folder.getFullPathName();
    else
        EXPECT_EQ (folder.getFullPathName(), juce::String (c.expectedFolder));
    EXPECT_LE (fake.record.enumProjectsCalls, 1025);
}

// The bridge looks for the plug-in's parent project among the open ones, and turns to the current
// project when there is no parent or the search doesn't find it. The chosen project's text is
// trimmed and must be an absolute path; its folder is the answer, and otherwise the empty file. In
// the record, -1 as parentProject means no parent and -2 a parent that isn't in the list.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    ProjectFileTest,
    ::testing::Values (
        ProjectCase { "saved project", [] (FakeReaperRecord&) {}, "/music/shows" },
        ProjectCase { "second open project",
                      [] (FakeReaperRecord& r) {
                          r.projectFiles = { "/music/a/one.rpp", "/music/b/two.rpp" };
                          r.parentProject = 1;
                      },
                      "/music/b" },
        ProjectCase { "unsaved project",
                      [] (FakeReaperRecord& r) {
                          // The parent is found at index 0 with no path yet. That settles it: the
                          // answer is empty and must not be /music/b, the folder of the current
                          // project.
                          r.projectFiles = { "", "/music/b/two.rpp" };
                          r.currentProject = 1;
                      },
                      "" },
        ProjectCase { "relative text", [] (FakeReaperRecord& r) { r.projectFiles = { "shows/friday.rpp" }; }, "" },
        ProjectCase { "home-relative text", [] (FakeReaperRecord& r) { r.projectFiles = { "~/friday.rpp" }; }, "" },
        ProjectCase { "blank text", [] (FakeReaperRecord& r) { r.projectFiles = { "  \t " }; }, "" },
        ProjectCase { "padded text is trimmed",
                      [] (FakeReaperRecord& r) { r.projectFiles = { "  /music/late show/friday.rpp \n" }; },
                      "/music/late show" },
        ProjectCase { "last project searched",
                      [] (FakeReaperRecord& r) {
                          r.projectFiles = manyProjects (1500);
                          // Index 1023 is the 1024th project and the last within reach. A search
                          // one step shorter would fall back to the current project and give
                          // /music/p0.
                          r.parentProject = 1023;
                          r.currentProject = 0;
                      },
                      "/music/p1023" },
        ProjectCase { "more than 1024 projects fall back to the current",
                      [] (FakeReaperRecord& r) {
                          r.projectFiles = manyProjects (1500);
                          r.parentProject = 1400;
                          r.currentProject = 7;
                      },
                      "/music/p7" },
        ProjectCase { "no parent project gives the current",
                      [] (FakeReaperRecord& r) {
                          r.projectFiles = { "/music/a/one.rpp", "/music/b/two.rpp" };
                          r.parentProject = -1;
                          r.currentProject = 1;
                      },
                      "/music/b" },
        ProjectCase { "parent not among the open projects",
                      [] (FakeReaperRecord& r) {
                          r.projectFiles = { "/music/a/one.rpp", "/music/b/two.rpp" };
                          r.parentProject = -2;
                          r.currentProject = 0;
                      },
                      "/music/a" },
        ProjectCase { "no current project either",
                      [] (FakeReaperRecord& r) {
                          r.parentProject = -2;
                          r.currentProject = -1;
                      },
                      "" }),
    [] (const auto& caseInfo) { return pk::test::caseName (caseInfo.param.name); });

TEST (ReaperBridge, ProjectSearchStopsAtTheFirstNullAnswer)
{
    FakeSetup fake;
    fake.record.projectFiles = { "/music/a/one.rpp", "/music/b/two.rpp" };
    fake.record.parentProject = -2;
    ReaperHost bridge (deskCardName);
    bridge.setIHostApplication (&fake.context);
    EXPECT_EQ (bridge.projectFile().getFullPathName(), "/music/a");
    EXPECT_EQ (fake.record.enumProjectsCalls, 2 + 1 + 1); // two projects, the null, the current

    // Calling the same bridge again starts a new search, so the first answer isn't reused; the
    // counter is cleared to count this search alone.
    fake.record.enumProjectsCalls = 0;
    fake.record.projectFiles = manyProjects (2000);
    fake.record.parentProject = 1999;
    fake.record.currentProject = 3;
    EXPECT_EQ (bridge.projectFile().getFullPathName(), "/music/p3");
    EXPECT_EQ (fake.record.enumProjectsCalls, 1024 + 1);
}

TEST (ReaperBridge, HoldsOneReferenceAndReleasesItOnce)
{
    // Declared outside the inner block so that it outlives the bridge and its counts can still be
    // checked after the bridge's destructor.
    FakeSetup first;
    {
        ReaperHost bridge (deskCardName);
        bridge.setIHostApplication (&first.context);
        EXPECT_EQ (first.context.references, 2);

        // The same context again: still one reference of the bridge's.
        bridge.setIHostApplication (&first.context);
        EXPECT_EQ (first.context.references, 2);
        // Taking and releasing more than once on the way is allowed; what counts is the
        // difference, which has to stay at one.
        EXPECT_EQ (first.context.addRefs - first.context.releases, 1);
    }
    EXPECT_EQ (first.context.references, 1); // released on destruction
    EXPECT_EQ (first.context.addRefs, first.context.releases);
}

TEST (ReaperBridge, AContextWithoutReaperKeepsTheFunctionsFoundBefore)
{
    FakeSetup fake;
    FakePlainContext otherHost;
    ReaperHost bridge (deskCardName);
    bridge.setIHostApplication (&fake.context);
    bridge.setIHostApplication (&otherHost);
    bridge.setIHostApplication (nullptr);

    EXPECT_EQ (bridge.trackInputState().label, "USB Audio CODEC (Mic L)");
    EXPECT_EQ (bridge.projectFile().getFullPathName(), "/music/shows");
    EXPECT_EQ (fake.context.references, 2);
    EXPECT_EQ (otherHost.references, 1);
}

TEST (ReaperBridge, ANewReaperContextReplacesTheOld)
{
    FakeSetup older;
    ReaperHost bridge (deskCardName);
    bridge.setIHostApplication (&older.context);
    {
        auto record = typicalRecord();
        record.recArm = 0.0;
        FakeSetup newer (record); // its functions now answer
        bridge.setIHostApplication (&newer.context);
        EXPECT_EQ (older.context.references, 1);
        EXPECT_EQ (newer.context.references, 2);
        EXPECT_FALSE (bridge.trackInputState().armed);

        // Must happen before the block ends: the newer setup dies there while the bridge lives on,
        // and without the reset the bridge's destructor would release a destroyed context.
        // Afterwards the bridge answers as it does outside REAPER.
        bridge.reset();
        EXPECT_EQ (newer.context.references, 1);
        EXPECT_EQ (bridge.trackInputState().kind, 0);
        EXPECT_EQ (bridge.projectFile(), juce::File());
        EXPECT_TRUE (bridge.deviceInfo ("MODE").isEmpty());
    }
    // A bridge after reset releases nothing more when it goes.
    EXPECT_EQ (older.context.addRefs, older.context.releases);
}

TEST (ReaperBridge, TheProcessorForwardsTheHostContextToItsHooks)
{
    FakeSetup fake;
    {
        PlonkwerkAudioProcessor processor;
        juce::VST3ClientExtensions& extensions = processor; // how JUCE's VST3 wrapper sees it
        extensions.setIHostApplication (&fake.context);

        // The test sets neither hook itself, so the processor must have tied both to its bridge.
        const auto source = processor.micSourceProvider();
        EXPECT_EQ (source.kind, 1);
        EXPECT_EQ (source.label, "USB Audio CODEC (Mic L)");
        EXPECT_EQ (processor.hostProjectFileProvider().getFullPathName(), "/music/shows");
        EXPECT_EQ (fake.context.references, 2);
    }
    EXPECT_EQ (fake.context.references, 1);
}

TEST (ReaperBridge, InterfaceIdIsInThisPlatformsByteOrder)
{
#if COM_COMPATIBLE
    // Both tables hold the same id. In this one the first four bytes are reversed and the next two
    // pairs swapped; the last eight are the same. A wrong order would make the query for REAPER's
    // interface fail, and the bridge would act as if it were in another host.
    const unsigned char expected[16] = { 0x36, 0x5E, 0x65, 0x79, 0xEE, 0x77, 0x67, 0x42,
                                         0xA5, 0x73, 0xFE, 0xF7, 0x49, 0x12, 0xC2, 0x7C };
#else
    const unsigned char expected[16] = { 0x79, 0x65, 0x5E, 0x36, 0x77, 0xEE, 0x42, 0x67,
                                         0xA5, 0x73, 0xFE, 0xF7, 0x49, 0x12, 0xC2, 0x7C };
#endif
    EXPECT_EQ (std::memcmp (reaper::IReaperHostApplication_iid, expected, 16), 0);
}
