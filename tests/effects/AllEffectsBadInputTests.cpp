// Every block effect against hostile input: non-finite and oversized samples, parameters at
// and beyond their catalogue limits, the edge sample rates a render accepts, extreme block
// ranges and timeline positions, and non-finite tempos. None may crash; where the values are
// ones a sanitised Treatment can hold, none may put out a non-finite sample either.

#include "EffectBlockHarness.h"

#include "document/DropRecords.h"
#include "document/EffectCatalogue.h"
#include "effects/BlockEffect.h"
#include "kernels/DspBasics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace pk::drop
{
namespace
{

using fxtest::Stereo;

constexpr float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

const std::vector<ZorpKind>& kindsWithClasses()
{
    static const std::vector<ZorpKind> kinds {
        ZorpKind::polish,
        ZorpKind::pitch,
        ZorpKind::riser,
        ZorpKind::radio,
        ZorpKind::crush,
        ZorpKind::laser,
        ZorpKind::doubler,
        ZorpKind::echo_throw,
        ZorpKind::reverb,
        ZorpKind::beef,
        ZorpKind::vocoder,
        ZorpKind::roaring_20s,
        ZorpKind::filter_sweep,
        ZorpKind::jet,
        ZorpKind::hard_tune,
        ZorpKind::megaphone,
        ZorpKind::spin,
        ZorpKind::ghost,
        ZorpKind::pump,
    };
    return kinds;
}

/** How the parameters after the amount are chosen. */
enum class Params
{
    defaults,
    allMin,
    allMax,
    belowMin, // min - (max - min)
    aboveMax, // max + (max - min)
    allNaN,
    allPlusInf,
    allMinusInf,
    allHuge, // 1e30
};

/** What goes in. */
enum class Input
{
    noise,
    hostile, // noise with NaN, infinities, 1e30 and +-16 scattered through it
};

struct Scenario
{
    std::string name;
    Params params;
    float amount;
    double sampleRate;
    int first, end;
    int position;
    float tempo;
    Input input;
    bool mustStayFinite; // false: only the caller's sanitising stands between it and the mix
};

float paramValue (const EffectParamSpec& param, Params choice)
{
    const float span = param.maxValue - param.minValue;
    switch (choice)
    {
        case Params::defaults: return param.defaultValue;
        case Params::allMin: return param.minValue;
        case Params::allMax: return param.maxValue;
        case Params::belowMin: return param.minValue - span;
        case Params::aboveMax: return param.maxValue + span;
        case Params::allNaN: return nan;
        case Params::allPlusInf: return inf;
        case Params::allMinusInf: return -inf;
        case Params::allHuge: return 1.0e30f;
    }
    return param.defaultValue;
}

EffectBlock blockFor (ZorpKind kind, Params choice)
{
    EffectBlock block = makeEffectBlock (kind);
    const auto& row = catalogueEntry (kind);
    for (int i = 1; i < row.paramCount; ++i)
        block.params[(std::size_t) i] = paramValue (row.params[(std::size_t) i], choice);
    return block;
}

Stereo inputFor (Input input, std::size_t n)
{
    Stereo s = fxtest::noise (n, 0.5f, 4242u);
    if (input == Input::hostile)
    {
        const float bad[] = { nan, inf, -inf, 1.0e30f, -1.0e30f, 16.0f, -16.0f, 15.99f };
        for (std::size_t i = 0; i < n; i += 97)
        {
            s.left[i] = bad[(i / 97) % 8];
            s.right[(i + 41) % n] = bad[(i / 97 + 3) % 8];
        }
    }
    return s;
}

std::vector<Scenario> scenarios()
{
    const int big = INT_MAX;
    std::vector<Scenario> list {
        { "hostile samples", Params::defaults, 1.0f, 48000.0, 0, 48000, 0, 120.0f, Input::hostile, true },
        { "hostile samples, live range", Params::defaults, 0.5f, 44100.0, 0, big, 0, 120.0f, Input::hostile, true },
        { "hostile samples at 1 kHz", Params::defaults, 1.0f, 1000.0, 0, 4000, 0, 120.0f, Input::hostile, true },
        { "hostile samples at 1 MHz", Params::defaults, 1.0f, 1000000.0, 0, 100000, 0, 120.0f, Input::hostile, true },
        { "non-finite tempo", Params::defaults, 1.0f, 48000.0, 0, 48000, 0, nan, Input::noise, true },
        { "infinite tempo", Params::defaults, 1.0f, 48000.0, 0, 48000, 0, -inf, Input::noise, true },
        { "near the end of the timeline", Params::defaults, 1.0f, 48000.0, big - 20000, big, big - 12288 - 511, 120.0f, Input::noise, true },
        { "block range across the int range", Params::defaults, 1.0f, 96000.0, INT_MIN, big, 0, 300.0f, Input::noise, true },
        { "empty block range", Params::defaults, 1.0f, 48000.0, 5000, 5000, 0, 40.0f, Input::noise, true },
        { "reversed block range", Params::defaults, 1.0f, 48000.0, 9000, 1000, 0, 120.0f, Input::noise, true },
    };

    for (const double sr : { 1000.0, 22050.0, 48000.0, 192000.0, 1000000.0 })
    {
        const std::string at = " at " + std::to_string ((int) sr) + " Hz";
        list.push_back ({ "all parameters at their minimum" + at, Params::allMin, 0.0f, sr, 0, 48000, 0, 40.0f, Input::noise, true });
        list.push_back ({ "all parameters at their maximum" + at, Params::allMax, 1.0f, sr, 0, 48000, 0, 300.0f, Input::noise, true });
        // Live range: a gated reverb would rightly fall silent after its input ended.
        list.push_back ({ "maximum parameters, hostile samples" + at, Params::allMax, 1.0f, sr, 0, big, 0, 300.0f, Input::hostile, true });
    }

    for (const auto& [name, p] : { std::pair { "below the minimum", Params::belowMin },
                                   std::pair { "above the maximum", Params::aboveMax },
                                   std::pair { "NaN", Params::allNaN },
                                   std::pair { "plus infinity", Params::allPlusInf },
                                   std::pair { "minus infinity", Params::allMinusInf },
                                   std::pair { "1e30", Params::allHuge } })
    {
        for (const float amount : { 1.0f, nan, 2.0f, -1.0f })
            list.push_back ({ std::string ("parameters ") + name + ", amount " + std::to_string (amount), p, amount,
                              48000.0, 0, 48000, 0, 120.0f, Input::hostile, false });
    }
    return list;
}

TEST (AllBlockEffects, SurviveHostileInputAndStayFiniteWithinTheirLimits)
{
    constexpr std::size_t length = 12288;

    for (const auto& scenario : scenarios())
    {
        for (const ZorpKind kind : kindsWithClasses())
        {
            const std::string what = std::string (zorpKindId (kind)) + ", " + scenario.name;
            const EffectBlock block = blockFor (kind, scenario.params);
            auto fx = makeBlockEffect (block, scenario.amount, scenario.first, scenario.end, scenario.sampleRate, scenario.tempo);
            ASSERT_NE (fx, nullptr) << what;

            // The warm-up the callers give, just before the first processed sample.
            Stereo silence (16 * 512);
            fxtest::runBlocks (*fx, silence, scenario.position >= INT_MIN + 8192 ? scenario.position - 8192 : scenario.position);

            Stereo audio = inputFor (scenario.input, length);
            fxtest::runBlocks (*fx, audio, scenario.position, 512);

            if (scenario.mustStayFinite)
            {
                EXPECT_TRUE (fxtest::allFinite (silence) && fxtest::allFinite (audio)) << what;

                // A bad sample must not leave a filter or delay state broken for good: clean
                // input afterwards is heard again.
                // The tail effects put out nothing until their delay has passed: up to 2 s
                // for an echo, a pre-delay for a reverb.
                if (scenario.input == Input::hostile)
                {
                    const double wait = kind == ZorpKind::echo_throw ? 2.2 : kind == ZorpKind::reverb ? 0.15
                        : kind == ZorpKind::ghost                                                     ? 0.05
                                                                                                      : 0.0;
                    const auto afterLength = (std::size_t) 8192 + (std::size_t) (wait * scenario.sampleRate);
                    Stereo after = inputFor (Input::noise, afterLength);
                    fxtest::runBlocks (*fx, after, scenario.position + (int) length, 512);
                    EXPECT_TRUE (fxtest::allFinite (after)) << what;
                    EXPECT_GT (fxtest::rms (after.left, afterLength - 4096, afterLength)
                                   + fxtest::rms (after.right, afterLength - 4096, afterLength),
                               1e-5)
                        << what;
                }
            }
            else
            {
                // The caller's rule for every effect's output leaves nothing but finite samples.
                for (std::size_t i = 0; i < audio.size(); ++i)
                {
                    audio.left[i] = sanitiseSample (audio.left[i]);
                    audio.right[i] = sanitiseSample (audio.right[i]);
                }
                EXPECT_TRUE (fxtest::allFinite (audio)) << what;
            }
        }
    }
}

} // namespace
} // namespace pk::drop
