#pragma once

#include "document/DropRecords.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace Plonkwerk::UI
{

// Where the editor puts its widgets on the 1672 x 1280 page, and what the fixed ones say.
// Rectangles are x, y, width, height in page units.

/** The four chapters of the page. */
enum EditorChapter : int
{
    vocalChapter = 0,
    presetsChapter = 1,
    blortsChapter = 2,
    zorpsChapter = 3,
    numChapters = 4
};

/** Chapter tab i: 36 + 405 i, 258, 385, 56. */
juce::Rectangle<int> chapterTabBounds (int i) noexcept;
/** Preset card i: five to a row at x 26 + 326 (i mod 5), rows at y 910 and 996, 316 x 86. */
juce::Rectangle<int> presetCardBounds (int i) noexcept;
/** The Zorp tile at palette position j: nine to a row at x 28 + 181 (j mod 9), rows at y 920 + 52 (j div 9), 172 x 48. */
juce::Rectangle<int> zorpTileBounds (int j) noexcept;
/** The Blort burst of kind k: 26 + 180 k, 914, 172, 166. */
juce::Rectangle<int> blortBurstBounds (int k) noexcept;
/** A Blort kind's burst colour; paper for a value outside the kinds. */
juce::Colour blortBurstColour (int kind) noexcept;
/** A Blort kind's label ("Whoosh" … "Your sample"); "Sound" for a value outside the kinds. */
juce::String blortKindLabel (int kind);

/** The Zorp kinds in the order of the palette's tiles. */
inline constexpr std::array<std::uint8_t, 25> zorpPaletteOrder { 0, 1, 20, 2, 13, 3, 4, 5, 6, 14, 15, 18, 19, 21, 7, 8, 12, 16, 17, 22, 24, 9, 10, 11, 23 };

/** The editor's fourteen ink buttons, in the order it makes them. */
enum class InkButtonRole : int
{
    loadVocal,
    play,
    stop,
    exportWav,
    exportMp3,
    bypass,
    length,
    clear,
    recordMic,
    input,
    loop,
    clearZorps,
    clearBlorts,
    micSettings,
    count
};

/** What an ink button starts with: its text (UTF-8), style, component id, rectangle and tooltip. */
struct InkButtonSpec
{
    const char* text;
    int style;
    const char* id;
    juce::Rectangle<int> bounds;
    const char* tooltip;
};

const InkButtonSpec& inkButtonSpec (InkButtonRole role) noexcept;

/** The other fixed places and texts. */
struct EditorPlaces
{
    static juce::Rectangle<int> micMeter() noexcept { return { 1076, 918, 570, 158 }; }
    static juce::Rectangle<int> vocalBubble() noexcept { return { 420, 762, 640, 128 }; }
    static juce::Rectangle<int> presetBubble() noexcept { return { 300, 812, 1040, 78 }; }
    static juce::Rectangle<int> noticeBanner() noexcept { return { 640, 338, 830, 38 }; }
    /** The caption tag: drop strip x + 270, drop strip y + 3, 356, 41. */
    static juce::Rectangle<int> caption() noexcept { return { 286, 337, 356, 41 }; }
};

/** The chapter tabs' first texts and tooltips. */
const char* chapterTabText (int i) noexcept;
const char* chapterTabTooltip (int i) noexcept;

/** The mic meter's tooltip in the desktop program or in the plug-in. */
const char* micMeterTooltip (bool standalone) noexcept;
/** The vocal bubble's text in the desktop program or in the plug-in. */
const char* vocalBubbleText (bool standalone) noexcept;
const char* presetBubbleText() noexcept;
const char* zorpTileTooltip() noexcept;

} // namespace Plonkwerk::UI
