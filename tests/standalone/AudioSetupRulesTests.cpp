// The pure rules of the desktop program's audio start: the reduced setup, the test for a setup
// that names no device, the output classes and their ranking, and the NO AUDIO notice.

#include "standalone/AudioSetupRules.h"

#include "CaseNames.h"

#include <gtest/gtest.h>

using namespace Plonkwerk;

namespace
{
// Gives a null element for null text, and also for text that does not parse, since parseXML
// returns null then. A typo in a row's XML would therefore run as the "nothing kept" case, and
// could still pass where "<DEVICESETUP/>" is expected.
std::unique_ptr<juce::XmlElement> xml (const char* text)
{
    return text != nullptr ? juce::parseXML (juce::String (text)) : nullptr;
}

struct ReducedCase
{
    // Becomes the test's suffix through caseName. GoogleTest needs these unique within a suite, so
    // two rows must not end up with the same name.
    const char* name;
    const char* kept; // null: nothing kept
    // Compared as serialised text, so the tag's case, the attribute order and the self-closing
    // form all count.
    const char* expected;
};

class ReducedSetupTest : public ::testing::TestWithParam<ReducedCase>
{
};

struct NamesCase
{
    const char* name;
    const char* setup; // null: no element
    bool namesNoDevice;
};

class NoSavedDeviceNamesTest : public ::testing::TestWithParam<NamesCase>
{
};

struct RankCase
{
    const char* name;
    std::vector<const char*> names;
    // An index into names. -1 and an index equal to the list's size both mean that there is no
    // default.
    int defaultIndex;
    // Matched whole and with its case; an empty or absent name puts nothing at the front.
    const char* savedName;
    std::vector<const char*> expected;
};

class RankOutputsTest : public ::testing::TestWithParam<RankCase>
{
};

struct NoticeCase
{
    const char* name;
    const char* error;
    // The whole status text, not just the reason in the brackets.
    const char* expected;
};

class NoAudioNoticeTest : public ::testing::TestWithParam<NoticeCase>
{
};

// Keeps order and repeats, so a row can list a name twice as input and the comparison of the
// result is sensitive to order.
juce::StringArray strings (const std::vector<const char*>& items)
{
    juce::StringArray out;
    for (auto* s : items)
        out.add (s);
    return out;
}
} // namespace

TEST_P (ReducedSetupTest, KeepsTheDeviceTypeAlone)
{
    const auto& c = GetParam();
    const auto kept = xml (c.kept);
    const auto reduced = makeReducedDeviceSetup (kept.get());
    // A null or unusable input must still give an element, so this is checked before the result is
    // dereferenced below.
    ASSERT_NE (reduced, nullptr);
    EXPECT_EQ (reduced->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), juce::String (c.expected));
}

// The root tag is matched without regard to case but written back in capitals. An empty type
// counts as no type, and a type under a foreign root is dropped: PROPERTIES with "ALSA" gives a
// bare DEVICESETUP.
INSTANTIATE_TEST_SUITE_P (
    Kept,
    ReducedSetupTest,
    ::testing::Values (
        ReducedCase { "nothing kept", nullptr, "<DEVICESETUP/>" },
        ReducedCase { "full setup", R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Speakers" audioInputDeviceName="Mic" audioDeviceRate="48000.0" audioDeviceInChans="11"><MIDIINPUT name="Keys"/></DEVICESETUP>)", R"(<DEVICESETUP deviceType="ALSA"/>)" },
        ReducedCase { "tag in lower case", R"(<devicesetup deviceType="JACK" audioDeviceName="Card"/>)", R"(<DEVICESETUP deviceType="JACK"/>)" },
        ReducedCase { "tag in mixed case", R"(<DeviceSetup deviceType="ALSA"/>)", R"(<DEVICESETUP deviceType="ALSA"/>)" },
        ReducedCase { "empty device type", R"(<DEVICESETUP deviceType="" audioOutputDeviceName="Speakers"/>)", "<DEVICESETUP/>" },
        ReducedCase { "no device type", R"(<DEVICESETUP audioOutputDeviceName="Speakers"/>)", "<DEVICESETUP/>" },
        ReducedCase { "another element", R"(<PROPERTIES deviceType="ALSA"/>)", "<DEVICESETUP/>" }),
    [] (const auto& caseInfo) { return pk::test::caseName (caseInfo.param.name); });

// One non-empty name among output, input and the older audioDeviceName is enough for false. The
// device type does not count, and a name attribute that is present but empty is treated like a
// missing one.
TEST_P (NoSavedDeviceNamesTest, LooksAtTheThreeDeviceNames)
{
    const auto& c = GetParam();
    const auto setup = xml (c.setup);
    EXPECT_EQ (hasNoSavedDeviceNames (setup.get()), c.namesNoDevice);
}

INSTANTIATE_TEST_SUITE_P (
    Setups,
    NoSavedDeviceNamesTest,
    ::testing::Values (
        NamesCase { "no element", nullptr, true },
        NamesCase { "bare element", "<DEVICESETUP/>", true },
        NamesCase { "type only", R"(<DEVICESETUP deviceType="ALSA"/>)", true },
        NamesCase { "what JUCE keeps after the reduced start", R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="" audioInputDeviceName=""/>)", true },
        NamesCase { "output named", R"(<DEVICESETUP audioOutputDeviceName="Speakers"/>)", false },
        NamesCase { "input named", R"(<DEVICESETUP audioInputDeviceName="Mic"/>)", false },
        NamesCase { "old single device name", R"(<DEVICESETUP audioDeviceName="Card"/>)", false }),
    [] (const auto& caseInfo) { return pk::test::caseName (caseInfo.param.name); });

// Lower classes rank earlier: 0 for speaker or headphone words, 2 for virtual, digital or cable
// words, 1 for the rest, the empty name included. Words are found anywhere and in any case, and
// class 0 is decided before class 2.
TEST (OutputDeviceClass, SpeakersAndHeadphonesFirstVirtualAndDigitalLast)
{
    struct Row
    {
        const char* name;
        int expected;
    };
    const Row rows[] = {
        { "Speakers (Realtek Audio)", 0 },
        { "HEADPHONES", 0 },
        { "Digital Speaker Out", 0 }, // both words: the speaker wins
        { "sPeAkEr over DIGITAL cable", 0 },
        { "Virtual Cable", 2 },
        { "S/PDIF Digital Out", 2 },
        { "CABLE Input", 2 },
        { "HDA Intel PCH", 1 },
        { "", 1 },
    };
    // All rows share one test, so the name is streamed to tell which one failed.
    for (const auto& row : rows)
        EXPECT_EQ (outputDeviceClass (row.name), row.expected) << row.name;
}

TEST_P (RankOutputsTest, SavedThenDefaultThenClasses)
{
    const auto& c = GetParam();
    EXPECT_EQ (rankOutputDevices (strings (c.names), c.defaultIndex, c.savedName), strings (c.expected));
}

// In the first row "USB DAC" leads as the saved name and "HDMI" follows as index 1; then
// "Speakers" (class 0) comes before "Virtual Cable" (class 2). A name already placed is not added
// again, and within a class the list order stands, so "Cable B" stays ahead of "Cable A".
INSTANTIATE_TEST_SUITE_P (
    Rankings,
    RankOutputsTest,
    ::testing::Values (
        RankCase { "saved name first when present", { "Virtual Cable", "HDMI", "Speakers", "USB DAC" }, 1, "USB DAC", { "USB DAC", "HDMI", "Speakers", "Virtual Cable" } },
        RankCase { "absent saved name starts with the default", { "Virtual Cable", "HDMI", "Speakers" }, 1, "Gone Card", { "HDMI", "Speakers", "Virtual Cable" } },
        RankCase { "saved name matches exactly only", { "Speakers", "HDMI" }, 1, "speakers", { "HDMI", "Speakers" } },
        RankCase { "default index -1 starts with the classes", { "Digital Out", "Line", "Headphones" }, -1, "", { "Headphones", "Line", "Digital Out" } },
        RankCase { "default index past the end", { "Digital Out", "Line", "Headphones" }, 3, "", { "Headphones", "Line", "Digital Out" } },
        RankCase { "saved name is also the default", { "Line", "Speakers" }, 0, "Line", { "Line", "Speakers" } },
        RankCase { "names listed twice appear once", { "Speakers", "Line", "Speakers", "Line" }, 1, "Speakers", { "Speakers", "Line" } },
        RankCase { "each class keeps the list order", { "Cable B", "Line B", "Headphone B", "Cable A", "Line A", "Speaker A" }, -1, "", { "Headphone B", "Speaker A", "Line B", "Line A", "Cable B", "Cable A" } },
        RankCase { "no names", {}, 0, "Speakers", {} }),
    [] (const auto& caseInfo) { return pk::test::caseName (caseInfo.param.name); });

// Runs both steps together: noAudioReason turns the driver's error into a reason, and
// noAudioNoticeText puts it into the notice. An empty reason leaves the brackets out altogether.
TEST_P (NoAudioNoticeTest, GivesTheReasonInCapitals)
{
    const auto& c = GetParam();
    EXPECT_EQ (noAudioNoticeText (noAudioReason (juce::String::fromUTF8 (c.error))), juce::String::fromUTF8 (c.expected));
}

// An error containing "input" anywhere, in any case, gets the fixed speakers reason instead of its
// own words. Otherwise only the outer white space and the closing dots and exclamation marks go:
// "hw:1.0!" keeps its inner dot, and "  Device is busy.!  " ends as "DEVICE IS BUSY". The two line
// breaks in the last row collapse into one space.
INSTANTIATE_TEST_SUITE_P (
    Errors,
    NoAudioNoticeTest,
    ::testing::Values (
        NoticeCase { "input in lower case", "Could not open the input device.", "NO AUDIO: PICK A DEVICE IN OPTIONS (NO SPEAKERS WOULD OPEN)" },
        NoticeCase { "input in capitals", "BAD INPUT CHANNELS", "NO AUDIO: PICK A DEVICE IN OPTIONS (NO SPEAKERS WOULD OPEN)" },
        NoticeCase { "input inside a word", "No inputs or outputs available!", "NO AUDIO: PICK A DEVICE IN OPTIONS (NO SPEAKERS WOULD OPEN)" },
        NoticeCase { "empty error", "", "NO AUDIO: PICK A DEVICE IN OPTIONS" },
        NoticeCase { "only dots and exclamation marks", "..!.!!", "NO AUDIO: PICK A DEVICE IN OPTIONS" },
        NoticeCase { "only white space and marks", "  . ! \n ", "NO AUDIO: PICK A DEVICE IN OPTIONS" },
        NoticeCase { "trailing marks dropped", "  Device is busy.!  ", "NO AUDIO: PICK A DEVICE IN OPTIONS (DEVICE IS BUSY)" },
        NoticeCase { "inner marks stay", "No such device: hw:1.0!", "NO AUDIO: PICK A DEVICE IN OPTIONS (NO SUCH DEVICE: HW:1.0)" },
        NoticeCase { "a line break becomes a space", "Can't open the audio device!\n\nClose other programs.", "NO AUDIO: PICK A DEVICE IN OPTIONS (CAN'T OPEN THE AUDIO DEVICE! CLOSE OTHER PROGRAMS)" }),
    [] (const auto& caseInfo) { return pk::test::caseName (caseInfo.param.name); });
