// The processor's operations on the drop document, on a real processor on the message thread.

#include "AudioFixtures.h"

#include "document/PresetTable.h"
#include "processor/files/TakeAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
using pk::test::ScratchFolder;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Returns a copy made under the lock, so a test can compare the document before and after an
// operation without holding the lock in between.
pk::drop::DropDocument documentOf (PlonkwerkAudioProcessor& p)
{
    const juce::ScopedLock sl (p.documentLock);
    return p.document;
}

pk::drop::EffectBlock zorp (double start, double end, bool spans)
{
    auto z = pk::drop::makeEffectBlock (pk::drop::ZorpKind::radio);
    z.start = start;
    z.end = end;
    z.spansVocal = spans;
    return z;
}

// The block lasts half a second from its start. The file needn't exist: the missing-sample test
// passes paths that lead nowhere.
pk::drop::SoundBlock sampleBlort (const juce::String& path, double start = 0.5)
{
    auto b = pk::drop::makeSoundBlock (pk::drop::BlortKind::sample, start, start + 0.5, 0.0f);
    b.samplePath = path.toStdString();
    return b;
}

/** A processor with a 5 s vocal loaded. */
struct DocumentOperationsWithVocal : ::testing::Test
{
    // A fatal failure in here keeps the test's body from running, so the tests can rely on the
    // vocal being there.
    void SetUp() override
    {
        vocalFile = pk::test::writeVoice (scratch.file ("voice.wav"), 5.0);
        ASSERT_TRUE (pk::test::loadVocal (processor, vocalFile));
        ASSERT_NE (processor.getVocal(), nullptr);
    }

    // Declared before the processor and thus destroyed after it, so the folder outlives the
    // processor that loaded a file from it.
    ScratchFolder scratch;
    PlonkwerkAudioProcessor processor;
    juce::File vocalFile;
};
}

TEST (DocumentOperations, TreatmentsAreSanitisedAndTheirRecipeKeptInRange)
{
    PlonkwerkAudioProcessor p;
    const struct
    {
        // Recipes are limited to -1..9: 12 becomes 9 and -5 becomes -1, while both limits
        // themselves are accepted.
        int given, stored;
    } cases[] = { { 12, 9 }, { -5, -1 }, { 3, 3 }, { -1, -1 }, { 9, 9 }, { 0, 0 } };
    for (const auto& c : cases)
    {
        auto t = pk::drop::treatmentFromRecipe (2);
        t.recipe = c.given;
        p.setTreatment (t, false);
        EXPECT_EQ (documentOf (p).treatment.recipe, c.stored) << c.given;
        EXPECT_EQ (p.getRecipeIndex(), c.stored) << c.given;
    }

    pk::drop::Treatment crowded;
    for (int i = 0; i < 11; ++i)
        crowded.effects.push_back (zorp (0.0, 1.0, false));
    // The bad value goes into the first effect, which is among the eight that remain of eleven, so
    // its replacement by a finite number can be checked.
    crowded.effects[0].params[0] = std::numeric_limits<float>::quiet_NaN();
    p.setTreatment (crowded, false);
    const auto stored = documentOf (p).treatment;
    EXPECT_EQ (stored.effects.size(), 8u);
    EXPECT_TRUE (std::isfinite (stored.effects[0].params[0]));
}

TEST_F (DocumentOperationsWithVocal, ANonFiniteTrimChangesAndRendersNothing)
{
    // Without a pending render the generation would stay the same even for an accepted trim, and
    // the check below would prove nothing.
    processor.requestPreviewRender(); // a render is pending: an edit would render again
    ASSERT_TRUE (processor.isRenderPending());
    const auto before = documentOf (processor);
    const int generation = processor.getRenderGeneration();

    auto other = pk::drop::treatmentFromRecipe (4);
    for (const auto trim : { pk::drop::TimeSpan { inf, 2.0 }, pk::drop::TimeSpan { 0.0, notANumber },
                             pk::drop::TimeSpan { -inf, inf } })
    {
        // Both forms are tried, since a trim that brings its own Treatment must be refused whole
        // and not leave that Treatment behind in the document.
        processor.setTrim (trim, nullptr);
        processor.setTrim (trim, &other);
        processor.setTrimRange (trim);
        EXPECT_EQ (documentOf (processor), before);
        EXPECT_EQ (processor.getRenderGeneration(), generation);
    }
}

TEST_F (DocumentOperationsWithVocal, MovingTheTrimStartLaterMovesTheZorpsThatDoNotSpanTheVocalEarlier)
{
    pk::drop::Treatment t;
    t.effects = { zorp (1.0, 2.0, false), zorp (0.0, 5.0, true) };
    t.sounds = { pk::drop::makeSoundBlock (pk::drop::BlortKind::impact, 1.5, 2.0, 0.0f) };
    processor.setTreatment (t, false);

    // Block times count from the trim start. Moving it from 0 to 0.5 takes 0.5 off them, so the
    // Zorp at 1.0..2.0 goes to 0.5..1.5 and stays over the same part of the vocal. The phrase
    // lasts 5.0 - 0.5 = 4.5 s.
    processor.setTrim ({ 0.5, 5.0 }, nullptr);
    const auto d = documentOf (processor);
    EXPECT_DOUBLE_EQ (d.trimStart, 0.5);
    EXPECT_DOUBLE_EQ (d.trimEnd, 5.0);
    EXPECT_DOUBLE_EQ (d.treatment.effects[0].start, 0.5);
    EXPECT_DOUBLE_EQ (d.treatment.effects[0].end, 1.5);
    EXPECT_TRUE (d.treatment.effects[1].spansVocal);
    EXPECT_DOUBLE_EQ (d.treatment.sounds[0].start, 1.0); // a Blort over the vocal keeps its place on it
    EXPECT_DOUBLE_EQ (processor.phraseSeconds.load(), 4.5);

    // With a Treatment given, it replaces the document's as it is (sanitised), and is not shifted.
    auto given = t;
    // This copy still has the Zorp at 1.0. The trim start now moves from 0.5 to 1.0, so a shift
    // would put it at 0.5; finding it at 1.0 shows that none was made. Recipe 40 comes back as 9.
    given.recipe = 40;
    processor.setTrim ({ 1.0, 4.0 }, &given);
    const auto after = documentOf (processor);
    EXPECT_DOUBLE_EQ (after.treatment.effects[0].start, 1.0);
    EXPECT_EQ (after.treatment.recipe, 9);
    EXPECT_DOUBLE_EQ (processor.phraseSeconds.load(), 3.0);
}

TEST_F (DocumentOperationsWithVocal, TrimsAreFittedToTheVocal)
{
    const auto treatment = documentOf (processor).treatment;
    // An end outside the vocal is moved to its limit, so 4.5..9.0 keeps its start and lasts 0.5 s.
    // The reversed range comes right after 1.0..3.0 and gives 0..5, so it is neither swapped into
    // 2..4 nor answered with the range before it.
    const struct
    {
        pk::drop::TimeSpan given, kept;
    } cases[] = { { { -1.0, 99.0 }, { 0.0, 5.0 } },
                  { { 1.0, 3.0 }, { 1.0, 3.0 } },
                  { { 4.0, 2.0 }, { 0.0, 5.0 } }, // reversed: the whole vocal
                  { { 4.5, 9.0 }, { 4.5, 5.0 } } };
    for (const auto& c : cases)
    {
        processor.setTrimRange (c.given);
        const auto d = documentOf (processor);
        EXPECT_DOUBLE_EQ (d.trimStart, c.kept.start) << c.given.start << ".." << c.given.end;
        EXPECT_DOUBLE_EQ (d.trimEnd, c.kept.end) << c.given.start << ".." << c.given.end;
        EXPECT_DOUBLE_EQ (processor.phraseSeconds.load(), c.kept.length());
        EXPECT_EQ (d.treatment, treatment); // the range alone never touches the blocks
    }
}

TEST (DocumentOperations, WithoutAVocalTrimsAreKeptAsGivenAndThePhraseIsThreeSeconds)
{
    PlonkwerkAudioProcessor p;
    // The range is one second long, yet the phrase stays at 3 s: with no vocal to cut from, the
    // trim doesn't set the length.
    p.setTrimRange ({ 1.0, 2.0 });
    EXPECT_DOUBLE_EQ (documentOf (p).trimStart, 1.0);
    EXPECT_DOUBLE_EQ (documentOf (p).trimEnd, 2.0);
    EXPECT_DOUBLE_EQ (p.phraseSeconds.load(), 3.0);
}

TEST (DocumentOperations, MissingSampleFilesAreListedOnceInOrder)
{
    ScratchFolder scratch;
    // Sixteen zero bytes aren't audio, but the list goes by whether the file exists and not by
    // whether it can be played.
    const auto present = pk::test::writeBytes (scratch.file ("present.wav"), juce::MemoryBlock (16, true));
    const auto folder = scratch.file ("folder.wav");
    // A folder with a sample's name exists but isn't a file, so it has to be listed as missing.
    folder.createDirectory();
    const auto gone = scratch.file ("gone.wav").getFullPathName();

    pk::drop::Treatment t;
    t.sounds = { sampleBlort (gone),
                 sampleBlort (present.getFullPathName()),
                 sampleBlort ("kick.wav"), // relative: names no file wherever the program runs
                 sampleBlort (gone),
                 sampleBlort (folder.getFullPathName()),
                 sampleBlort ("") };
    auto builtIn = pk::drop::makeSoundBlock (pk::drop::BlortKind::whoosh, 0.0, 1.0, 0.0f);
    builtIn.samplePath = "/not/a/sample.wav"; // only sample Blorts have files
    t.sounds.push_back (builtIn);

    PlonkwerkAudioProcessor p;
    p.setTreatment (t, false);
    // Of the seven sounds, the present file, the empty path and the built-in Blort drop out, and
    // the second use of the first path is merged with the first. What is left keeps the order of
    // the sounds.
    EXPECT_EQ (p.getMissingSamples(), juce::StringArray (gone, "kick.wav", folder.getFullPathName()));

    // Relinking points every Blort of the old path at the new one and lists it no more.
    p.relinkSample (gone, present.getFullPathName());
    EXPECT_EQ (p.getMissingSamples(), juce::StringArray ("kick.wav", folder.getFullPathName()));
    const auto d = documentOf (p);
    // Sounds 0 and 3 are the two that shared the old path, so relinking has to go on after its
    // first match.
    EXPECT_EQ (d.treatment.sounds[0].samplePath, present.getFullPathName().toStdString());
    EXPECT_EQ (d.treatment.sounds[3].samplePath, present.getFullPathName().toStdString());

    // A file that appears is found at the next update.
    pk::test::writeBytes (scratch.file ("kick.wav"), juce::MemoryBlock (16, true));
    // The relative name is replaced by the full path of the file just written, which is how this
    // entry leaves the list.
    p.relinkSample ("kick.wav", scratch.file ("kick.wav").getFullPathName());
    EXPECT_EQ (p.getMissingSamples(), juce::StringArray (folder.getFullPathName()));
}

TEST (DocumentOperations, TheTwoMissingListsAbsentFilesFirst)
{
    Plonkwerk::MissingSampleLists lists;
    lists.setAbsent ({ "/a.wav", "/b.wav" });
    // The absent paths come first, then the reported ones that aren't listed yet: /c.wav, /d.wav
    // and /A.wav. The second /c.wav and the /a.wav known as absent are skipped, while /A.wav stays
    // because case counts.
    lists.setReported ({ "/c.wav", "/a.wav", "/d.wav", "/c.wav", "/A.wav" });
    EXPECT_EQ (lists.combined(), juce::StringArray ({ "/a.wav", "/b.wav", "/c.wav", "/d.wav", "/A.wav" }));

    // Relinking removes a reported path at once, before any new render reports again.
    lists.forgetReported ("/c.wav");
    EXPECT_EQ (lists.combined(), juce::StringArray ({ "/a.wav", "/b.wav", "/d.wav", "/A.wav" }));
    // Forgetting touches the reported list alone. This path is in the absent list as well, so the
    // combined list doesn't change.
    lists.forgetReported ("/a.wav"); // still absent from the document
    EXPECT_EQ (lists.combined(), juce::StringArray ({ "/a.wav", "/b.wav", "/d.wav", "/A.wav" }));
}

TEST (DocumentOperations, InputTrimIsClampedAndNonFiniteValuesRefused)
{
    PlonkwerkAudioProcessor p;
    // The cases run in order on one processor. A refused value leaves the one before it, so NaN
    // and infinity both expect the 24 of the case ahead of them.
    const struct
    {
        float given, stored;
    } cases[] = { { 30.0f, 24.0f }, { -30.0f, -24.0f }, { 6.5f, 6.5f }, { 24.0f, 24.0f }, { std::numeric_limits<float>::quiet_NaN(), 24.0f }, { std::numeric_limits<float>::infinity(), 24.0f }, { -1.0f, -1.0f } };
    for (const auto& c : cases)
    {
        p.setInputTrimDb (c.given);
        EXPECT_EQ (p.inputTrimDb.load(), c.stored) << c.given;
    }
}

TEST (DocumentOperations, VocalReferences)
{
    Plonkwerk::VocalData fromFile;
    fromFile.source = juce::File ("/home/me/voice.wav");
    EXPECT_EQ (PlonkwerkAudioProcessor::vocalReference (fromFile), "/home/me/voice.wav");

    Plonkwerk::VocalData take;
    take.takeId = "0f8e-11";
    take.takeName = "Mic take";
    // The reference is built from the id and not from the name shown to the user, so takes with
    // the same name remain distinct.
    EXPECT_EQ (PlonkwerkAudioProcessor::vocalReference (take), "take:0f8e-11");

    // A take loaded as the vocal is the document's vocal by that reference.
    PlonkwerkAudioProcessor p;
    juce::AudioBuffer<float> recorded (1, 4800);
    // A new AudioBuffer doesn't initialise its samples, so they are cleared before being encoded.
    recorded.clear();
    // The samples are captured by value, so the function has its own copy whenever the loader gets
    // round to calling it.
    p.startTakeLoad ([recorded] { return Plonkwerk::encodeTakeFlac (recorded, 48000.0, "T-1", "Mic take"); });
    ASSERT_TRUE (pk::test::waitForLoads (p));
    EXPECT_EQ (documentOf (p).vocalPath, "take:T-1");
}

TEST (DocumentOperations, TheStatusLineIsExchangedWhole)
{
    PlonkwerkAudioProcessor p;
    EXPECT_TRUE (p.getStatusNotice().text.isEmpty());
    EXPECT_FALSE (p.getStatusNotice().alert);

    p.setStatusNotice ("Load a vocal first", true);
    EXPECT_EQ (p.getStatusNotice().text, "Load a vocal first");
    EXPECT_TRUE (p.getStatusNotice().alert);

    // Writers on other threads (a host's state restore) never leave a torn pair behind.
    p.setStatusNotice ("calm", false);
    // Two valid pairs are in use, "ALERT" with true and "calm" with false. The notice is set to
    // one of them before the threads start, so even the earliest read finds a pair that counts as
    // whole.
    std::atomic<bool> stop { false };
    std::vector<std::thread> writers;
    // With w added to the index, the two writers start on different pairs, and each then
    // alternates between them.
    for (int w = 0; w < 2; ++w)
        writers.emplace_back ([&, w] {
            for (int i = 0; ! stop.load(); ++i)
                p.setStatusNotice ((i + w) % 2 == 0 ? "ALERT" : "calm", (i + w) % 2 == 0);
        });
    int torn = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const auto notice = p.getStatusNotice();
        // Counts a notice whose flag doesn't fit its text, or whose text is neither of the two.
        // Mismatches are summed up instead of asserted here, because leaving the test early would
        // destroy threads that are still joinable and end the program.
        torn += notice.alert != (notice.text == "ALERT") || (notice.text != "ALERT" && notice.text != "calm") ? 1 : 0;
    }
    // Has to come before the joins, as the writers loop until they see it.
    stop = true;
    for (auto& t : writers)
        t.join();
    EXPECT_EQ (torn, 0);
}

TEST (DocumentOperations, WithoutAVocalPlayAsksForOneAndEditsRenderNothing)
{
    PlonkwerkAudioProcessor p;
    // Asks for a render, but the generation stays at 0: without a vocal the request has no effect.
    p.setTreatment (pk::drop::treatmentFromRecipe (3), true);
    EXPECT_EQ (p.getRenderGeneration(), 0);

    p.requestPreviewRender();
    EXPECT_EQ (p.getStatusNotice().text, "Load a vocal first");
    EXPECT_TRUE (p.getStatusNotice().alert);
    EXPECT_EQ (p.getRenderGeneration(), 0);
    EXPECT_FALSE (p.isRenderPending());
}

TEST_F (DocumentOperationsWithVocal, EditsRenderAgainOnlyWhileTheDropPlaysOrARenderIsPending)
{
    auto& p = processor;
    const auto t = pk::drop::treatmentFromRecipe (5);

    // Idle: nothing renders.
    p.setTreatment (t, true);
    p.setTrim ({ 0.0, 4.0 }, nullptr);
    p.setTrimRange ({ 0.0, 4.5 });
    p.relinkSample ("/x.wav", "/y.wav");
    // The generation counts render requests, so 0 after four edits means that none of them asked
    // for one.
    EXPECT_EQ (p.getRenderGeneration(), 0);

    // PLAY: one render pending; each edit asks for a newer one while it is pending.
    p.requestPreviewRender();
    EXPECT_EQ (p.getRenderGeneration(), 1);
    EXPECT_TRUE (p.isRenderPending());
    p.setTreatment (t, true);
    EXPECT_EQ (p.getRenderGeneration(), 2);
    // The false flag holds the render back even while one is pending. A trim has no such flag and
    // asks for a render at once.
    p.setTreatment (t, false);
    EXPECT_EQ (p.getRenderGeneration(), 2);
    p.setTrimRange ({ 0.5, 4.5 });
    EXPECT_EQ (p.getRenderGeneration(), 3);

    // The render's result arrives: nothing is pending any more, and edits render nothing.
    ASSERT_TRUE (pk::test::tickUntil (p, [&] { return ! p.isRenderPending(); }));
    p.setTreatment (t, true);
    EXPECT_EQ (p.getRenderGeneration(), 3);

    // While the drop plays every edit renders it again.
    p.playing = true;
    p.setTreatment (t, true);
    EXPECT_EQ (p.getRenderGeneration(), 4);
    p.setTrim ({ 0.0, 5.0 }, nullptr);
    EXPECT_EQ (p.getRenderGeneration(), 5);

    // STOP makes the render in flight stale and asks the audio thread to stop.
    p.stopPlayback();
    EXPECT_EQ (p.getRenderGeneration(), 6);
    EXPECT_FALSE (p.isRenderPending());
    EXPECT_TRUE (p.stopRequested.load());
    // Undone by hand as well, since no callback is there to answer the stop request.
    p.playing = false;
}
