// The mic panel's texts: channel names from REAPER's record-input bits, short device names,
// the label, the device label for REAPER's default input, and the status line of each program.

#include "processor/host/HostText.h"
#include "processor/host/MicTexts.h"

#include "CaseNames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Plonkwerk;

namespace
{
// Goes through fromUTF8 because juce::String's plain const char* constructor expects ASCII, and
// several tables below hold multi-byte text such as "K\xc3\xb6rg".
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// The returned lookup owns a copy of the map, so it stays usable after the argument is gone. An
// index without an entry gives an empty string, which channelDisplayName has to replace with a
// numbered name.
ChannelNameLookup namesFrom (std::map<int, juce::String> names)
{
    return [names] (int index) {
        const auto found = names.find (index);
        return found == names.end() ? juce::String() : found->second;
    };
}

struct ChannelCase
{
    const char* name;
    int recordInput;
    // When false, the test passes a default-constructed lookup, so the expected name must come
    // from the number alone, counted from one: channel 3 is "Input 4".
    bool withLookup;
    const char* expected;
};

// Adds no state; TEST_P needs a class that carries the parameter type.
class ChannelDisplayNameTest : public ::testing::TestWithParam<ChannelCase>
{
};

} // namespace

TEST_P (ChannelDisplayNameTest, FollowsTheRecordInputBits)
{
    const auto& c = GetParam();
    // Channel 1 has a padded name, channel 2 only blanks, channel 4 and 5 plain names.
    const auto lookup = namesFrom ({ { 0, "In A" }, { 1, "  Left Mic  " }, { 2, "   " }, { 4, "Line 5" }, { 5, "Line 6" } });
    EXPECT_EQ (channelDisplayName (c.recordInput, c.withLookup ? lookup : ChannelNameLookup()), utf8 (c.expected));
}

// The rows fix the order of the decisions. A negative value or the MIDI bit gives no name, even
// with the stereo bit set; then 0x800 beats 0x400; then each channel of a pair falls back by
// itself, as in "Left Mic / Input 3". The second channel of a pair is not wrapped by the mask, so
// 0x3FF with 0x400 ends in "Input 1025". GoogleTest wants unique test names without blanks, so the
// row names pass through caseName and must stay distinct after it.
INSTANTIATE_TEST_SUITE_P (
    Bits,
    ChannelDisplayNameTest,
    ::testing::Values (ChannelCase { "negative is no input", -1, true, "" },
                       ChannelCase { "very negative", -100000, true, "" },
                       ChannelCase { "MIDI bit", 0x1000 + 3, true, "" },
                       ChannelCase { "MIDI bit with stereo", 0x1000 | 0x400 | 4, true, "" },
                       ChannelCase { "plain channel", 0, true, "In A" },
                       ChannelCase { "name is trimmed", 1, true, "Left Mic" },
                       ChannelCase { "blank name falls back", 2, true, "Input 3" },
                       ChannelCase { "missing name falls back", 3, true, "Input 4" },
                       ChannelCase { "no lookup", 3, false, "Input 4" },
                       ChannelCase { "stereo pair", 0x400 + 4, true, "Line 5 / Line 6" },
                       ChannelCase { "stereo pair without names", 0x400 + 2, false, "Input 3 / Input 4" },
                       ChannelCase { "stereo pair with one blank", 0x400 + 1, true, "Left Mic / Input 3" },
                       ChannelCase { "multichannel", 0x800 + 4, true, "Line 5 + more" },
                       ChannelCase { "multichannel wins over stereo", 0x800 | 0x400 | 4, true, "Line 5 + more" },
                       ChannelCase { "bits above the channel are masked", 0x2000 | 0x400 | 4, true, "Line 5 / Line 6" },
                       ChannelCase { "last channel of the mask", 0x3FF, false, "Input 1024" },
                       ChannelCase { "pair past the last channel", 0x400 | 0x3FF, false, "Input 1024 / Input 1025" },
                       ChannelCase { "channel 512 is named too", 512, false, "Input 513" }),
    [] (const auto& caseInfo) { return pk::test::caseName (caseInfo.param.name); });

TEST (MicTexts, TidyDeviceNameKeepsTheBracketedDevice)
{
    // The outer blanks go first, then the text between the first " (" and a ")" at the very end is
    // taken and trimmed again. That order explains " (USB Mic)": once trimmed it starts with the
    // bracket, no " (" is left, and the brackets stay. When the bracket holds nothing but blanks,
    // the whole trimmed name is the result, so a device with a name does not end up without one.
    const std::pair<const char*, const char*> cases[] = {
        { "Microphone (USB Mic)", "USB Mic" },
        { "  Microphone (USB Audio CODEC)  ", "USB Audio CODEC" },
        { "Line In ( Scarlett 2i2 )", "Scarlett 2i2" },
        { "Microphone ()", "Microphone ()" },       // blank bracket keeps the name
        { "Microphone (   )", "Microphone (   )" }, // blank after trimming too
        { " (USB Mic)", "(USB Mic)" },              // starts with " (": only trimmed
        { "(USB Mic)", "(USB Mic)" },
        { "USB Mic", "USB Mic" },
        { "  USB Mic \t", "USB Mic" },
        { "Mic (A) (B)", "A) (B" },   // the first " (" and the final ")"
        { "Mic (A) x", "Mic (A) x" }, // no closing bracket at the end
        { "Mic(A)", "Mic(A)" },       // no space before the bracket
        { "", "" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (tidyDeviceName (utf8 (in)), utf8 (out)) << in;

    // Non-ASCII names survive.
    EXPECT_EQ (tidyDeviceName (utf8 ("Mikrofon (K\xc3\xb6rg Mic)")), utf8 ("K\xc3\xb6rg Mic"));
}

TEST (MicTexts, AppendChannelNamesJoinsDeviceAndChannels)
{
    struct Case
    {
        const char* device;
        const char* channels;
        const char* expected;
    };
    // An empty channel text gives an empty label whatever the device is called, and an empty
    // device leaves the channels bare, without brackets. Where the channel text already starts
    // with the device name, ignoring case, it is returned as it stands, so the name is not shown
    // twice.
    const Case cases[] = {
        { "USB Mic", "", "" }, // no channel, no label
        { "", "", "" },
        { "", "Input 1", "Input 1" },
        { "USB Mic", "Input 1 / Input 2", "USB Mic (Input 1 / Input 2)" },
        { "USB Mic", "USB Mic 1", "USB Mic 1" },       // already named
        { "usb mic", "USB MIC Left", "USB MIC Left" }, // in any letter case
        { "Scarlett", "Input 1 + more", "Scarlett (Input 1 + more)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (appendChannelNames (utf8 (c.device), utf8 (c.channels)), utf8 (c.expected)) << c.device << " | " << c.channels;
}

TEST (MicTexts, ReaperDeviceNameUsesTheDefaultCaptureDeviceOnlyForTheDefaultInput)
{
    // Counts the calls of the capture function, which holds it by reference; it has to outlive
    // every copy of that function.
    int asked = 0;
    // The blanks around the name must be trimmed from the result, but the expected "Microphone
    // (Card X)" keeps its bracket: reaperDeviceName does not shorten names the way tidyDeviceName
    // does.
    const std::function<juce::String()> capture = [&asked] {
        ++asked;
        return juce::String ("  Microphone (Card X)  ");
    };
    struct Case
    {
        const char* mode;
        const char* id;
        bool withCapture;
        const char* expected;
        // The capture function may run just once, and only in rows whose result comes from it.
        // Asking and then dropping the answer would fail too.
        int askedCapture;
    };
    // The identifier decides first: anything other than blank, "default" or a text starting with
    // "default " is a named device and is returned trimmed, whatever the mode. For the default
    // input the mode decides next: blank, or containing "asio" or "dummy" in any letter case,
    // gives an empty name without asking. "WaveOut/ASIO bridge" shows that the word may stand
    // anywhere in the mode.
    const Case cases[] = {
        { "WASAPI", "Scarlett 2i2 USB", true, "Scarlett 2i2 USB", 0 },
        { "WASAPI", "  Scarlett 2i2 USB  ", true, "Scarlett 2i2 USB", 0 },
        { "ASIO", "Focusrite USB ASIO", true, "Focusrite USB ASIO", 0 }, // a named id wins even with ASIO
        { "WASAPI", "defaults", true, "defaults", 0 },                   // not "default" nor "default "
        { "WASAPI", "defaultMic", true, "defaultMic", 0 },
        { "WASAPI", "Default In", true, "Microphone (Card X)", 1 },
        { "ALSA", "default", true, "Microphone (Card X)", 1 },
        { "ALSA", "DEFAULT", true, "Microphone (Card X)", 1 },
        { "ALSA", "default (system)", true, "Microphone (Card X)", 1 },
        { "PulseAudio", "", true, "Microphone (Card X)", 1 }, // empty identifier
        { "JACK", "   ", true, "Microphone (Card X)", 1 },
        { "ASIO", "default", true, "", 0 },
        { "asio", "default", true, "", 0 },
        { "WaveOut/ASIO bridge", "", true, "", 0 },
        { "Dummy Audio", "default", true, "", 0 },
        { "dummy", "", true, "", 0 },
        { "", "default", true, "", 0 },        // no mode
        { "   ", "default", true, "", 0 },     // blank mode
        { "WASAPI", "default", false, "", 0 }, // no capture function
    };
    for (const auto& c : cases)
    {
        // Each row starts from zero; without this the "ALSA" row after "Default In" would already
        // count 2.
        asked = 0;
        // The conditional hands over a copy of capture, but the copy still refers to the same
        // counter, so the check below sees its calls.
        EXPECT_EQ (reaperDeviceName (utf8 (c.mode), utf8 (c.id), c.withCapture ? capture : std::function<juce::String()>()),
                   utf8 (c.expected))
            << c.mode << " | " << c.id;
        EXPECT_EQ (asked, c.askedCapture) << c.mode << " | " << c.id;
    }
}

TEST (MicTexts, DeviceStatusTextForEveryRow)
{
    // Sets all five fields by position, and four of them are bools, so a swapped pair would
    // compile unnoticed. In the rows below kind 1 gets the REAPER texts, 2 goes with the
    // standalone program and 0 with another host.
    const auto source = [] (int kind, bool hasInput, bool armed, bool monitoring, bool deviceOpen) {
        MicSource s;
        s.kind = kind;
        s.hasInput = hasInput;
        s.armed = armed;
        s.monitoring = monitoring;
        s.deviceOpen = deviceOpen;
        return s;
    };
    struct Case
    {
        const char* name;
        MicSource source;
        bool audioRunning;
        bool standalone;
        const char* expected;
    };
    // Keeps MicSource's own defaults, the state before anything has been filled in. Such a source
    // must not cause a complaint by itself: only stopped audio gives it a text.
    const MicSource fresh;
    // One text is shown at a time, so the order of the checks matters. In the standalone program
    // stopped audio or a closed device comes before a missing input, while arming and monitoring
    // are ignored. In the plug-in stopped audio comes first, then for kind 1 the input, arming and
    // monitoring in that order: a track that is neither armed nor monitored is told to arm. The
    // plug-in ignores deviceOpen, and for kinds 0 and 2 the other flags as well.
    const Case cases[] = {
        // The standalone program.
        { "fresh, running", fresh, true, true, "" },
        { "fresh, stopped", fresh, false, true, "NO AUDIO DEVICE: pick one in MIC SETTINGS" },
        { "device closed", source (2, true, true, true, false), true, true, "NO AUDIO DEVICE: pick one in MIC SETTINGS" },
        { "device closed, no input", source (2, false, true, true, false), true, true, "NO AUDIO DEVICE: pick one in MIC SETTINGS" },
        { "no input", source (2, false, true, true, true), true, true, "NO MIC: turn on an input in MIC SETTINGS" },
        { "no input, stopped", source (2, false, true, true, true), false, true, "NO AUDIO DEVICE: pick one in MIC SETTINGS" },
        { "input, unarmed ignored", source (2, true, false, false, true), true, true, "" },
        // The plug-in.
        { "plug-in fresh, running", fresh, true, false, "" },
        { "plug-in fresh, stopped", fresh, false, false, "NO AUDIO: is the host's audio device on?" },
        { "REAPER stopped", source (1, true, true, true, true), false, false, "NO AUDIO: is REAPER's audio device on?" },
        { "REAPER stopped, no input", source (1, false, false, false, true), false, false, "NO AUDIO: is REAPER's audio device on?" },
        { "standalone kind in plug-in", source (2, false, false, false, false), true, false, "" },
        { "other host ignores flags", source (0, false, false, false, false), true, false, "" },
        { "REAPER no input", source (1, false, false, false, true), true, false, "NO MIC: set this track's input to your mic" },
        { "REAPER unarmed", source (1, true, false, true, true), true, false, "ARM THIS TRACK to hear the mic" },
        { "REAPER unarmed, unmonitored", source (1, true, false, false, true), true, false, "ARM THIS TRACK to hear the mic" },
        { "REAPER unmonitored", source (1, true, true, false, true), true, false, "TURN ON this track's input monitoring" },
        { "REAPER all set", source (1, true, true, true, true), true, false, "" },
        { "REAPER device closed ignored", source (1, true, true, true, false), true, false, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (deviceStatusText (c.source, c.audioRunning, c.standalone), utf8 (c.expected)) << c.name;
}

TEST (MicTexts, HostTextsAreBoundedAndValidUtf8)
{
    struct Case
    {
        const char* name;
        // A std::string, so that a row can hold a zero byte: "Mic\0tail" is given with its length
        // of 8, where a plain literal would end after "Mic".
        std::string bytes;
        // Counted in bytes, not characters, so it can fall inside a character: "ab\xc3\xb6" with
        // limit 3 loses the last byte.
        size_t limit;
        const char* expected;
    };
    // Text ends at a zero byte or at the limit, whichever comes first. Each byte that belongs to
    // no valid sequence becomes one U+FFFD (EF BF BD), so the three surrogate bytes give three of
    // them. Some literals are split because a hex escape swallows every hex digit that follows:
    // "\xffb" would be read as one escape.
    const Case cases[] = {
        { "plain", std::string ("Mic\0tail", 8), 64, "Mic" },
        { "stops at the limit", "abcdef", 3, "abc" },
        { "zero limit", "abc", 0, "" },
        { "two-byte", "K\xc3\xb6rg", 64, "K\xc3\xb6rg" },
        { "four-byte", "\xf0\x9f\x8e\xa4 mic", 64, "\xf0\x9f\x8e\xa4 mic" },
        { "stray byte", "a\xff"
                        "b",
          64, "a\xEF\xBF\xBD"
              "b" },
        { "lone continuation", "\x80"
                               "a",
          64, "\xEF\xBF\xBD"
              "a" },
        { "cut by the limit", "ab\xc3\xb6", 3, "ab\xEF\xBF\xBD" },
        { "overlong", "\xc0\xaf", 64, "\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "surrogate", "\xed\xa0\x80", 64, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "above U+10FFFF", "\xf4\x90\x80\x80", 64, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
    };
    for (const auto& c : cases)
    {
        // The bytes live in a buffer exactly as long as the limit allows, with no zero after it,
        // so a read past the limit would be seen by the sanitisers.
        std::vector<char> buffer (c.bytes.begin(), c.bytes.end());
        // Only ever shortens: growing the buffer to the limit would add zero bytes and hide a read
        // past the end.
        if (buffer.size() > c.limit)
            buffer.resize (c.limit);
        // An empty vector may return a null data pointer, so "" stands in here and null gets its
        // own check at the end. The length passed is the real one, 8 for the "plain" row and not
        // its limit of 64.
        const auto text = textFromHostBytes (buffer.empty() ? "" : buffer.data(), std::min (c.limit, buffer.size()));
        EXPECT_EQ (text, utf8 (c.expected)) << c.name;
        // The 1 << 20 is just an upper bound; the scan ends at the string's own terminating zero.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), 1 << 20)) << c.name;
    }
    // Null must be caught before the length is believed, since 10 bytes are promised here.
    EXPECT_EQ (textFromHostBytes (nullptr, 10), juce::String());
}
