/*
 * Holds the page's fixed geometry and wording as plain lookups, with no state beyond constant
 * tables. Rectangles are worked out from an index by a start, a step and, where there are rows, a
 * division by the row length; texts come from tables indexed by role or chapter. The text and
 * button lookups clamp their index, while the rectangle functions take any index as it is, so
 * their callers must stay within the widgets that fit.
 */
#include "ui/editor/EditorLayout.h"

#include "ui/look/ComicPalette.h"
#include "ui/look/PageLayout.h"
#include "ui/widgets/BlortBurst.h"

namespace Plonkwerk::UI
{
namespace
{
bool isBlortKind (int kind) noexcept
{
    // Checked before every BlortBurst::specFor call here, so that a kind outside the range gets a
    // fallback colour or label instead of a lookup.
    return kind >= 0 && kind < pk::drop::numBlortKinds;
}

// The ink buttons in the order of InkButtonRole.
const InkButtonSpec inkButtons[] = {
    { "LOAD VOCAL", 3, "load", { 40, 944, 360, 104 }, "Choose a dry vocal file, or drag one anywhere onto the page" },
    { "\xe2\x96\xb6 PLAY DROP", 1, "play", { 34, 1120, 230, 86 }, "Play the drop through the plugin (replaces host audio until it stops). Space" },
    { "\xe2\x96\xa0 STOP", 0, "stop", { 446, 1128, 150, 68 }, "Stop the preview and return to host audio. Space" },
    { "\xe2\xac\x87 EXPORT WAV", 2, "render", { 1230, 1128, 190, 68 }, "Export the drop as a WAV, including its tail" },
    { "\xe2\xac\x87 EXPORT MP3", 2, "renderMp3", { 1432, 1128, 190, 68 }, "Export the drop as an MP3" },
    { "BYPASS", 4, "bypass", { 612, 1128, 170, 68 }, "Hear the dry vocal without the drop" },
    { "LENGTH: AUTO \xe2\x96\xbe", 0, "length", { 798, 1128, 260, 68 }, "How long the drop runs: fitted to the blocks, or a fixed length" },
    { "CLEAR", 5, "clear", { 1074, 1128, 140, 68 }, "Clear the Zorps, the Blorts, or both (the vocal stays). Ctrl+Z brings them back" },
    { "RECORD MIC", 2, "grab", { 420, 944, 360, 104 }, "Record a voice as the vocal: set this track's input to your mic, arm it and turn monitoring on (the MIC panel shows the level), click, speak, click again to stop. Each recording is saved as a WAV in your vocals folder (and kept inside the project), and you're asked to name it" },
    { "INPUT", 6, "input", { 800, 944, 260, 104 }, "INPUT ON passes this track's live sound (your mic, when the track is armed) through the Zorps. A recording turns it OFF so the mic can't feed back; turn it on to hear yourself live" },
    { "LOOP", 6, "loop", { 280, 1128, 150, 68 }, "LOOP ON plays the drop round and round, so you can add and take away Zorps and Blorts while it plays" },
    { "CLEAR ZORPS", 5, "clearZorps", { 1295, 1024, 172, 48 }, "Take every Zorp away (the Blorts stay). Ctrl+Z brings them back" },
    { "CLEAR BLORTS", 5, "clearBlorts", { 1466, 960, 172, 74 }, "Take every Blort away (the Zorps stay). Ctrl+Z brings them back" },
    { "MIC SETTINGS", 0, "micSettings", { 800, 944, 260, 104 }, "Pick the audio device and the input your mic is on" },
};
// This proves only the number of entries, not their order: a new role must go into the enum and
// the table at the same position, or every button after it takes its neighbour's text and place.
static_assert (std::size (inkButtons) == (size_t) InkButtonRole::count);

// Both tab tables need one entry per chapter, in EditorChapter order, because the lookups below
// clamp to numChapters and not to the table's size.
const char* const tabTexts[] = { "1 VOCAL", "2 PRESETS", "3 BLORTS", "4 ZORPS" };
const char* const tabTooltips[] = {
    "Load or record the vocal, and trim it",
    "Pick a preset: your starting point",
    "Add and take away Blorts: the sounds around the vocal",
    "Add and take away Zorps: the effects on the vocal",
};
}

juce::Rectangle<int> chapterTabBounds (int i) noexcept
{
    // The step of 405 is the tab width of 385 plus a gap of 20, so tab 3 runs from 1251 to 1636.
    return { 36 + 405 * i, PageLayout::chapterTabs().getY() + 4, 385, 56 };
}

juce::Rectangle<int> presetCardBounds (int i) noexcept
{
    const auto palette = PageLayout::palette();
    // Card 7 is in column 2 of row 1, which puts it at x 26 + 652 = 678, y 996. The row step
    // equals the card height, so the rows touch.
    return { palette.getX() + 10 + 326 * (i % 5), palette.getY() + 2 + 86 * (i / 5), 316, 86 };
}

juce::Rectangle<int> zorpTileBounds (int j) noexcept
{
    // Position 24 falls in column 6 of row 2: x 1114, y 1024, ending at 1286. The next position
    // would start at 1295, exactly where CLEAR ZORPS stands.
    return { 28 + 181 * (j % 9), 920 + 52 * (j / 9), 172, 48 };
}

juce::Rectangle<int> blortBurstBounds (int k) noexcept
{
    // Burst 7 spans 1286 to 1458; a burst 8 would start at 1466, on top of CLEAR BLORTS.
    return { 26 + 180 * k, 914, 172, 166 };
}

juce::Colour blortBurstColour (int kind) noexcept
{
    return isBlortKind (kind) ? BlortBurst::specFor (kind).colour : ComicPalette::paper;
}

juce::String blortKindLabel (int kind)
{
    return isBlortKind (kind) ? BlortBurst::specFor (kind).label : juce::String ("Sound");
}

const InkButtonSpec& inkButtonSpec (InkButtonRole role) noexcept
{
    // Passing InkButtonRole::count, or anything above it, yields the last entry, MIC SETTINGS, and
    // never reads past the table.
    return inkButtons[juce::jlimit (0, (int) InkButtonRole::count - 1, (int) role)];
}

const char* chapterTabText (int i) noexcept
{
    return tabTexts[juce::jlimit (0, numChapters - 1, i)];
}

const char* chapterTabTooltip (int i) noexcept
{
    return tabTooltips[juce::jlimit (0, numChapters - 1, i)];
}

const char* micMeterTooltip (bool standalone) noexcept
{
    return standalone ? "Your mic's level. Pick the mic in MIC SETTINGS (your audio device's input). Speak into the yellow; drag TRIM to turn the mic up or down (double-click: 0 dB)"
                      : "Your mic's level. The mic is this track's record input: pick it on the track in REAPER, arm the track and turn input monitoring on. Speak into the yellow; drag TRIM to turn the mic up or down (double-click: 0 dB)";
}

const char* vocalBubbleText (bool standalone) noexcept
{
    return standalone ? "Every take is saved in Music > Plonkwerk > Vocals, and you name it!"
                      : "Every take is saved in your Vocals folder. INPUT goes OFF after a take so the mic can't feed back!";
}

const char* presetBubbleText() noexcept
{
    return "A preset is your starting point: it replaces the Zorps and Blorts. Then add or take away single ones!";
}

const char* zorpTileTooltip() noexcept
{
    return "Click to add this Zorp: on the selected Blort, else on the vocal. Lit means it is there; clicking takes it away";
}

} // namespace Plonkwerk::UI
