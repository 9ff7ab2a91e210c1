// Input the page must take without harm: chapters outside 0..3, a parameter tree without
// "bypass", banner addresses that are empty, relative or not https, a damaged saved scale, and
// hooks that are empty.

#include "EditorFixture.h"

#include "ui/editor/WebAddress.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
/** A processor with a parameter tree of its own that has no "bypass". */
struct NoBypassProcessor : juce::AudioProcessor
{
    // The tree holds "gain" and nothing else, so a lookup of "bypass" in it finds no parameter.
    // The null second argument means there is no undo manager. The methods below are pure virtual
    // in juce::AudioProcessor and give the smallest valid answer.
    NoBypassProcessor() : tree (*this, nullptr, "T", { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f) }) {}
    const juce::String getName() const override { return "no bypass"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Built from *this once the juce::AudioProcessor base is complete and destroyed before that
    // base, so the reference it keeps to its processor holds for its whole life.
    juce::AudioProcessorValueTreeState tree;
};
}

TEST (EditorBadInput, ThePageTakesWhatItIsGiven)
{
    EditorSession s;
    auto& e = s.editor();
    juce::StringArray opened;
    // The recorder stands in for the real opener, so no row can start a browser. It holds a
    // reference to the local list above.
    Plonkwerk::setWebAddressOpener ([&opened] (const juce::String& a) {
        opened.add (a);
        return true;
    });

    // The rows run in order on one editor and inherit what earlier rows left. Chapter 4 ends on
    // index 3, for example, so INT_MIN has to move the page back to 0 to pass. The list of opened
    // addresses is never emptied either, so one address let through fails the later address rows
    // too.
    const struct Row
    {
        const char* name;
        std::function<void()> act;
        // Asked straight after act. Where it just returns true, the row only demands that the call
        // comes back.
        std::function<bool()> harmless;
    } rows[] = {
        { "chapter -1 opens the first", [&] { e.showChapter (-1); }, [&] { return e.getOpenChapter() == 0 && s.widget ("load")->isVisible(); } },
        { "chapter 4 opens the last", [&] { e.showChapter (4); }, [&] { return e.getOpenChapter() == 3 && s.widget ("zorp_polish")->isVisible(); } },
        { "chapter INT_MIN", [&] { e.showChapter (std::numeric_limits<int>::min()); }, [&] { return e.getOpenChapter() == 0; } },
        { "chapter INT_MAX", [&] { e.showChapter (std::numeric_limits<int>::max()); }, [&] { return e.getOpenChapter() == 3; } },
        { "tab beyond the four", [&] { (void) e.chapterTab (9); }, [&] { return true; } },
        { "an empty banner address", [&] { e.getNoticeBanner().onAction (""); }, [&] { return opened.isEmpty(); } },
        { "a relative address", [&] { e.getNoticeBanner().onAction ("download/latest"); }, [&] { return opened.isEmpty(); } },
        { "an http address", [&] { e.getNoticeBanner().onAction ("http://example.invalid/"); }, [&] { return opened.isEmpty(); } },
        { "just the scheme", [&] { e.getNoticeBanner().onAction ("https:"); }, [&] { return opened.isEmpty(); } },
        { "a file address", [&] { e.getNoticeBanner().onAction ("file:///etc/passwd"); }, [&] { return opened.isEmpty(); } },
        { "an address of 100000 characters", [&] { e.getNoticeBanner().onAction ("ftp://" + juce::String::repeatedString ("a", 100000)); }, [&] { return opened.isEmpty(); } },
        { "MIC SETTINGS with no hook", [&] { e.inkButton (InkButtonRole::micSettings).onClick(); }, [&] { return true; } },
        { "a trim that is not a number", [&] { e.getMicMeter().onTrimChanged (std::numeric_limits<float>::quiet_NaN()); }, [&] { return s.p->inputTrimDb.load() == 0.0f; } },
        { "a stored trim that is not a number", [&] { s.p->inputTrimDb = std::numeric_limits<float>::quiet_NaN(); s.tick(); }, [&] { return e.getMicMeter().getTrimDb() == 0.0f; } },
        { "an export progress that is not a number", [&] { s.p->exportProgress = std::numeric_limits<float>::quiet_NaN(); s.p->exportBusy = true; s.tick(); }, [&] { return e.inkButton (InkButtonRole::exportWav).getButtonText() == "CANCEL 0%"; } },
        { "the recorder's prompt for a file vocal", [&] { e.showNameTakeDialog ("problem"); }, [&] { return s.desktop.prompts.empty(); } },
        { "a name result with no dialog", [&] { e.nameTakeDialogFinished (1); }, [&] { return s.desktop.posted.empty(); } },
        { "clear with a value outside 1..3", [&] { e.clearBlocks (99); }, [&] { return true; } },
    };
    // EXPECT rather than ASSERT lets a failing row go on to the next, and the opener is still
    // reset after the loop.
    for (const auto& row : rows)
    {
        row.act();
        EXPECT_TRUE (row.harmless()) << row.name;
    }
    // Set by the export progress row; cleared so that the last tick and paint show a page with no
    // export running.
    s.p->exportBusy = false;
    // The opener is set through a free function and would outlive this test with a dangling
    // reference to the local list, so an empty one replaces it.
    Plonkwerk::setWebAddressOpener ({});

    // The page still paints.
    s.tick();
    const auto image = s.paint();
    EXPECT_GT (pktest::countPixels (image, image.getBounds(), juce::Colour (0xff050307), 4), 10000);
}

TEST (EditorBadInput, ATreeWithoutBypassLeavesAnUnboundToggle)
{
    NoBypassProcessor other;
    juce::TextButton toggle;
    EXPECT_EQ (makeBypassAttachment (other.tree, toggle), nullptr);

    // The counterpart: the same call with the session's own parameters must attach, so the nullptr
    // above comes from the missing "bypass" and not from a function that never attaches.
    EditorSession s;
    juce::TextButton bound;
    EXPECT_NE (makeBypassAttachment (s.p->parameters, bound), nullptr);
}

TEST (EditorBadInput, ADamagedSavedScaleGivesAWindowWithinTheLimits)
{
    // Values that are not finite fall back to 0.5, infinity included, while finite ones are
    // clamped: -3 to the lower limit and 1.0e30 to the upper.
    const struct
    {
        float stored;
        // Scale 1 is 1672 by 1280. A scale of 0.4 gives 668.8 by 512, rounded to 669 by 512.
        int width, height;
        // Worked back from the whole-pixel size, so it can differ slightly from the limit: 669 /
        // 1672 is 0.40012, not 0.4. At the upper end 1510 / 1280 gives 1.17969.
        float kept; // the scale stored back
    } cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), 836, 640, 0.5f },
        { std::numeric_limits<float>::infinity(), 836, 640, 0.5f },
        { -std::numeric_limits<float>::infinity(), 836, 640, 0.5f },
        { 0.0f, 669, 512, 669.0f / 1672.0f },
        { -3.0f, 669, 512, 669.0f / 1672.0f },
        { 1.0e30f, 1972, 1510, 1510.0f / 1280.0f },
        { 1.0f, 1672, 1280, 1.0f },
    };
    for (const auto& c : cases)
    {
        EditorSession s (ProgramKind::plugIn, c.stored);
        auto& e = s.editor();
        EXPECT_EQ (e.getWidth(), c.width) << c.stored;
        EXPECT_EQ (e.getHeight(), c.height) << c.stored;
        // A NaN left in place would fail here, since it compares equal to nothing.
        EXPECT_FLOAT_EQ (s.p->editorScale, c.kept) << c.stored;
    }
}
