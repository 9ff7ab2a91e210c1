// Bad input to the audio side: non-finite and empty blocks, blocks far larger than prepared, a
// rate change between blocks, a play buffer replaced in every block, and a preview whose file is
// deleted while it sounds. None may crash, give a sample that is not a number, or lose anything
// from the document.

#include "PlaybackFixture.h"

#include "CaseNames.h"
#include "document/PresetTable.h"
#include "processor/files/AudioFormats.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace pk::test;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

/** A processor with an edited drop running its live chain, a looping drop and a vocal. */
struct Session
{
    Session()
    {
        clock.attach (p);
        p.prepareToPlay (48000.0, 512);
        useVocal (p, toneVocal (48000.0, 1.0));
        auto t = pk::drop::treatmentFromRecipe (3);
        auto z = pk::drop::makeEffectBlock (pk::drop::ZorpKind::echo_throw);
        z.spansVocal = true;
        t.addZorp (z);
        p.setTreatment (t, false);
        p.loopEnabled = true;
        p.adoptPlayBuffer (makePlayBuffer (24000, [] (int ch, int i) { return 0.3f * (float) std::sin (0.01 * i + ch); }));
        document = documentOf (p);
        step();
    }

    void step()
    {
        clock.ms += 16.0;
        p.tick();
    }

    /** One host block whose samples come from `input`; checks that what comes out is numbers. */
    void block (
        int n, float (*input) (int, int) = [] (int ch, int i) { return 0.2f * (float) std::sin (0.04 * i + ch); })
    {
        juce::AudioBuffer<float> buffer (2, n);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, input (ch, i));
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)) || std::abs (buffer.getSample (ch, i)) > 4.0f)
                    ++badSamples;
    }

    StepClock clock;
    PlonkwerkAudioProcessor p;
    pk::drop::DropDocument document;
    ScratchFolder scratch;
    int badSamples = 0;
};

struct BadInputCase
{
    const char* name;
    void (*run) (Session&);
};

void PrintTo (const BadInputCase& c, std::ostream* os) { *os << c.name; }

const BadInputCase badInputCases[] = {
    { "blocks of NaN",
      [] (Session& s) {
          for (int b = 0; b < 40; ++b)
              s.block (512, [] (int, int i) { return i % 3 == 0 ? nan : 0.1f; });
      } },
    { "blocks of infinity",
      [] (Session& s) {
          for (int b = 0; b < 40; ++b)
              s.block (512, [] (int ch, int) { return ch == 0 ? inf : -inf; });
      } },
    { "a block of 0 samples",
      [] (Session& s) {
          for (int b = 0; b < 10; ++b)
              s.block (0);
      } },
    { "blocks far larger than prepared",
      [] (Session& s) {
          for (int b = 0; b < 3; ++b)
              s.block (48000 + 17);
      } },
    { "a rate change between blocks",
      [] (Session& s) {
          s.block (512);
          s.p.prepareToPlay (96000.0, 128);
          for (int b = 0; b < 20; ++b)
          {
              s.block (128);
              s.step();
          }
          s.p.prepareToPlay (44100.0, 2048);
          for (int b = 0; b < 20; ++b)
          {
              s.block (1000);
              s.step();
          }
      } },
    { "a play buffer replaced in every block",
      [] (Session& s) {
          for (int b = 0; b < 200; ++b)
          {
              s.p.adoptPlayBuffer (makePlayBuffer (
                  100 + 37 * b, [b] (int, int) { return b % 2 == 0 ? 0.5f : -0.5f; }, {}, b % 50, b % 3 != 0, b + 2));
              s.block (64 + b % 300);
              if (b % 4 == 0)
                  s.step();
          }
      } },
    { "a preview of a file deleted after it started",
      [] (Session& s) {
          juce::AudioFormatManager formats;
          Plonkwerk::registerAudioFormats (formats);
          const auto file = writeBytes (s.scratch.file ("preview.wav"),
                                        wavBytes (22050, 1, 22050, false, [] (int, int i) { return 0.5f * (float) std::sin (0.1 * i); }));
          ASSERT_TRUE (s.p.previewPlayer.play (file, formats));
          ASSERT_TRUE (file.deleteFile());
          for (int b = 0; b < 100; ++b)
              s.block (512);
          EXPECT_FALSE (s.p.previewPlayer.isSounding()) << "it played to its end";
      } },
};

struct PlaybackBadInput : ::testing::TestWithParam<BadInputCase>
{
};
}

TEST_P (PlaybackBadInput, NoCrashNoNonFiniteOutputNothingLost)
{
    Session s;
    GetParam().run (s);

    // Afterwards the processor still plays and processes normally (a rate change stops playback,
    // so a new buffer is published for the check).
    s.p.adoptPlayBuffer (makePlayBuffer (24000, [] (int, int i) { return 0.2f * (float) std::sin (0.02 * i); }));
    for (int b = 0; b < 20; ++b)
    {
        s.block (512);
        s.step();
    }
    EXPECT_EQ (s.badSamples, 0);
    EXPECT_TRUE (s.p.isPlaying());
    const auto after = documentOf (s.p);
    EXPECT_EQ (after.treatment, s.document.treatment);
    EXPECT_EQ (after.vocalPath, s.document.vocalPath);
    EXPECT_EQ (after.trimStart, s.document.trimStart);
    EXPECT_EQ (after.trimEnd, s.document.trimEnd);
    EXPECT_NE (s.p.getVocal(), nullptr);
}

INSTANTIATE_TEST_SUITE_P (Cases, PlaybackBadInput, ::testing::ValuesIn (badInputCases),
                          [] (const auto& testCase) { return caseName (testCase.param.name); });
