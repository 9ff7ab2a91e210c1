// Loads of a vocal file or a take through the worker pool, and how their results are applied.

#include "AudioFixtures.h"

#include "document/PresetTable.h"
#include "processor/files/TakeAudio.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace
{
using pk::test::ScratchFolder;

// A copy made under the lock, so tests can compare whole documents taken at different times.
pk::drop::DropDocument documentOf (PlonkwerkAudioProcessor& p)
{
    const juce::ScopedLock sl (p.documentLock);
    return p.document;
}

// At 48 kHz the default of 4800 samples is 0.1 s. The id given here returns as the loaded vocal's
// take id and, after "take:", as the document's vocal path.
Plonkwerk::LoadResult silentTake (const char* id, int samples = 4800)
{
    juce::AudioBuffer<float> recorded (1, samples);
    recorded.clear();
    return Plonkwerk::encodeTakeFlac (recorded, 48000.0, id, "Mic take");
}

/** A take loader that waits until it is released, so a test decides the order in which loads end. */
struct HeldTake
{
    // The loader holds its own share of the event, so the event stays valid when a test ends early
    // and this struct is gone while a worker still waits.
    std::shared_ptr<juce::WaitableEvent> release = std::make_shared<juce::WaitableEvent>();
    PlonkwerkAudioProcessor::TakeLoader loader (const char* id) const
    {
        return [event = release, id] {
            // The wait ends after 10 s at the latest, so a test that never releases its loader
            // can't block a worker forever. A signal sent before the wait starts isn't lost.
            event->wait (10000);
            return silentTake (id);
        };
    }
};

juce::String vocalId (PlonkwerkAudioProcessor& p)
{
    const auto v = p.getVocal();
    return v == nullptr ? juce::String ("none") : v->takeId;
}
}

TEST (LoadJobs, OnlyTheNewestLoadIsAppliedWhicheverEndsFirst)
{
    // In both orders the newer take must win. Ending first, it must not be replaced when the older
    // one arrives; ending second, it must find that the older one was not applied.
    for (const bool olderEndsFirst : { false, true })
    {
        PlonkwerkAudioProcessor p;
        HeldTake older, newer;
        const int first = p.startTakeLoad (older.loader ("older"));
        const int second = p.startTakeLoad (newer.loader ("newer"));
        // Each load gets the next number, which gives the loads an order that doesn't depend on
        // when they end.
        EXPECT_EQ (second, first + 1);
        EXPECT_EQ (p.loadsInFlight.load(), 2);

        (olderEndsFirst ? older : newer).release->signal();
        // One loader is still waiting here while the other finishes, so the pool has to run both
        // at the same time.
        ASSERT_TRUE (pk::test::tickUntil (p, [&] { return p.loadsInFlight.load() == 1; }));
        // The older take is refused even when it arrives alone, because a newer load had already
        // been started.
        EXPECT_EQ (vocalId (p), olderEndsFirst ? "none" : "newer") << olderEndsFirst;

        (olderEndsFirst ? newer : older).release->signal();
        ASSERT_TRUE (pk::test::waitForLoads (p));
        EXPECT_EQ (vocalId (p), "newer") << olderEndsFirst;
        EXPECT_EQ (p.loadsInFlight.load(), 0);
        EXPECT_EQ (documentOf (p).vocalPath, "take:newer");
    }
}

TEST (LoadJobs, ALoadClearsTheStatusLineBeforeTheFileIsRead)
{
    PlonkwerkAudioProcessor p;
    p.setStatusNotice ("Can't find old.wav", true);
    HeldTake held;
    p.startTakeLoad (held.loader ("t"));
    // The loader is still held, so the start of the load cleared the line and not its result.
    EXPECT_TRUE (p.getStatusNotice().text.isEmpty());
    EXPECT_FALSE (p.getStatusNotice().alert);
    held.release->signal();
    ASSERT_TRUE (pk::test::waitForLoads (p));

    p.setStatusNotice ("Export failed: disk full", true);
    p.startVocalLoad (juce::File ("/no/such/voice.wav"));
    // Results are applied on ticks and none has run since the start, so the line is empty here
    // however quickly the worker finds that the file is missing.
    EXPECT_TRUE (p.getStatusNotice().text.isEmpty());
    ASSERT_TRUE (pk::test::waitForLoads (p));
    // The message gives the file name only, without its folders.
    EXPECT_EQ (p.getStatusNotice().text, "Can't find voice.wav");
    EXPECT_TRUE (p.getStatusNotice().alert);
}

TEST (LoadJobs, ExceptionsOfALoaderAreReportedAsText)
{
    // A thrown exception gets "Could not use the recording: " in front of its description, while a
    // loader that returns a refusal has its own message shown as it is.
    const struct
    {
        const char* what;
        PlonkwerkAudioProcessor::TakeLoader loader;
        const char* message;
    } cases[] = {
        { "a std::exception", []() -> Plonkwerk::LoadResult { throw std::runtime_error ("the disk is on fire"); },
          "Could not use the recording: the disk is on fire" },
        { "running out of memory", []() -> Plonkwerk::LoadResult { throw std::bad_alloc(); },
          "Could not use the recording: out of memory" },
        { "anything else", []() -> Plonkwerk::LoadResult { throw 42; }, "Could not use the recording: unexpected error" },
        { "a refusal of the loader", [] { return Plonkwerk::decodeTakeFlac (nullptr, "x", "y"); },
          "The recording saved with this project is missing" },
    };

    PlonkwerkAudioProcessor p;
    // A good take is loaded first, so there is a vocal that a failed load could wrongly remove.
    p.startTakeLoad ([] { return silentTake ("kept"); });
    ASSERT_TRUE (pk::test::waitForLoads (p));
    const auto kept = p.getVocal();

    for (const auto& c : cases)
    {
        p.startTakeLoad (c.loader);
        ASSERT_TRUE (pk::test::waitForLoads (p));
        EXPECT_EQ (p.getStatusNotice().text, c.message) << c.what;
        EXPECT_TRUE (p.getStatusNotice().alert) << c.what;
        // Pointers are compared: the very same vocal object must remain, not an equal one loaded
        // again.
        EXPECT_EQ (p.getVocal(), kept) << c.what;
    }
}

TEST (LoadJobs, DescribingExceptions)
{
    // The exception must be captured inside the catch block, since std::current_exception returns
    // null once handling is over.
    const auto describe = [] (auto thrower) {
        try
        {
            thrower();
        }
        catch (...)
        {
            return Plonkwerk::describeException (std::current_exception());
        }
        return juce::String ("nothing thrown");
    };
    // std::bad_alloc is a std::exception too, so it needs its own case before the general one that
    // uses what(), whose text differs between standard libraries.
    EXPECT_EQ (describe ([] { throw std::bad_alloc(); }), "out of memory");
    EXPECT_EQ (describe ([] { throw std::length_error ("too long"); }), "too long");
    // A thrown string isn't a std::exception, so its text isn't used.
    EXPECT_EQ (describe ([] { throw juce::String ("text"); }), "unexpected error");
    // Rethrowing a null exception pointer is undefined behaviour, so null has to be handled before
    // any rethrow.
    EXPECT_EQ (Plonkwerk::describeException (nullptr), "unexpected error");
}

TEST (LoadJobs, BadFilesLeaveTheLoadedVocalAndTheDocumentUntouched)
{
    ScratchFolder scratch;
    PlonkwerkAudioProcessor p;
    ASSERT_TRUE (pk::test::loadVocal (p, pk::test::writeVoice (scratch.file ("voice.wav"), 2.0)));
    // The recipe and the trims are set after the load, so a failed load that reset either of them
    // would change the document compared below.
    p.setTreatment (pk::drop::treatmentFromRecipe (6), false);
    p.setTrimRange ({ 0.25, 1.5 });
    const auto vocal = p.getVocal();
    const auto document = documentOf (p);

    juce::MemoryBlock noise (3000, true);
    juce::Random random (11);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    // This header announces far more audio than the 1000 bytes behind it.
    auto truncated = pk::test::wavHeader (44100, 2, 16, false, 44100);
    truncated.append (noise.getData(), 1000);
    // Here the length fits the data, 1000 mono samples of 16 bits in 2000 bytes, and only the
    // sample rate of two billion is absurd. The file must be refused for its rate alone.
    auto lying = pk::test::wavHeader (2000000000u, 1, 16, false, 1000);
    lying.append (noise.getData(), 2000);

    const struct
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        const char* message;
    } cases[] = {
        { "cut.wav", [&] (const juce::File& f) { pk::test::writeBytes (f, truncated); },
          "cut.wav couldn't be decoded; it may be damaged" },
        { "zero.wav", [] (const juce::File& f) { pk::test::writeBytes (f, {}); }, "zero.wav isn't a readable audio file" },
        { "dir.wav", [] (const juce::File& f) { f.createDirectory(); }, "Can't find dir.wav" },
        { "notes.wav", [&] (const juce::File& f) { pk::test::writeBytes (f, noise); }, "notes.wav isn't a readable audio file" },
        { "liar.wav", [&] (const juce::File& f) { pk::test::writeBytes (f, lying); }, "liar.wav isn't a readable audio file" },
    };

    for (const auto& c : cases)
    {
        const auto file = scratch.file (c.name);
        c.make (file);
        p.startVocalLoad (file);
        // The message is ready only after the load has ended and been applied; before that the
        // line is empty.
        ASSERT_TRUE (pk::test::waitForLoads (p));
        EXPECT_EQ (p.getStatusNotice().text, c.message);
        EXPECT_TRUE (p.getStatusNotice().alert) << c.name;
        EXPECT_EQ (p.getVocal(), vocal) << c.name;
        // The whole document is compared, so a load that had already stored its path or trims
        // before failing would be caught.
        EXPECT_EQ (documentOf (p), document) << c.name;
    }
}

TEST (LoadJobs, TheFirstVocalTakesItsWholeLengthAndMovesTheBlocksAfterThePhrase)
{
    ScratchFolder scratch;
    PlonkwerkAudioProcessor p;
    pk::drop::Treatment t;
    t.sounds = { pk::drop::makeSoundBlock (pk::drop::BlortKind::impact, 3.0, 3.5, 0.0f),    // after the 3 s phrase
                 pk::drop::makeSoundBlock (pk::drop::BlortKind::whoosh, -1.0, 0.0, 0.0f) }; // before the vocal
    // The sounds are placed while no vocal is loaded, so they are positioned against the 3 s
    // phrase that stands in for one.
    p.setTreatment (t, false);

    const auto file = pk::test::writeVoice (scratch.file ("first.wav"), 5.0);
    ASSERT_TRUE (pk::test::loadVocal (p, file));
    const auto d = documentOf (p);
    EXPECT_EQ (d.vocalPath, file.getFullPathName().toStdString());
    EXPECT_DOUBLE_EQ (d.trimStart, 0.0);
    EXPECT_DOUBLE_EQ (d.trimEnd, 5.0);
    // The impact starts exactly at the end of the phrase and counts as after it, so it keeps its
    // distance of 0 to the end and moves from 3 s to 5 s. The whoosh before the vocal stays at -1
    // s.
    EXPECT_DOUBLE_EQ (d.treatment.sounds[0].start, 5.0);
    EXPECT_DOUBLE_EQ (d.treatment.sounds[1].start, -1.0);
    EXPECT_DOUBLE_EQ (p.phraseSeconds.load(), 5.0);
    EXPECT_TRUE (p.getStatusNotice().text.isEmpty());
}

TEST (LoadJobs, TheSameFileAgainKeepsTrimsAndBlocksAnotherFileStartsAfresh)
{
    ScratchFolder scratch;
    PlonkwerkAudioProcessor p;
    const auto a = pk::test::writeVoice (scratch.file ("a.wav"), 5.0);
    ASSERT_TRUE (pk::test::loadVocal (p, a));

    pk::drop::Treatment t;
    t.sounds = { pk::drop::makeSoundBlock (pk::drop::BlortKind::impact, 3.0, 3.5, 0.0f) }; // at the kept end
    // Sound times count from the start of the kept part, so with 1 s to 4 s kept, a sound at 3 s
    // sits exactly at its end.
    p.setTrim ({ 1.0, 4.0 }, &t);
    const auto before = documentOf (p);

    ASSERT_TRUE (pk::test::loadVocal (p, a));
    // Loading the same path again must change nothing in the document, or the user's trims and
    // blocks would be lost.
    EXPECT_EQ (documentOf (p), before);
    EXPECT_NE (p.getVocal(), nullptr);

    // Another file: the whole 2 s vocal, and the Blort at the kept end follows it (3 s -> 2 s).
    ASSERT_TRUE (pk::test::loadVocal (p, pk::test::writeVoice (scratch.file ("b.wav"), 2.0)));
    const auto d = documentOf (p);
    EXPECT_DOUBLE_EQ (d.trimStart, 0.0);
    EXPECT_DOUBLE_EQ (d.trimEnd, 2.0);
    EXPECT_DOUBLE_EQ (d.treatment.sounds[0].start, 2.0);
    EXPECT_DOUBLE_EQ (p.phraseSeconds.load(), 2.0);

    // The same file, now shorter on disk: the kept trims are fitted to its new length.
    p.setTrimRange ({ 0.5, 1.5 });
    // Writing to the same path makes this the same file to the processor although its content is
    // new. The start of 0.5 s still fits, while the end is pulled from 1.5 s to the new length of
    // 1 s.
    ASSERT_TRUE (pk::test::loadVocal (p, pk::test::writeVoice (scratch.file ("b.wav"), 1.0)));
    EXPECT_DOUBLE_EQ (documentOf (p).trimStart, 0.5);
    EXPECT_DOUBLE_EQ (documentOf (p).trimEnd, 1.0);
}

TEST (LoadJobs, ANewVocalWhileTheDropPlaysStopsPlayback)
{
    ScratchFolder scratch;
    PlonkwerkAudioProcessor p;
    p.playing = true;
    // No playback is really running; the flag alone tells the load that a drop is playing.
    const int generation = p.getRenderGeneration();
    ASSERT_TRUE (pk::test::loadVocal (p, pk::test::writeVoice (scratch.file ("v.wav"), 1.0)));
    // The load only asks for a stop and leaves `playing` as it is, so the test clears the flag
    // itself at the end.
    EXPECT_TRUE (p.stopRequested.load());
    // One load raises the generation by exactly one, which sets renders of the old vocal apart
    // from later ones.
    EXPECT_EQ (p.getRenderGeneration(), generation + 1);
    p.playing = false;
}

TEST (LoadJobs, AFlacVocalLoadsThroughTheProcessor)
{
    ScratchFolder scratch;
    PlonkwerkAudioProcessor p;
    // The channels differ by a constant 0.2, and 44100 samples at 44.1 kHz give the length of
    // exactly 1 s checked below.
    const auto flac = pk::test::writeFlac (scratch.file ("v.flac"), 44100.0, 2, 44100, 16,
                                           [] (int ch, int i) { return 0.2f * (float) ch + 0.0001f * (float) (i % 100); });
    ASSERT_TRUE (pk::test::loadVocal (p, flac));
    // Printing the status line shows the loader's own message when the file was refused, and
    // stopping here avoids using a null vocal below.
    ASSERT_NE (p.getVocal(), nullptr) << p.getStatusNotice().text;
    EXPECT_EQ (p.getVocal()->numChannels, 2);
    EXPECT_DOUBLE_EQ (p.getVocal()->lengthSeconds, 1.0);
}
