// Sample Blorts: lengths read from the file before the edit, files that cannot be read, and
// headers that claim an absurd rate or length.

#include "AllocationCounter.h"
#include "EditFixture.h"

#include "ui/edit/SampleLength.h"

#include <cmath>

namespace
{
using namespace pk::test;
using pk::drop::BlortKind;
using pk::drop::BlortLane;
using pk::drop::StretchMode;
using Plonkwerk::UI::Selection;

// The vocal's length in seconds. It is below 4, so the expected end std::min (4.0, L) of an
// unreadable sample comes out as 3.0; a vocal of 4 s or more would make it 4.0.
constexpr double L = 3.0;

struct EditSamples : EditFixture
{
    // Every test of this fixture starts with a vocal loaded, because the fallback length of an
    // unreadable sample depends on it.
    void SetUp() override { loadVocalOf (L); }

    /** A 1 kHz mono WAV file of the length. */
    juce::File sampleOf (const juce::String& name, double seconds)
    {
        // At 1000 Hz one frame is one millisecond, so 0.004 s gives 4 frames and 90 s gives 90
        // 000. Rounding, not truncating, keeps a product that lands just below a whole number from
        // losing a frame.
        const int frames = (int) std::lround (seconds * 1000.0);
        return writeBytes (scratch.file (name),
                           wavBytes (1000, 1, frames, false, [] (int, int i) { return 0.2f * std::sin (0.3f * (float) i); }));
    }

    // The bytes begin 11, 48, 85, so despite the .wav name there is no RIFF header to recognise.
    // The pattern is fixed, which keeps runs repeatable.
    juce::File junkFile (const juce::String& name)
    {
        juce::MemoryBlock junk (3000);
        for (size_t i = 0; i < junk.getSize(); ++i)
            static_cast<char*> (junk.getData())[i] = (char) (i * 37 + 11);
        return writeBytes (scratch.file (name), junk);
    }
};
} // namespace

TEST_F (EditSamples, AddBlortTakesItsLengthFromTheFile)
{
    // A natural length of 0 marks a file whose length could not be read. The 90 s sample keeps 90
    // as its natural length while its block is cut to 60 s, and the 0.004 s sample gets a block of
    // 0.01 s. The relative path fails although long.wav exists in the scratch folder by then.
    const struct
    {
        const char* what;
        juce::String path;
        StretchMode stretch;
        double natural, start, end;
    } cases[] = {
        { "a 90 s sample", sampleOf ("long.wav", 90.0).getFullPathName(), StretchMode::cut, 90.0, 0.0, 60.0 },
        { "a 2.5 s sample", sampleOf ("mid.wav", 2.5).getFullPathName(), StretchMode::tape, 2.5, 0.0, 2.5 },
        { "a 0.004 s sample", sampleOf ("tiny.wav", 0.004).getFullPathName(), StretchMode::tape, 0.004, 0.0, 0.01 },
        { "an unreadable file", junkFile ("junk.wav").getFullPathName(), StretchMode::tape, 0.0, 0.0, std::min (4.0, L) },
        { "a missing file", scratch.file ("gone.wav").getFullPathName(), StretchMode::tape, 0.0, 0.0, std::min (4.0, L) },
        { "a relative path", "long.wav", StretchMode::tape, 0.0, 0.0, std::min (4.0, L) },
        { "a folder", scratch.folder.getFullPathName(), StretchMode::tape, 0.0, 0.0, std::min (4.0, L) },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        // A new empty document for each row makes the added Blort number 0, which both the lookup
        // and the selection check rely on.
        auto& c = editOn (emptyTreatment());
        ASSERT_TRUE (c.addBlort (BlortKind::sample, k.path));
        const auto b = document().sounds.at (0);
        EXPECT_EQ (b.samplePath, k.path.toStdString());
        EXPECT_EQ (b.stretch, k.stretch);
        EXPECT_NEAR (b.naturalSeconds, k.natural, 1e-9);
        EXPECT_DOUBLE_EQ (b.start, k.start);
        EXPECT_NEAR (b.end, k.end, 1e-9);
        EXPECT_EQ (b.lane, BlortLane::under);
        EXPECT_EQ (c.getSelection(), Selection::blort (0));
    }
}

// Unlike addBlort above, this entry point takes the start and the lane from the caller, and an
// unreadable file gets a block of 1 s instead of up to 4 s.
TEST_F (EditSamples, ADroppedFileStartsAtItsTime)
{
    // The end is the start plus the block's length: 90 s is cut to 60, and -0.5 + 60 = 59.5. The 2
    // s sample runs to 3.5, past the vocal's 3 s. All files are written while the table is built,
    // before the loop reads any, so rows that share a name must give the same length.
    const struct
    {
        const char* what;
        juce::File file;
        double time;
        BlortLane lane;
        bool added;
        StretchMode stretch;
        double natural, end;
    } cases[] = {
        { "a 2 s sample at 1.5 s", sampleOf ("two.wav", 2.0), 1.5, BlortLane::over, true, StretchMode::tape, 2.0, 3.5 },
        { "a 90 s sample at -0.5 s", sampleOf ("long.wav", 90.0), -0.5, BlortLane::under, true, StretchMode::cut, 90.0, 59.5 },
        { "an unreadable file: a 1 s Blort", junkFile ("junk.wav"), 2.0, BlortLane::over, true, StretchMode::tape, 0.0, 3.0 },
        { "at infinity: refused", sampleOf ("two.wav", 2.0), infinity, BlortLane::over, false, {}, 0.0, 0.0 },
        { "at minus infinity: refused", sampleOf ("two.wav", 2.0), -infinity, BlortLane::over, false, {}, 0.0, 0.0 },
        { "at NaN: refused", sampleOf ("two.wav", 2.0), notANumber, BlortLane::over, false, {}, 0.0, 0.0 },
        { "no file: refused", juce::File(), 1.0, BlortLane::over, false, {}, 0.0, 0.0 },
        { "an unknown lane: refused", sampleOf ("two.wav", 2.0), 1.0, (BlortLane) 7, false, {}, 0.0, 0.0 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        auto& c = editOn (emptyTreatment());
        EXPECT_EQ (c.addSampleBlortAt (k.file, k.time, k.lane), k.added);
        // A refusal must leave no trace: no sound, no undo step and no change notice. The row's
        // stretch, natural length and end are placeholders that are not compared.
        if (! k.added)
        {
            EXPECT_TRUE (document().sounds.empty());
            EXPECT_EQ (c.getUndoCount(), 0);
            EXPECT_EQ (changes, 0);
            continue;
        }
        const auto b = document().sounds.at (0);
        EXPECT_EQ (b.kind, BlortKind::sample);
        EXPECT_EQ (b.samplePath, k.file.getFullPathName().toStdString());
        EXPECT_EQ (b.lane, k.lane);
        EXPECT_EQ (b.stretch, k.stretch);
        EXPECT_NEAR (b.naturalSeconds, k.natural, 1e-9);
        EXPECT_DOUBLE_EQ (b.start, k.time);
        EXPECT_NEAR (b.end, k.end, 1e-9);
    }
}

// A block in cut mode can lack its natural length, but the other modes need one, so it is filled
// in when the mode changes.
TEST_F (EditSamples, LeavingCutReadsAMissingNaturalLengthFromTheFile)
{
    auto t = emptyTreatment();
    auto b = blortAt (BlortKind::sample, 0.0, 1.0);
    b.samplePath = sampleOf ("two.wav", 2.0).getFullPathName().toStdString();
    b.stretch = StretchMode::cut;
    t.sounds.push_back (b);
    // push_back copied the first Blort, so changing the path here leaves that one pointing at
    // two.wav.
    b.samplePath = junkFile ("junk.wav").getFullPathName().toStdString();
    t.sounds.push_back (b);
    auto& c = editOn (t);

    // Parameter 8 carries the stretch mode as a float; 1.0 moves this Blort from cut to
    // keep_pitch.
    c.setBlortParam (0, 8, 1.0f);
    EXPECT_EQ (document().sounds[0].stretch, StretchMode::keep_pitch);
    EXPECT_NEAR (document().sounds[0].naturalSeconds, 2.0, 1e-9) << "from the file";

    // The junk file yields no length, so the block's own length of 1 s is taken and the natural
    // length does not stay at zero.
    c.setBlortParam (1, 8, 0.0f);
    EXPECT_DOUBLE_EQ (document().sounds[1].naturalSeconds, 1.0) << "an unreadable file: the block's length";
}

TEST (SampleLength, PathsThatNameNoReadableFileGiveZero)
{
    EXPECT_EQ (Plonkwerk::UI::sampleLengthSeconds (juce::String()), 0.0);
    // A tilde is not expanded to a home folder, and the bare name below is not looked up in the
    // working folder.
    EXPECT_EQ (Plonkwerk::UI::sampleLengthSeconds (juce::String ("~/voice.wav")), 0.0);
    EXPECT_EQ (Plonkwerk::UI::sampleLengthSeconds (juce::String ("voice.wav")), 0.0);
    EXPECT_EQ (Plonkwerk::UI::sampleLengthSeconds (juce::File()), 0.0);
}

TEST (SampleLength, AbsurdHeadersCostNoLargeAllocationAndGiveAFiniteLength)
{
    ScratchFolder scratch;
    // Whatever the header claims, 4000 zero bytes follow it. With two channels of 16 bits a frame
    // takes 4 bytes, so that is 1000 real frames. The rf64 flag selects the form with 64-bit
    // sizes, needed for frame counts whose byte size exceeds 32 bits.
    const auto headerWith = [] (std::uint32_t rate, std::uint64_t frames, bool rf64) {
        auto bytes = wavHeader (rate, 2, 16, false, frames, rf64);
        juce::MemoryBlock data (4000, true);
        bytes.append (data.getData(), data.getSize());
        return bytes;
    };
    // Rows marked zero must give exactly 0; the others only need a finite length that is not
    // negative. 2^62 frames of 4 bytes are 2^64 bytes, one more than an unsigned 64-bit integer
    // can hold. The last row claims 153 600 000 frames, about 614 MB, in a file of some 4 kB.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool zero;
    } cases[] = {
        { "2 000 000 000 Hz", headerWith (2000000000u, 1u << 30, false), true },
        { "4 GHz and 2^40 frames", headerWith (0xfffffff0u, 1ull << 40, true), true },
        { "2^40 frames at 48 kHz", headerWith (48000, 1ull << 40, true), false },
        { "2^62 frames at 8 kHz", headerWith (8000, 1ull << 62, true), false },
        { "a rate of 0", headerWith (0, 1000, false), true },
        { "200 s at 768 kHz in 4 kB", headerWith (768000, 768000ull * 200, false), false },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        const auto file = writeBytes (scratch.file ("crafted.wav"), k.bytes);
        double seconds = -1.0;
        std::size_t largest = 0;
        {
            // The inner scope limits counting to the length read, so allocations by the test's own
            // checks and messages stay out. The largest size is copied out before the counter is
            // destroyed.
            pk::test::ScopedAllocationCounter counter;
            seconds = Plonkwerk::UI::sampleLengthSeconds (file.getFullPathName());
            largest = counter.counts().largestBytes;
        }
        EXPECT_TRUE (std::isfinite (seconds));
        EXPECT_GE (seconds, 0.0);
        if (k.zero)
        {
            EXPECT_EQ (seconds, 0.0);
        }
        if (pk::test::allocationsAreCounted()) // a sanitizer's allocator would refuse a huge request itself
        {
            // The limit is 1 MiB. A buffer sized from the last row's claimed 614 MB would exceed
            // it by far, while a small buffer for reading the header fits.
            EXPECT_LT (largest, (std::size_t) 1 << 20);
        }
    }
}

// Follows such a header through the controller: the claimed length has to be treated like that of
// any long sample.
TEST_F (EditSamples, AnAbsurdHeaderMakesAnOrdinarySampleBlort)
{
    // Just the header is written, with no sample data after it. 2^40 frames at 48 kHz claim about
    // 22.9 million seconds, so the block is cut to 60 s.
    const auto file = writeBytes (scratch.file ("crafted.wav"), wavHeader (48000, 2, 16, false, 1ull << 40, true));
    auto& c = editOn (emptyTreatment());
    ASSERT_TRUE (c.addBlort (BlortKind::sample, file.getFullPathName()));
    const auto b = document().sounds.at (0);
    EXPECT_TRUE (std::isfinite (b.naturalSeconds));
    EXPECT_EQ (b.stretch, StretchMode::cut);
    EXPECT_DOUBLE_EQ (b.end, 60.0);
}
