#include "processor/files/Resample.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace Plonkwerk
{

namespace
{
constexpr int chunkSamples = 65536;
constexpr int paddingSamples = 256;

// JUCE's interpolator keeps the last 200 input samples; its output lags its input by 100.
constexpr int historySamples = 200;
constexpr int interpolatorDelay = (int) juce::WindowedSincInterpolator::getBaseLatency();

// It weighs 200 input samples for every output sample, which is slow: a long buffer is cut into
// pieces converted side by side, at most this many at once.
constexpr int maxPieces = 4;

/** Where a run of output samples starts in the one sequential conversion of a channel: how many
    input samples the interpolator has taken in, and its sub-sample position. */
struct PieceStart
{
    int firstOutput = 0;
    int numOutputs = 0;
    juce::int64 taken = 0;
    double position = 1.0;
};

/** The states of the sequential conversion at the given output indices, found by running the
    interpolator's own position arithmetic (in the same order of double operations) without
    computing any sample. The conversion starts after `interpolatorDelay` samples were taken in at
    a speed of 1, which lines output sample k up with input time k × ratio. */
std::vector<PieceStart> pieceStarts (int outputLength, double ratio, int pieces)
{
    std::vector<PieceStart> starts ((size_t) pieces);
    juce::int64 taken = interpolatorDelay;
    double position = 1.0;
    int next = 0;
    for (int k = 0; k < outputLength && next < pieces; ++k)
    {
        const int first = (int) ((juce::int64) outputLength * next / pieces);
        if (k == first)
        {
            starts[(size_t) next] = { first, (int) ((juce::int64) outputLength * (next + 1) / pieces) - first, taken,
                                      position };
            ++next;
        }
        while (position >= 1.0)
        {
            ++taken;
            position -= 1.0;
        }
        position += ratio;
    }
    return starts;
}

/** Converts one run of a channel into `dest` with a fresh interpolator brought into the state of
    the sequential conversion at the run's start: the 200 input samples it last took in (zeros
    before the input's start), then a step whose speed leaves exactly that sub-sample position.
    `source` may be read from index -historySamples to `sourceEnd`. False when cancelled. */
bool convertPiece (const float* source, int sourceEnd, float* dest, const PieceStart& piece, double ratio,
                   const std::atomic<bool>* cancel)
{
    juce::WindowedSincInterpolator interpolator;
    float discard[historySamples];
    const auto taken = (int) piece.taken;
    interpolator.process (1.0, source + taken - historySamples, discard, historySamples - 1);
    interpolator.process (piece.position, source + taken - 1, discard, 1);

    int readPosition = taken;
    for (int done = 0; done < piece.numOutputs;)
    {
        if (cancel != nullptr && cancel->load())
            return false;

        // Past the padding the interpolator reads zeros, so it never reads beyond the copy.
        const int count = juce::jmin (chunkSamples, piece.numOutputs - done);
        const int available = juce::jmax (0, sourceEnd - readPosition);
        readPosition += interpolator.process (ratio, source + juce::jmin (readPosition, sourceEnd),
                                              dest + piece.firstOutput + done, count, available, 0);
        done += count;
    }
    return true;
}
}

juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& input, double sourceRate, double targetRate,
                                         const std::atomic<bool>* cancel)
{
    const int inputLength = input.getNumSamples();
    if (std::abs (sourceRate - targetRate) < 0.01 || inputLength <= 0)
        return input;

    const double ratio = sourceRate / targetRate;
    if (! (ratio > 0.0) || ! std::isfinite (ratio))
        return {};

    const double wanted = std::ceil ((double) inputLength / ratio);
    if (wanted > (double) std::numeric_limits<int>::max() - chunkSamples)
        throw std::length_error ("the resampled audio is too long");
    const int outputLength = (int) wanted;
    const int numChannels = input.getNumChannels();

    // The one padded copy: the interpolator's history before the start, zeros after the end.
    juce::AudioBuffer<float> padded (numChannels, historySamples + inputLength + paddingSamples);
    padded.clear();
    for (int ch = 0; ch < numChannels; ++ch)
        padded.copyFrom (ch, historySamples, input, ch, 0, inputLength);
    const int sourceEnd = inputLength + paddingSamples;

    // Each channel in as many pieces as keep at most `maxPieces` running, each at least a chunk long.
    const int piecesPerChannel = juce::jlimit (1, juce::jmax (1, maxPieces / juce::jmax (1, numChannels)), outputLength / chunkSamples);
    const auto starts = pieceStarts (outputLength, ratio, piecesPerChannel);

    juce::AudioBuffer<float> output (numChannels, outputLength);
    // The channel pointers are taken here, once: taking a write pointer marks the buffer as not
    // clear, which must not happen on several threads at once.
    struct Task
    {
        const float* source;
        float* dest;
        PieceStart piece;
        bool finished = false;
    };
    std::vector<Task> tasks;
    for (int ch = 0; ch < numChannels; ++ch)
        for (const auto& piece : starts)
            tasks.push_back ({ padded.getReadPointer (ch, historySamples), output.getWritePointer (ch), piece });

    const auto run = [&] (Task& task) {
        task.finished = convertPiece (task.source, sourceEnd, task.dest, task.piece, ratio, cancel);
    };

    // The first few tasks go to helper threads; the caller runs the rest, and any task whose
    // helper could not be started.
    std::vector<std::thread> helpers;
    std::vector<Task*> own;
    for (auto& task : tasks)
    {
        if (&task != &tasks.front() && (int) helpers.size() < maxPieces - 1)
        {
            try
            {
                helpers.emplace_back ([&run, &task] { run (task); });
                continue;
            }
            catch (const std::system_error&)
            {
            }
        }
        own.push_back (&task);
    }
    for (auto* task : own)
        run (*task);
    for (auto& helper : helpers)
        helper.join();

    for (const auto& task : tasks)
        if (! task.finished)
            return {};
    return output;
}

} // namespace Plonkwerk
