// The page as it is built: every widget once at its place, the widgets of each program, the chapter
// it opens on, its size and scale, and what goes first when it closes.

#include "EditorFixture.h"

#include "ui/look/PageLayout.h"

#include <gtest/gtest.h>

#include <map>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
// Pairs a component id with its bounds in page coordinates. The numbers hold at any window scale,
// because the page is scaled by a transform and getBounds doesn't include that. The grids can be
// checked by hand: tiles step 181 across from 28 and 52 down from 920, bursts step 180 from 26,
// and cards step 326 from 26 with a second row 86 lower.
struct Placed
{
    const char* id;
    // "input" and "micSettings" share one rectangle on purpose: at most one of them is visible at
    // a time, depending on the kind of program.
    juce::Rectangle<int> bounds;
};

// Every id the editor gives, with its place on the page.
const Placed placedWidgets[] = {
    { "splash", { 13, 13, 1646, 228 } },
    { "captionTag", { 286, 337, 356, 41 } },
    { "dropStrip", { 16, 334, 1640, 372 } },
    { "closeUps", { 16, 722, 1640, 170 } },
    { "chapter1", { 36, 258, 385, 56 } },
    { "chapter2", { 441, 258, 385, 56 } },
    { "chapter3", { 846, 258, 385, 56 } },
    { "chapter4", { 1251, 258, 385, 56 } },
    { "load", { 40, 944, 360, 104 } },
    { "grab", { 420, 944, 360, 104 } },
    { "input", { 800, 944, 260, 104 } },
    { "micSettings", { 800, 944, 260, 104 } },
    { "mic", { 1076, 918, 570, 158 } },
    { "vocalBubble", { 420, 762, 640, 128 } },
    { "presetBubble", { 300, 812, 1040, 78 } },
    { "clearBlorts", { 1466, 960, 172, 74 } },
    { "clearZorps", { 1295, 1024, 172, 48 } },
    { "play", { 34, 1120, 230, 86 } },
    { "loop", { 280, 1128, 150, 68 } },
    { "stop", { 446, 1128, 150, 68 } },
    { "bypass", { 612, 1128, 170, 68 } },
    { "length", { 798, 1128, 260, 68 } },
    { "clear", { 1074, 1128, 140, 68 } },
    { "render", { 1230, 1128, 190, 68 } },
    { "renderMp3", { 1432, 1128, 190, 68 } },
    { "noticeBanner", { 640, 338, 830, 38 } },
    { "card0", { 26, 910, 316, 86 } },
    { "card4", { 1330, 910, 316, 86 } },
    { "card5", { 26, 996, 316, 86 } },
    { "card9", { 1330, 996, 316, 86 } },
    { "zorp_polish", { 28, 920, 172, 48 } },
    { "zorp_pitch", { 209, 920, 172, 48 } },
    { "zorp_hard_tune", { 390, 920, 172, 48 } },
    { "zorp_doubler", { 1476, 920, 172, 48 } },
    { "zorp_vocoder", { 28, 972, 172, 48 } },
    { "zorp_reverse", { 1295, 972, 172, 48 } },
    { "zorp_rewind", { 1476, 972, 172, 48 } },
    { "zorp_scratch", { 28, 1024, 172, 48 } },
    { "zorp_ghost", { 1114, 1024, 172, 48 } },
    { "blort_whoosh", { 26, 914, 172, 166 } },
    { "blort_reese", { 206, 914, 172, 166 } },
    { "blort_downlifter", { 1106, 914, 172, 166 } },
    { "blort_sample", { 1286, 914, 172, 166 } },
};

// Walks the whole tree below the parent, not only its direct children, so an id used a second time
// deep inside another widget is counted too.
void collectIds (juce::Component& parent, std::map<juce::String, int>& counts)
{
    for (auto* child : parent.getChildren())
    {
        // Components without an id are skipped, but their children are still visited.
        if (child->getComponentID().isNotEmpty())
            ++counts[child->getComponentID()];
        collectIds (*child, counts);
    }
}
}

// Checks the ids in two directions: each listed widget is there once at its place, and no id found
// on the page occurs more than once.
TEST (EditorConstruction, EveryWidgetIdOnceAtItsRectangle)
{
    EditorSession s;
    auto& e = s.editor();

    std::map<juce::String, int> counts;
    collectIds (e.getPage(), counts);

    for (const auto& w : placedWidgets)
    {
        // Looking up an id that isn't in the map adds it with a count of 0, so a missing widget
        // fails here and again in the loop over all counts below.
        EXPECT_EQ (counts[w.id], 1) << w.id;
        auto* c = s.widget (w.id);
        // Ends the test on a missing widget, as the next lines use the pointer.
        ASSERT_NE (c, nullptr) << w.id;
        // Bounds are relative to the parent, so comparing them with page coordinates only makes
        // sense for direct children of the page.
        EXPECT_EQ (c->getParentComponent(), &e.getPage()) << w.id << " is a child of the page itself";
        EXPECT_EQ (c->getBounds(), w.bounds) << w.id;
    }

    // All 25 tiles and 8 bursts, one id each; every id the page holds is there once.
    for (auto kind : zorpPaletteOrder)
        EXPECT_EQ (counts["zorp_" + juce::String (pk::drop::zorpKindId ((pk::drop::ZorpKind) kind))], 1);
    for (int k = 0; k < pk::drop::numBlortKinds; ++k)
        EXPECT_EQ (counts["blort_" + juce::String (pk::drop::blortKindId ((pk::drop::BlortKind) k))], 1);
    // Also covers ids that no table above mentions, as collectIds gathered whatever the page
    // holds.
    for (const auto& [id, n] : counts)
        EXPECT_EQ (n, 1) << id;

    EXPECT_EQ (e.getFooter().getBounds(), PageLayout::footer());
    EXPECT_EQ (e.getPage().getBounds(), PageLayout::page());
    EXPECT_EQ (e.getDropStrip().getTitle(), "The drop");
}

// The tables decide which kind sits at which place, so texts and bounds are compared by place. A
// few literal texts are checked as well, since a table compared with itself would not show a wrong
// entry.
TEST (EditorConstruction, TilesAndBurstsFollowTheirTables)
{
    EditorSession s;
    auto& e = s.editor();

    // Guards the indexing below, which relies on exactly 25 tiles.
    ASSERT_EQ (e.getZorpTiles().size(), 25);
    for (int j = 0; j < 25; ++j)
    {
        // zorpPaletteOrder turns a place on the page into a kind; the place j and the number of
        // the kind need not be the same.
        const auto kind = (pk::drop::ZorpKind) zorpPaletteOrder[(size_t) j];
        EXPECT_EQ (e.getZorpTiles()[j]->getButtonText(), ZorpTile::textFor (kind)) << j;
        // Places fill rows of nine, and 9 + 9 + 7 makes 25. The last tile is in column 6 of the
        // third row, at x = 28 + 6 * 181 = 1114, which leaves column 7 at x = 1295 for the
        // clearZorps button.
        EXPECT_EQ (e.getZorpTiles()[j]->getBounds(), zorpTileBounds (j)) << j;
    }
    EXPECT_EQ (e.getZorpTiles()[5]->getButtonText(), "TIN CAN");
    EXPECT_EQ (e.getZorpTiles()[10]->getButtonText(), "ROARING 20'S");

    // In the order of the burst kinds. The text holds UTF-8 bytes, so it goes through utf8Text
    // before it is compared with a juce::String.
    const char* words[] = { "WHOOSH!", "REESE BASS ~~~~", "PEW-PEW!", "KRA-KOOM!!", "KA-BLAM!", "FWOOOSH!", "VWOOOM\xe2\x80\xa6", "+ YOURS" };
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ (e.getBlortBursts()[k]->getButtonText(), utf8Text (words[k])) << k;
        EXPECT_EQ (e.getBlortBursts()[k]->getTooltip(), BlortBurst::tooltipFor (k)) << k;
    }
    EXPECT_EQ (e.getBlortBursts()[7]->getTooltip(), "Add your own sample as a Blort");
}

// The loop holds each button to its entry in the spec table. The lines after it pin down the texts
// and start states that a reader of the page would notice, independent of that table.
TEST (EditorConstruction, ButtonsStartWithTheirTextsStylesAndTooltips)
{
    EditorSession s;
    auto& e = s.editor();

    // Relies on the roles running from 0 without gaps up to count, so a new role placed before
    // count is covered without touching the test.
    for (int r = 0; r < (int) InkButtonRole::count; ++r)
    {
        const auto role = (InkButtonRole) r;
        const auto& spec = inkButtonSpec (role);
        auto& b = e.inkButton (role);
        EXPECT_EQ (b.getComponentID(), spec.id);
        EXPECT_EQ (b.getStyle(), spec.style) << spec.id;
        EXPECT_EQ (b.getTooltip(), spec.tooltip) << spec.id;
    }
    EXPECT_EQ (e.inkButton (InkButtonRole::length).getButtonText(), utf8Text ("LENGTH: AUTO \xe2\x96\xbe"));
    EXPECT_EQ (e.inkButton (InkButtonRole::exportWav).getButtonText(), utf8Text ("\xe2\xac\x87 EXPORT WAV"));
    EXPECT_EQ (e.inkButton (InkButtonRole::play).getButtonText(), utf8Text ("\xe2\x96\xb6 PLAY DROP"));
    // The session has no vocal yet, and the load button is lit in that state.
    EXPECT_TRUE (e.inkButton (InkButtonRole::loadVocal).isLit());
    EXPECT_TRUE (e.inkButton (InkButtonRole::recordMic).usesTwoLines());
    EXPECT_TRUE (e.inkButton (InkButtonRole::clearBlorts).usesTwoLines());
    EXPECT_FLOAT_EQ (e.inkButton (InkButtonRole::clearZorps).getTextHeight(), 22.0f);
    EXPECT_FLOAT_EQ (e.inkButton (InkButtonRole::loop).getTextHeight(), 26.0f);
    EXPECT_FLOAT_EQ (e.inkButton (InkButtonRole::input).getTextHeight(), 30.0f);
    EXPECT_FLOAT_EQ (e.inkButton (InkButtonRole::micSettings).getTextHeight(), 28.0f);
    // chapterTab counts from 0 while the captions and ids count from 1, so tab 0 reads "1 VOCAL"
    // and has the id "chapter1".
    EXPECT_EQ (e.chapterTab (0).getButtonText(), "1 VOCAL");
    EXPECT_EQ (e.chapterTab (3).getTooltip(), "Add and take away Zorps: the effects on the vocal");
}

// Two things decide which button shows: the kind of program and whether the settings hook is set.
// A plug-in shows INPUT with or without the hook; a standalone shows the settings button only with
// the hook, and otherwise neither of the two.
TEST (EditorConstruction, EachProgramShowsItsOwnMicButtons)
{
    const struct
    {
        const char* name;
        juce::AudioProcessor::WrapperType type;
        bool settingsHook;
        // What is expected while the vocal chapter is open; in the other chapters both are hidden.
        bool input, micSettings;
        const char* bubble;
    } cases[] = {
        { "plug-in", ProgramKind::plugIn, false, true, false, "Every take is saved in your Vocals folder. INPUT goes OFF after a take so the mic can't feed back!" },
        { "plug-in with a settings hook", ProgramKind::plugIn, true, true, false, "Every take is saved in your Vocals folder. INPUT goes OFF after a take so the mic can't feed back!" },
        { "standalone, hook not set", ProgramKind::standalone, false, false, false, "Every take is saved in Music > Plonkwerk > Vocals, and you name it!" },
        { "standalone with the settings hook", ProgramKind::standalone, true, false, true, "Every take is saved in Music > Plonkwerk > Vocals, and you name it!" },
    };

    for (const auto& c : cases)
    {
        EditorSession s (c.type);
        int opened = 0;
        // The hook has to be in place before s.editor() builds the page, as the visibility is
        // checked without any further update.
        if (c.settingsHook)
            s.p->openAudioSettings = [&opened] { ++opened; };
        auto& e = s.editor();

        EXPECT_EQ (e.isStandalone(), c.type == ProgramKind::standalone) << c.name;
        EXPECT_EQ (s.widget ("input")->isVisible(), c.input) << c.name;
        EXPECT_EQ (s.widget ("micSettings")->isVisible(), c.micSettings) << c.name;
        EXPECT_EQ (e.getVocalBubble().getText(), c.bubble) << c.name;
        EXPECT_EQ (e.getMicMeter().getTooltip(), micMeterTooltip (c.type == ProgramKind::standalone)) << c.name;

        // Other chapters hide both; back in the vocal chapter they return as they were.
        for (int chapter : { 1, 2, 3, 0 })
        {
            // The list ends with 0, so the last round proves that the right button comes back and
            // that the wrong one isn't shown by the return.
            e.showChapter (chapter);
            EXPECT_EQ (s.widget ("input")->isVisible(), c.input && chapter == 0) << c.name << " chapter " << chapter;
            EXPECT_EQ (s.widget ("micSettings")->isVisible(), c.micSettings && chapter == 0) << c.name << " chapter " << chapter;
        }

        // The click handler is called directly, so it runs even where the button is hidden. With a
        // hook it must call it once; without one it must do nothing, since calling an empty
        // std::function would throw.
        e.inkButton (InkButtonRole::micSettings).onClick();
        EXPECT_EQ (opened, c.settingsHook ? 1 : 0) << c.name;
    }
}

// The first chapter depends on whether there is something to work on: with no vocal the page asks
// for one, and with a vocal it goes straight to the presets.
TEST (EditorConstruction, OpensTheVocalChapterWithoutAVocalAndThePresetsWithOne)
{
    for (bool withVocal : { false, true })
    {
        EditorSession s;
        // Given before the editor is opened, because the chapter is chosen while the page is being
        // built.
        if (withVocal)
            s.useVocal (toneVocal (44100.0, 2.0));
        auto& e = s.editor();

        const int expected = withVocal ? presetsChapter : vocalChapter;
        EXPECT_EQ (e.getOpenChapter(), expected) << withVocal;
        EXPECT_EQ (s.widget ("load")->isVisible(), ! withVocal);
        EXPECT_EQ (s.widget ("mic")->isVisible(), ! withVocal);
        for (auto* card : e.getPresetCards())
            EXPECT_EQ (card->isVisible(), withVocal);
        for (auto* tile : e.getZorpTiles())
            EXPECT_FALSE (tile->isVisible());
        for (auto* burst : e.getBlortBursts())
            EXPECT_FALSE (burst->isVisible());
        // Both bubbles stay hidden at opening in either case, even the one that belongs to the
        // open chapter.
        EXPECT_FALSE (e.getVocalBubble().isVisible());
        EXPECT_FALSE (e.getPresetBubble().isVisible());
        EXPECT_EQ (e.getDropStrip().isVocalChapterOpen(), ! withVocal);
    }
}

// Uses one or two widgets of each chapter as samples. Every one is checked in every round, so a
// widget left over from the chapter before fails as much as one that doesn't appear.
TEST (EditorConstruction, ChaptersShowTheirOwnWidgets)
{
    EditorSession s;
    auto& e = s.editor();

    // Starting from the vocal chapter, this order makes each step a real change and reaches
    // chapter 3 from two different ones, 2 and 0.
    for (int chapter : { 2, 3, 1, 0, 3 })
    {
        e.showChapter (chapter);
        EXPECT_EQ (e.getOpenChapter(), chapter);
        EXPECT_EQ (s.widget ("grab")->isVisible(), chapter == 0);
        EXPECT_EQ (s.widget ("card3")->isVisible(), chapter == 1);
        EXPECT_EQ (s.widget ("blort_impact")->isVisible(), chapter == 2);
        EXPECT_EQ (s.widget ("clearBlorts")->isVisible(), chapter == 2);
        EXPECT_EQ (s.widget ("zorp_jet")->isVisible(), chapter == 3);
        EXPECT_EQ (s.widget ("clearZorps")->isVisible(), chapter == 3);
        EXPECT_EQ (e.getDropStrip().isVocalChapterOpen(), chapter == 0);

        // Shown in every chapter.
        for (const char* id : { "chapter1", "chapter4", "play", "loop", "stop", "bypass", "length", "clear", "render",
                                "renderMp3", "splash", "captionTag", "dropStrip", "closeUps" })
            EXPECT_TRUE (s.widget (id)->isVisible()) << id << " in chapter " << chapter;
        EXPECT_TRUE (e.getFooter().isVisible());
    }

    // A chapter tab's click opens its chapter.
    e.chapterTab (2).onClick();
    EXPECT_EQ (e.getOpenChapter(), 2);
}

// The scale is window width divided by the page width of 1672, and it lives in the processor so
// that it outlasts the editor. The test goes from stored scale to window size, then from window
// size back to stored scale, and then opens a new editor.
TEST (EditorConstruction, TheSavedScaleSizesTheWindowAndEachResizeIsStored)
{
    EditorSession s (ProgramKind::plugIn, 0.5f);
    auto& e = s.editor();
    // 1672 * 0.5 = 836, and 1280 * 0.5 = 640 below.
    EXPECT_EQ (e.getWidth(), 836);
    EXPECT_EQ (e.getHeight(), 640);
    EXPECT_FLOAT_EQ (s.p->editorScale, 0.5f);
    // mat00 is the horizontal factor of the transform, so it equals the scale as long as the page
    // is neither rotated nor sheared.
    EXPECT_TRUE (e.getPage().getTransform().mat00 == 0.5f);

    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // 1672 / 1280 = 1.30625.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.30625);
    // The width limits are 0.4 and 1.25 times the page: 668.8, rounded to 669, and 2090. With the
    // fixed shape only some limits can be reached: a width of 669 already needs a height of about
    // 512, above the minimum of 483, and a height of 1510 allows a width of only about 1972, below
    // 2090.
    EXPECT_EQ (constrainer->getMinimumWidth(), 669);
    EXPECT_EQ (constrainer->getMinimumHeight(), 483);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2090);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1510);
    EXPECT_TRUE (e.isResizable());

    // A user or host drags the window to these sizes; the constrainer keeps the page's shape.
    const juce::Rectangle<int> asked[] = { { 0, 0, 1200, 600 }, { 0, 0, 3000, 3000 }, { 0, 0, 100, 100 }, { 0, 0, 1672, 1280 } };
    for (const auto& r : asked)
    {
        // The four flags are top, left, bottom and right, so this is a drag of the bottom right
        // corner.
        constrainer->setBoundsForComponent (&e, r, false, false, true, true);
        EXPECT_GE (e.getWidth(), 669) << r.toString();
        EXPECT_LE (e.getWidth(), 2090) << r.toString();
        EXPECT_GE (e.getHeight(), 483) << r.toString();
        EXPECT_LE (e.getHeight(), 1510) << r.toString();
        // Width and height are whole pixels, so the ratio can't be exact. One pixel of height at
        // the small end changes it by about 0.003, which the tolerance of 0.005 takes in.
        EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), 1.30625, 0.005) << r.toString();
        // Each resize must store the scale that was really reached after the limits, not the one
        // asked for.
        EXPECT_FLOAT_EQ (s.p->editorScale, (float) e.getWidth() / 1672.0f) << r.toString();
        EXPECT_FLOAT_EQ (e.getPage().getTransform().mat00, (float) e.getWidth() / 1672.0f);
    }

    // A new editor opens at the stored scale.
    s.p->editorScale = 1.25f;
    auto& again = s.openEditor();
    // A scale of 1.25 would need 2090 by 1600, but the height stops at 1510. The shape is kept, so
    // the width becomes 1510 * 1.30625 = 1972.4, cut to 1972.
    EXPECT_EQ (again.getWidth(), 1972);
    EXPECT_EQ (again.getHeight(), 1510);
}

// The toggle state and the parameter follow each other at once, while the lit look is brought up
// to date by the editor's tick. That is why only the isLit checks have a tick before them.
TEST (EditorConstruction, BypassFollowsTheParameterBothWays)
{
    EditorSession s;
    auto& bypass = s.button (InkButtonRole::bypass);
    auto* parameter = s.p->parameters.getParameter ("bypass");
    ASSERT_NE (parameter, nullptr);

    parameter->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (bypass.getToggleState());
    s.tick();
    EXPECT_TRUE (bypass.isLit());

    // The synchronous notification makes the button's listeners run before the call returns, so
    // the parameter can be read on the very next line.
    bypass.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (parameter->getValue(), 0.0f);
    s.tick();
    EXPECT_FALSE (bypass.isLit());
}

// The name dialog must be closed before the page's widgets are destroyed, as its close callback
// may still look at them. A result that comes in later must not reach the editor or the vocal.
TEST (EditorConstruction, ClosingWithTheNameDialogOpenClosesItFirst)
{
    EditorSession s;
    s.useVocal (toneVocal (48000.0, 1.0));
    auto& e = s.editor();
    e.showNameTakeDialog ({});
    auto prompt = s.desktop.lastPrompt();
    ASSERT_NE (prompt, nullptr);

    // At the moment the window closes, the page's widgets are all still there.
    juce::Component::SafePointer<juce::Component> strip (&e.getDropStrip()), closeUps (&e.getCloseUpRow()),
        meter (&e.getMicMeter());
    // Starts as false, so the test also fails if onClose is never called.
    bool widgetsThereAtClose = false;
    // SafePointers turn null when their component is deleted, so this records whether the three
    // widgets are alive at the moment the window closes.
    prompt->onClose = [&] { widgetsThereAtClose = strip != nullptr && closeUps != nullptr && meter != nullptr; };
    s.closeEditor();
    EXPECT_TRUE (prompt->closed);
    EXPECT_TRUE (widgetsThereAtClose);
    // Shows that the page really was destroyed, so the check on onClose says something about the
    // order and not about an editor that is still there.
    EXPECT_EQ (strip.getComponent(), nullptr);

    // A result the window reports afterwards reaches nothing.
    prompt->onResult (1);
    // Runs whatever the late result may have posted, so a delayed rename would happen before the
    // name is checked.
    s.desktop.deliverPosted();
    EXPECT_EQ (s.p->getVocal()->takeName, "Tone");
}
