// The MP3 writer over an encoder that records what it is given: the export rate, one-second
// chunks of 16-bit PCM, the checks of the buffer and the target, and the encoder's failures.

#include "ExportFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace pk::test;

// These two serve as bad samples and, cast to double, as bad rates.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
} // namespace

TEST (Mp3Export, TheFailureTextNamesTheStepAndItsCodeInHexadecimal)
{
    // The code is printed in lower-case hexadecimal without leading zeros, so 1 is "0x1" and not
    // padded to eight digits.
    EXPECT_EQ (Plonkwerk::mp3FailureMessage (0x80004005u, "encode audio"), "MP3 export failed (encode audio, 0x80004005).");
    EXPECT_EQ (Plonkwerk::mp3FailureMessage (1u, "begin writing"), "MP3 export failed (begin writing, 0x1).");
    EXPECT_EQ (Plonkwerk::mp3FailureMessage (0xffffffffu, "x"), "MP3 export failed (x, 0xffffffff).");
    EXPECT_EQ (Plonkwerk::mp3FailureMessage (0x1bu, "write the file"), "MP3 export failed (write the file, 0x1b).");
}

TEST (Mp3Export, RatesBecome44100Or48000)
{
    // 44100 and its multiples 88200 and 176400 go to 44100, and every other usable rate in the
    // table goes to 48000, even 22050, which is half of 44100. The rate is rounded to a whole
    // number first, so 44100.4 counts as 44100. Zero, negative, infinite and not-a-number rates
    // give 0, meaning that no export is possible.
    const std::pair<double, int> cases[] = {
        { 44100.0, 44100 },
        { 48000.0, 48000 },
        { 88200.0, 44100 },
        { 176400.0, 44100 },
        { 96000.0, 48000 },
        { 32000.0, 48000 },
        { 22050.0, 48000 },
        { 44100.4, 44100 },
        { 47999.6, 48000 },
        { 8000.0, 48000 },
        { 0.0, 0 },
        { -44100.0, 0 },
        { (double) notANumber, 0 },
        { (double) infinity, 0 },
    };
    for (const auto& [rate, expected] : cases)
        EXPECT_EQ (Plonkwerk::mp3ExportRate (rate), expected) << rate;
}

TEST (Mp3Export, TheEncoderGetsTheExportRateAndABufferConvertedOnlyWhenItsRateIsNotKept)
{
    const double rates[] = { 44100.0, 48000.0, 88200.0, 176400.0, 96000.0, 32000.0, 22050.0, 44100.4 };
    for (const double rate : rates)
    {
        SCOPED_TRACE (rate);
        ScratchFolder scratch;
        // A quarter of a second, cut to whole samples: 22050 Hz gives 5512, not 5512.5. It stays
        // below one chunk at each rate, so the encoder is called once and the file checked at the
        // end has exactly bytesPerChunk bytes.
        const int n = (int) (rate * 0.25);
        const auto buffer = bufferOf (n, [rate] (int ch, int i) { return toneAt (ch, i, rate); });
        RecordingMp3Encoder encoder;
        encoder.bytesPerChunk = 100;
        // Filled beforehand, so the check after the export proves that success clears an old
        // message.
        juce::String error = "stale";
        ASSERT_TRUE (Plonkwerk::exportMp3 (buffer, rate, scratch.file ("drop.mp3"), error, encoder)) << error;
        EXPECT_EQ (error, "");

        const int exportRate = Plonkwerk::mp3ExportRate (rate);
        EXPECT_EQ (encoder.rate, exportRate);
        EXPECT_EQ (encoder.bitrate, 320);
        // The encoder's file sits in the target's own folder, so putting it in place needs no move
        // between folders. The listing further down shows that nothing else stays there.
        EXPECT_EQ (encoder.file.getParentDirectory(), scratch.folder);
        const auto frames = encoder.pcm.size() / 2;
        // The comparison uses the rounded rate, as mp3ExportRate does: 44100.4 Hz passes through
        // sample for sample, although the two rates are not quite equal.
        if (std::lround (rate) == exportRate)
        {
            // Stops the test on a wrong length, because the loop below indexes pcm by n and could
            // otherwise read past its end.
            ASSERT_EQ (frames, (size_t) n) << "kept without conversion";
            // Looks at every 97th frame of the left channel, which stands at the even positions of
            // pcm.
            for (int i = 0; i < n; i += 97)
                EXPECT_EQ (encoder.pcm[(size_t) (2 * i)], Plonkwerk::pcm16 (buffer.getSample (0, i)));
        }
        else
        {
            // A converted length is rounded up, so a last partial frame is kept: 5512 samples at
            // 22050 Hz come to 11998.9 at 48000 Hz and give 11999 frames.
            EXPECT_EQ (frames, (size_t) std::ceil (n * (double) exportRate / rate));
        }
        EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { "drop.mp3" }));
        EXPECT_EQ (scratch.file ("drop.mp3").getSize(), 100);
    }
}

TEST (Mp3Export, TheAudioGoesToTheEncoderOneSecondAtATime)
{
    struct Case
    {
        double rate;
        int frames;
        // Lengths in frames, not in single samples, in the order the encoder receives them.
        std::vector<int> chunks;
    };
    // A chunk is one second at the export rate and the last one takes the rest: 72000 frames at
    // 48000 Hz are 48000 and 24000. An exact multiple such as 88200 at 44100 Hz must not end in an
    // empty third chunk, and a rest of a single frame must still be sent. Both rates are export
    // rates, so no conversion changes the counts.
    const Case cases[] = {
        { 48000.0, 72000, { 48000, 24000 } },
        { 44100.0, 88200, { 44100, 44100 } },
        { 48000.0, 48001, { 48000, 1 } },
        { 48000.0, 2, { 2 } },
        { 44100.0, 44099, { 44099 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frames);
        ScratchFolder scratch;
        RecordingMp3Encoder encoder;
        encoder.bytesPerChunk = 10;
        juce::String error;
        // Both channels get the same ramp from 0.00 to 0.99, repeated every 100 frames, so the
        // expected sample can be worked out from the frame index alone.
        ASSERT_TRUE (Plonkwerk::exportMp3 (bufferOf (c.frames, [] (int, int i) { return (float) (i % 100) / 100.0f; }), c.rate,
                                           scratch.file ("drop.mp3"), error, encoder));
        EXPECT_EQ (encoder.chunks, c.chunks);
        EXPECT_TRUE (encoder.finished);
        // Every chunk starts where the last one ended.
        for (size_t i = 0; i < encoder.pcm.size() / 2; i += 4999)
            EXPECT_EQ (encoder.pcm[2 * i], Plonkwerk::pcm16 ((float) (i % 100) / 100.0f)) << i;
    }
}

TEST (Mp3Export, SamplesBecomeInterleaved16BitPcm)
{
    // Finite values are clamped to the range -1 to 1, scaled by 32767 and rounded with halves away
    // from zero: 0.5 gives 16383.5 and so 16384, and -0.5 gives -16384. The scale is symmetric, so
    // -1 becomes -32767 and not -32768. Infinity is not clamped like 1.5 but becomes silence, the
    // same as a value that is not a number.
    const std::pair<float, std::int16_t> cases[] = {
        { 1.5f, 32767 },
        { -2.0f, -32767 },
        { notANumber, 0 },
        { infinity, 0 },
        { -infinity, 0 },
        { 1.0f, 32767 },
        { -1.0f, -32767 },
        { 0.0f, 0 },
        { 0.5f, 16384 },
        { -0.5f, -16384 },
        { 1.5f / 32767.0f, 2 },
        { -1.5f / 32767.0f, -2 },
        { 0.4f / 32767.0f, 0 },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (Plonkwerk::pcm16 (in), out) << in;

    // Through the writer: left first in each frame, and the right channel its own.
    const int n = (int) std::size (cases);
    // The right channel runs through the table backwards, so swapped or doubled channels show up:
    // in frame 0 the left is 1.5 and must give 32767, the right is the last row and must give 0.
    const auto buffer = bufferOf (n, [&] (int ch, int i) { return ch == 0 ? cases[i].first : cases[n - 1 - i].first; });
    ScratchFolder scratch;
    RecordingMp3Encoder encoder;
    encoder.bytesPerChunk = 1;
    juce::String error;
    // 48000 Hz is kept without conversion, so the samples arrive unchanged and can be compared
    // with the table one by one.
    ASSERT_TRUE (Plonkwerk::exportMp3 (buffer, 48000.0, scratch.file ("drop.mp3"), error, encoder));
    ASSERT_EQ (encoder.pcm.size(), (size_t) (2 * n));
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ (encoder.pcm[(size_t) (2 * i)], cases[i].second) << i;
        EXPECT_EQ (encoder.pcm[(size_t) (2 * i + 1)], cases[n - 1 - i].second) << i;
    }
}

TEST (Mp3Export, BuffersAndTargetsThatCannotBeWrittenLeaveNothingBehind)
{
    ScratchFolder scratch;
    const auto emptyFolder = scratch.file ("empty.mp3");
    emptyFolder.createDirectory();
    const auto fullFolder = scratch.file ("full.mp3");
    // File::create also makes the missing parent folder, so this line creates full.mp3 itself as
    // well.
    fullFolder.getChildFile ("inside.txt").create();
    const auto plainFile = scratch.file ("plain.txt");
    plainFile.replaceWithText ("a file");
    // Taken once the folders and the plain file exist; each refused export has to leave exactly
    // this list.
    const auto before = namesIn (scratch.folder);

    // At 96 kHz these two samples would shrink to a single one at 48 kHz, which is why this row
    // expects the conversion message and not the one about missing audio.
    const auto twoAt96k = bufferOf (2, [] (int, int) { return 0.5f; });
    const auto oneSample = bufferOf (1, [] (int, int) { return 0.5f; });
    const juce::AudioBuffer<float> oneChannel (1, 48000);
    const auto second = bufferOf (48000, [] (int ch, int i) { return toneAt (ch, i, 48000.0); });

    struct Case
    {
        const char* what;
        // A reference, so the buffers must be named variables that outlive the table; a temporary
        // written into a row would not be a sound replacement.
        const juce::AudioBuffer<float>& buffer;
        double rate;
        juce::File target;
        juce::String message;
    };
    // The audio rows need at least two channels and two samples to pass. The target rows use a
    // good buffer, so the message can come only from the path: a folder at the target is named
    // itself, while a missing parent is reported by the parent's name. A plain file in the
    // parent's place also counts as a folder that doesn't exist.
    const Case cases[] = {
        { "two samples at 96 kHz", twoAt96k, 96000.0, scratch.file ("drop.mp3"), "Couldn't convert the sample rate for MP3 export" },
        { "one sample", oneSample, 48000.0, scratch.file ("drop.mp3"), "Export produced no audio" },
        { "one channel", oneChannel, 48000.0, scratch.file ("drop.mp3"), "Export produced no audio" },
        { "a rate that is not a number", second, (double) notANumber, scratch.file ("drop.mp3"), "Couldn't convert the sample rate for MP3 export" },
        { "an empty folder", second, 48000.0, emptyFolder, "Can't write there: " + emptyFolder.getFullPathName() + " is a folder" },
        { "a folder with a file", second, 48000.0, fullFolder, "Can't write there: " + fullFolder.getFullPathName() + " is a folder" },
        { "a missing folder", second, 48000.0, scratch.file ("missing").getChildFile ("drop.mp3"),
          "Can't write there: " + scratch.file ("missing").getFullPathName() + " doesn't exist" },
        { "a file for a folder", second, 48000.0, plainFile.getChildFile ("drop.mp3"),
          "Can't write there: " + plainFile.getFullPathName() + " doesn't exist" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecordingMp3Encoder encoder;
        encoder.bytesPerChunk = 10;
        juce::String error;
        EXPECT_FALSE (Plonkwerk::exportMp3 (c.buffer, c.rate, c.target, error, encoder));
        EXPECT_EQ (error, c.message);
        // The recorder's rate is still 0, so the refusal came before the encoder was given
        // anything and before it could create a file.
        EXPECT_EQ (encoder.rate, 0) << "the encoder was never started";
        EXPECT_EQ (namesIn (scratch.folder), before);
        EXPECT_EQ (namesIn (fullFolder), (std::set<std::string> { "inside.txt" }));
        EXPECT_TRUE (emptyFolder.isDirectory());
        EXPECT_EQ (plainFile.loadFileAsString(), "a file");
    }
}

TEST (Mp3Export, AFailingEncoderStepOrAnEncoderThatWritesNothingLeavesTheOldTarget)
{
    const auto failure = Plonkwerk::mp3FailureMessage (0x80004005u, "encode audio");
    struct Case
    {
        const char* what;
        // Runs after bytesPerChunk has been set to 500, so a row can override that value, as the
        // two rows with 0 do.
        std::function<void (RecordingMp3Encoder&)> setUp;
        juce::String message;
    };
    // The export below has 100000 frames at 48000 Hz, which makes chunks of 48000, 48000 and 4000,
    // so the failure at chunk 2 falls in the middle, after some data has been accepted. The last
    // row's onFinish keeps a reference to the encoder of the loop, and reads its file only when
    // finishing, once the export has set it. A missing file and an empty one must give the same
    // message, even though no encoder step reported a failure.
    const Case cases[] = {
        { "the start fails", [&] (RecordingMp3Encoder& e) { e.failBegin = failure; }, failure },
        { "the second chunk fails", [&] (RecordingMp3Encoder& e) { e.failEncode = failure; e.failAtChunk = 2; }, failure },
        { "finishing fails", [&] (RecordingMp3Encoder& e) { e.failFinish = failure; }, failure },
        { "no file at all", [] (RecordingMp3Encoder& e) { e.bytesPerChunk = 0; }, "The MP3 encoder wrote no data" },
        { "an empty file", [] (RecordingMp3Encoder& e) { e.bytesPerChunk = 0; e.onFinish = [&e] { e.file.create(); }; },
          "The MP3 encoder wrote no data" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder scratch;
        // Puts a file holding "old" at the target, so the checks below can tell an untouched
        // target from a replaced or deleted one.
        const auto target = oldTarget (scratch, "drop.mp3");
        RecordingMp3Encoder encoder;
        encoder.bytesPerChunk = 500;
        c.setUp (encoder);
        juce::String error;
        EXPECT_FALSE (Plonkwerk::exportMp3 (bufferOf (100000, [] (int ch, int i) { return toneAt (ch, i, 48000.0); }), 48000.0,
                                            target, error, encoder));
        // The encoder's own text must reach the caller unchanged, with nothing added around it.
        EXPECT_EQ (error, c.message);
        EXPECT_EQ (target.loadFileAsString(), "old");
        EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { "drop.mp3" })) << "no temporary file";
    }
}

TEST (Mp3Export, AFailedReplaceLeavesWhatStandsAtTheTargetAndNoTemporaryFile)
{
    // A folder appears at the target's name while the encoder runs: with a file in it, and empty
    // (which is not removed to make room either).
    for (const bool holdsAFile : { true, false })
    {
        SCOPED_TRACE (holdsAFile ? "a folder holding a file" : "an empty folder");
        ScratchFolder scratch;
        const auto target = scratch.file ("drop.mp3");
        RecordingMp3Encoder encoder;
        encoder.bytesPerChunk = 500;
        // Runs when the encoder finishes. By then the early check that refuses a folder at the
        // target has passed, so the failure has to come from the replace step, and the message
        // differs from "Can't write there".
        encoder.onFinish = [&] {
            target.createDirectory();
            if (holdsAFile)
                target.getChildFile ("keep.txt").create();
        };
        juce::String error;
        EXPECT_FALSE (Plonkwerk::exportMp3 (bufferOf (4800, [] (int, int) { return 0.1f; }), 48000.0, target, error, encoder));
        EXPECT_EQ (error, "Couldn't replace drop.mp3; is it open somewhere else?");
        EXPECT_TRUE (target.isDirectory());
        // Checks both rounds at once: the file must survive in the full folder, and nothing may
        // have been put into the empty one.
        EXPECT_EQ (target.getChildFile ("keep.txt").existsAsFile(), holdsAFile);
        // The folder at the target is the one entry left, so the finished encoder output was
        // removed after the replace failed.
        EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { "drop.mp3" }));
    }
}
