// The export job's body on real files in a folder of the test's own: the WAV file and what it
// holds, the road a target's extension takes, cancels before, during and after the render, and
// the failures that must leave an existing target as it was and no temporary file behind.

#include "ExportFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace
{
using namespace pk::test;
}

// The expected samples come from a second render of the same request, so the comparison holds only
// while renderRequestedDrop gives the same samples for the same request. The vocal's rate is the
// sole thing that changes between passes; the header has to follow it, with no resampling to a
// fixed output rate.
TEST (DropExport, AWavIs24BitStereoAtTheVocalsRateAndReadsBackAsTheRender)
{
    for (const double rate : { 48000.0, 44100.0, 22050.0 })
    {
        SCOPED_TRACE (rate);
        ScratchFolder scratch;
        const auto target = scratch.file ("drop.wav");
        const auto request = exportRequest (stereoVocal (rate, 1.5), target, 3);

        std::atomic<bool> cancel { false };
        std::atomic<float> progress { 0.0f };
        const auto result = Plonkwerk::exportDrop (request, &cancel, &progress);
        EXPECT_TRUE (result.ok);
        EXPECT_FALSE (result.cancelled);
        EXPECT_EQ (result.message, "Exported drop.wav");
        EXPECT_EQ (result.path, target.getFullPathName());
        EXPECT_EQ (progress.load(), 1.0f);
        // namesIn lists hidden entries too, so a temporary file left beside the target would show
        // up here as a second name.
        EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { "drop.wav" }));

        const auto rendered = Plonkwerk::renderRequestedDrop (request, nullptr, nullptr);
        const auto wav = readWav (target);
        ASSERT_TRUE (wav.read);
        EXPECT_EQ (wav.bits, 24);
        EXPECT_EQ (wav.channels, 2);
        EXPECT_EQ (wav.sampleRate, rate);
        // This has to be an ASSERT: the loop below indexes the rendered channels by the file's
        // sample count and would run past their end if the file were longer.
        ASSERT_EQ (wav.samples.getNumSamples(), (int) rendered.left.size());

        // Within one step of 24 bits (JUCE's writer truncates), and the channels in their places.
        const float step = 1.0f / 8388608.0f;
        float worst = 0.0f;
        for (int i = 0; i < wav.samples.getNumSamples(); ++i)
        {
            worst = juce::jmax (worst, std::abs (wav.samples.getSample (0, i) - rendered.left[(size_t) i]));
            worst = juce::jmax (worst, std::abs (wav.samples.getSample (1, i) - rendered.right[(size_t) i]));
        }
        // One step is 2^-23, about 1.19e-7. Truncating to 24 bits loses less than one step, and
        // the factor 1.0001 leaves room for float rounding in the subtraction. Swapped channels
        // would exceed this by far, since the two sides of the vocal carry different tones.
        EXPECT_LE (worst, step * 1.0001f);
        // Two silent signals would pass the comparison above, so the left channel must also reach
        // a level that only real audio gives.
        EXPECT_GT (wav.samples.getMagnitude (0, 0, wav.samples.getNumSamples()), 0.05f);
    }
}

// Compares integers bit for bit, where the test above allows a step of difference: writeWavFile
// must convert floats exactly as JUCE's writer does. Both files are read back through the same
// reader, so any difference comes from the writing.
TEST (DropExport, TheWavHoldsTheSamplesJucesOwnConversionGivesAndNaNAsSilence)
{
    // Edge values, values around the clamp and rounding points, and noise; long enough for
    // several chunks and a tail of fewer than four samples.
    const float edges[] = { 0.0f, -0.0f, 1.0f, -1.0f, 1.5f, -2.0f, 0.99999994f, -0.99999994f, 1.0f / 8388608.0f,
                            -1.0f / 8388608.0f, 0.5f / 8388608.0f, -0.5f / 8388608.0f, 1.5f / 8388608.0f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), 1.0e-30f, 0.25f };
    // This is 49159 samples: three runs of 16384 and 7 more. 49159 = 4 * 12289 + 3, so three
    // samples remain after the last full group of four.
    const int n = 3 * 16384 + 7;
    // The fixed seed keeps the noise the same on every run, so a sample index reported by a
    // failure can be looked up again.
    juce::Random random (17);
    auto buffer = bufferOf (n, [&] (int ch, int i) {
        // The 18 edge values come back every 1000 samples, with noise between them. The right
        // channel runs 5 ahead: at i = 10 it gets edges[15], the NaN, while the left gets
        // edges[10]. An edge value thus sits at a different place within a group of four on each
        // side. The noise spans -1.1 to 1.1, so part of it needs clamping as well.
        const int k = (i + 5 * ch) % 1000;
        return k < (int) std::size (edges) ? edges[k] : random.nextFloat() * 2.2f - 1.1f;
    });

    ScratchFolder scratch;
    Plonkwerk::ExportResult result;
    Plonkwerk::writeWavFile (buffer, 48000.0, scratch.file ("drop.wav"), result);
    ASSERT_TRUE (result.ok) << result.message;

    // The reference: JUCE's writer fed the same floats (NaN given as 0, which JUCE leaves undefined).
    auto withoutNaN = buffer;
    // Works on a copy, so that the failure messages further down can still print the value that
    // writeWavFile was really given, NaN included.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            if (std::isnan (withoutNaN.getSample (ch, i)))
                withoutNaN.setSample (ch, i, 0.0f);
    const auto reference = scratch.file ("reference.wav");
    {
        // The writer completes the header and closes its stream when it is destroyed, so this
        // scope has to end before the reference file is read. The released stream belongs to the
        // writer once it has been created.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (reference.createOutputStream().release(), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromFloatArrays (withoutNaN.getArrayOfReadPointers(), 2, n));
    }

    // Reads a file as integers rather than floats, so that no second conversion can hide a
    // difference. The checks inside are EXPECTs because an ASSERT returns without a value and
    // cannot stand in a lambda that returns one; if reading fails, the zero-filled vectors come
    // back and the comparison goes on with those.
    const auto readInts = [n] (const juce::File& file) {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        std::vector<int> left ((size_t) n), right ((size_t) n);
        int* channels[] = { left.data(), right.data() };
        EXPECT_NE (reader, nullptr);
        if (reader != nullptr)
        {
            EXPECT_EQ (reader->lengthInSamples, n);
            EXPECT_TRUE (reader->read (channels, 2, 0, n, false));
        }
        return std::make_pair (left, right);
    };
    const auto written = readInts (scratch.file ("drop.wav"));
    const auto expected = readInts (reference);
    // ASSERT stops at the first difference; one fault in the conversion could otherwise print tens
    // of thousands of lines.
    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ (written.first[(size_t) i], expected.first[(size_t) i]) << "left " << i << " " << buffer.getSample (0, i);
        ASSERT_EQ (written.second[(size_t) i], expected.second[(size_t) i]) << "right " << i << " " << buffer.getSample (1, i);
    }
    // On the left, frame i holds edges[i] for the first 18 frames, so 15, 4 and 5 are positions in
    // that table. The reader puts 24-bit samples in the upper bits of a 32-bit int: the largest,
    // 0x7fffff, is read as 0x7fffff00 and the smallest, 0x800000, as 0x80000000. Checking fixed
    // numbers here also covers a mistake that both writers might share.
    EXPECT_EQ (written.first[15], 0);               // NaN
    EXPECT_EQ (written.first[4], 0x7fffff00);       // 1.5, clamped to the largest 24-bit value
    EXPECT_EQ (written.first[5], (int) 0x80000000); // -2, clamped to the smallest
}

// A request without a vocal must come back as a plain failure, not as a cancel, and still carry
// the target path. The null cancel and progress pointers show that both are optional.
TEST (DropExport, WithoutAVocalNothingIsRenderedOrWritten)
{
    ScratchFolder scratch;
    auto request = exportRequest (nullptr, scratch.file ("drop.wav"));
    const auto result = Plonkwerk::exportDrop (request, nullptr, nullptr);
    EXPECT_FALSE (result.ok);
    EXPECT_FALSE (result.cancelled);
    EXPECT_EQ (result.message, "Load a vocal first");
    EXPECT_EQ (result.path, request.targetPath);
    EXPECT_TRUE (namesIn (scratch.folder).empty());
}

// The list of missing samples depends on how far the job got. A cancel before or during the render
// gives an empty list, while one that arrives after a finished render still reports what that
// render could not find.
TEST (DropExport, ACancelBeforeOrDuringTheRenderReportsNoMissingSamplesOneAfterItDoes)
{
    ScratchFolder scratch;
    const auto target = scratch.file ("drop.wav");
    const auto missing = scratch.file ("gone.wav").getFullPathName();
    // Long enough that the render is still running when the test sees its first progress.
    auto request = exportRequest (stereoVocal (48000.0, 40.0), target, 6);
    request.treatment.addBlort (missingSampleBlort (missing));

    {
        SCOPED_TRACE ("before");
        std::atomic<bool> cancel { true };
        const auto result = Plonkwerk::exportDrop (request, &cancel, nullptr);
        EXPECT_TRUE (result.cancelled);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, "Export cancelled");
        EXPECT_TRUE (result.missingSamples.isEmpty());
    }
    {
        SCOPED_TRACE ("during");
        std::atomic<bool> cancel { false };
        std::atomic<float> progress { 0.0f };
        // The watcher sets the flag as soon as the render reports progress, or after 20 seconds if
        // it never does, so the join below cannot hang. It uses cancel and progress by reference,
        // so it has to be joined before either goes out of scope, and no ASSERT may return from
        // the test before that.
        std::thread watcher ([&] {
            const auto end = juce::Time::getMillisecondCounter() + 20000;
            while (progress.load() <= 0.0f && juce::Time::getMillisecondCounter() < end)
                std::this_thread::yield();
            cancel = true;
        });
        const auto result = Plonkwerk::exportDrop (request, &cancel, &progress);
        watcher.join();
        // A finished export leaves progress at 1, so a lower value tells that the cancel struck
        // inside the render and not in a later step.
        EXPECT_LT (progress.load(), 1.0f) << "the render was cancelled before its end";
        EXPECT_TRUE (result.cancelled);
        EXPECT_EQ (result.message, "Export cancelled");
        EXPECT_TRUE (result.missingSamples.isEmpty());
    }
    {
        SCOPED_TRACE ("after");
        auto shortRequest = request;
        shortRequest.vocal = stereoVocal (48000.0, 1.0);
        // The render gets no cancel flag and so runs to its end. Calling the two halves of the job
        // separately fixes the moment of the cancel exactly, which a second thread could not do.
        const auto rendered = Plonkwerk::renderRequestedDrop (shortRequest, nullptr, nullptr);
        ASSERT_FALSE (rendered.cancelled);
        std::atomic<bool> cancel { true }; // set once the render had finished
        const auto result = Plonkwerk::exportRenderedDrop (shortRequest, rendered, &cancel, nullptr);
        EXPECT_TRUE (result.cancelled);
        EXPECT_EQ (result.message, "Export cancelled");
        EXPECT_EQ (result.missingSamples, juce::StringArray (missing));
    }
    // All three cancels shared this folder, so a target or temporary file left by one of them
    // would be found here.
    EXPECT_TRUE (namesIn (scratch.folder).empty());
}

// The leading bytes of the file decide which writer ran, so a file with the right name and the
// wrong content fails. Just the last extension counts, in full and in any case: "drop.mp3.wav" and
// "drop.mp3x" are both written as WAV.
TEST (DropExport, TheTargetsExtensionChoosesTheWriterWhateverItsCase)
{
    struct Case
    {
        const char* name;
        bool mp3;
    };
    const Case cases[] = {
        { "drop.mp3", true },
        { "drop.MP3", true },
        { "drop.Mp3", true },
        { "drop.mp3.wav", false },
        { "drop.wave", false },
        { "drop.wav", false },
        { "drop", false },
        { "drop.mp3x", false },
    };

    const auto vocal = stereoVocal (48000.0, 0.5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScratchFolder scratch;
        const auto target = scratch.file (c.name);
        const auto result = Plonkwerk::exportDrop (exportRequest (vocal, target), nullptr, nullptr);
        EXPECT_TRUE (result.ok);
        // A successful MP3 export has an empty message, so an empty text must not be taken for a
        // failure; the ok flag tells the two apart.
        EXPECT_EQ (result.message, c.mp3 ? juce::String() : "Exported " + juce::String (c.name));

        juce::MemoryBlock bytes;
        ASSERT_TRUE (target.loadFileAsData (bytes));
        ASSERT_GT (bytes.getSize(), 4u);
        const auto* b = static_cast<const unsigned char*> (bytes.getData());
        const bool isRiff = std::memcmp (b, "RIFF", 4) == 0;
        // An MPEG audio frame opens with eleven set bits: 0xff, then the top three bits of the
        // next byte. 0xff 0xfb passes, since 0xfb & 0xe0 is 0xe0. A file that started with an ID3
        // tag would fail, so the first frame has to stand at the very start.
        const bool isMpegFrame = b[0] == 0xff && (b[1] & 0xe0) == 0xe0;
        EXPECT_EQ (isRiff, ! c.mp3);
        EXPECT_EQ (isMpegFrame, c.mp3);
        EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { c.name }));
    }
}

// Three different ways to end up with no audio, each tried with both writers, must give the same
// message. The target already holds "old", which shows that it is neither emptied nor removed
// before the job knows it has something to write.
TEST (DropExport, AnEmptyKeptSpanOrAnEmptyRenderWritesNothing)
{
    auto noSamples = stereoVocal (48000.0, 1.0);
    noSamples->samples.setSize (2, 0);
    noSamples->lengthSeconds = 0.0;
    auto tooLowARate = stereoVocal (999.0, 1.0); // the renderer gives nothing at this rate

    struct Case
    {
        const char* what;
        std::shared_ptr<Plonkwerk::VocalData> vocal;
        double trimStart, trimEnd;
    };
    const Case cases[] = {
        { "a vocal without samples", noSamples, 0.0, 0.0 },
        { "a trim narrower than one sample", stereoVocal (48000.0, 1.0), 0.5, 0.500005 },
        { "an empty render", tooLowARate, 0.0, 0.0 },
    };
    for (const auto& c : cases)
        for (const char* name : { "drop.wav", "drop.mp3" })
        {
            SCOPED_TRACE (juce::String (c.what) + " " + name);
            ScratchFolder scratch;
            const auto target = oldTarget (scratch, name);
            auto request = exportRequest (c.vocal, target, 2);
            request.trimStart = c.trimStart;
            request.trimEnd = c.trimEnd;

            const auto result = Plonkwerk::exportDrop (request, nullptr, nullptr);
            EXPECT_FALSE (result.ok);
            EXPECT_EQ (result.message, "Export produced no audio");
            EXPECT_EQ (result.path, target.getFullPathName());
            EXPECT_EQ (target.loadFileAsString(), "old");
            EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { name }));
        }
}

// A missing sample is a remark on the result, not an error: ok stays true. Two are used, one
// absolute and one relative, to check that the list keeps each path as the Blort had it and in the
// order the Blorts were added.
TEST (DropExport, AnUnreadableSampleIsListedAndTheExportStillSucceeds)
{
    ScratchFolder scratch;
    const auto missing = scratch.file ("gone.wav").getFullPathName();
    auto request = exportRequest (stereoVocal (48000.0, 1.0), scratch.file ("drop.wav"));
    request.treatment.addBlort (missingSampleBlort (missing));
    request.treatment.addBlort (missingSampleBlort ("relative.wav", 0.5));

    const auto result = Plonkwerk::exportDrop (request, nullptr, nullptr);
    EXPECT_TRUE (result.ok);
    EXPECT_EQ (result.message, "Exported drop.wav");
    EXPECT_EQ (result.missingSamples, juce::StringArray (missing, "relative.wav"));
}

// The render and the temporary file both succeed here; what fails is the last step, moving the
// file onto the target. That step has to clean up after itself and must not delete the folder in
// its way.
TEST (DropExport, AFailedReplaceLeavesTheOldTargetAndNoTemporaryFile)
{
    // A folder cannot be replaced by a file, whoever runs the test; an empty one is not removed
    // to make room either.
    for (const bool holdsAFile : { true, false })
    {
        SCOPED_TRACE (holdsAFile ? "a folder holding a file" : "an empty folder");
        ScratchFolder scratch;
        const auto target = scratch.file ("drop.wav");
        ASSERT_TRUE (target.createDirectory());
        if (holdsAFile)
        {
            ASSERT_TRUE (target.getChildFile ("keep.txt").replaceWithText ("kept"));
        }

        const auto result = Plonkwerk::exportDrop (exportRequest (stereoVocal (48000.0, 0.5), target), nullptr, nullptr);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, "Couldn't replace drop.wav; is it open somewhere else?");
        EXPECT_TRUE (target.isDirectory());
        // namesIn does not look into subfolders, so the contents of the folder at the target need
        // this check of their own.
        EXPECT_EQ (namesIn (target), holdsAFile ? std::set<std::string> { "keep.txt" } : std::set<std::string> {});
        EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { "drop.wav" }));
    }
}

// At 48000 Hz a 24-bit stereo file takes 288000 bytes a second. The first case therefore goes well
// past its limit of 65536 while samples are being written. The second holds 960 frames, 5760 bytes
// and a header, which is still more than the 2048 allowed, so the error appears only when the
// buffered bytes are flushed.
TEST (DropExport, AWriteThatFailsLeavesTheOldTargetAndNoTemporaryFile)
{
    struct Case
    {
        const char* what;
        double seconds;
        rlim_t limitBytes;
    };
    const Case cases[] = {
        { "a write of the samples fails", 1.0, 65536 },
        // The whole file fits the stream's buffer: only the write when it closes fails.
        { "only the closing write fails", 0.02, 2048 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder scratch;
        const auto target = oldTarget (scratch, "drop.wav");
        const auto request = exportRequest (stereoVocal (48000.0, c.seconds), target);
        auto rendered = Plonkwerk::renderRequestedDrop (request, nullptr, nullptr);
        // Sets the length by hand, so that the file's size follows from the case's seconds and not
        // from how long the render turned out.
        rendered.left.resize ((size_t) (48000.0 * c.seconds));
        rendered.right.resize (rendered.left.size());

        Plonkwerk::ExportResult result;
        {
            // The limit holds for the whole process, so it covers just the export and ends with
            // this scope. Without the ASSERT, a limit that could not be set would let the write
            // succeed and make the failure below hard to understand.
            FileSizeLimit limit (c.limitBytes);
            ASSERT_TRUE (limit.applied);
            result = Plonkwerk::exportRenderedDrop (request, rendered, nullptr, nullptr);
        }
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, "Ran out of disk space or the write failed");
        EXPECT_EQ (target.loadFileAsString(), "old");
        EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { "drop.wav" }));
    }
}

// The smallest buffer accepted is two channels of two samples. Zero or one sample, or a single
// channel of any useful length such as the 100 used here, is refused with the message of an empty
// render and creates no file.
TEST (DropExport, WriteWavFileRefusesLessThanTwoSamples)
{
    ScratchFolder scratch;
    for (const int n : { 0, 1 })
    {
        Plonkwerk::ExportResult result;
        Plonkwerk::writeWavFile (bufferOf (n, [] (int, int) { return 0.0f; }), 48000.0, scratch.file ("drop.wav"), result);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, "Export produced no audio");
    }
    Plonkwerk::ExportResult one;
    Plonkwerk::writeWavFile (juce::AudioBuffer<float> (1, 100), 48000.0, scratch.file ("drop.wav"), one);
    EXPECT_EQ (one.message, "Export produced no audio");
    // Has to come before the write of two samples, which does leave drop.wav in the folder.
    EXPECT_TRUE (namesIn (scratch.folder).empty());

    Plonkwerk::ExportResult two;
    Plonkwerk::writeWavFile (bufferOf (2, [] (int, int) { return 0.5f; }), 48000.0, scratch.file ("drop.wav"), two);
    EXPECT_TRUE (two.ok);
    EXPECT_EQ (readWav (scratch.file ("drop.wav")).samples.getNumSamples(), 2);
}
