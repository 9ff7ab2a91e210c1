/*
 * Works in blocks of renderBlockSize samples, copied into scratch WorkBlocks and zero-filled
 * wherever the source has nothing. runBlortTailLoop adds one finished track into the bus and may
 * lengthen it, while runFinalMixLoop only reads the bus, so the tail loops have to come first. In
 * the mix, a block goes through the vocal's stage list, gains the bus and the send returns, passes
 * the limiter and lands back in the vocal vectors. The send effects and the limiter carry state
 * across blocks, so positions must advance in order with none skipped.
 */
#include "render/FinalStage.h"

#include "kernels/DspBasics.h"

#include <algorithm>
#include <cmath>

namespace pk::drop
{
namespace
{

// The fixed settings of the shared sends.
constexpr float sendReverbDecaySeconds = 1.8f;
constexpr float sendReverbDamping = 0.45f;
constexpr float sendReverbPreDelayMs = 15.0f;
constexpr float sendEchoSeconds = 0.375f;
constexpr float sendEchoFeedback = 0.4f;

/** Copies 512 samples of a channel from `position` on, zeros from `size` on. */
void readBlock (const float* channel, std::int64_t size, std::int64_t position, float* out) noexcept
{
    // The clamp also covers a position beyond the end, where the difference is negative and the
    // whole block becomes zeros. With size 1000 and position 512, 488 samples are copied and 24
    // are zeros.
    const auto inside = static_cast<int> (std::clamp<std::int64_t> (size - position, 0, renderBlockSize));
    if (inside > 0)
        std::copy_n (channel + position, inside, out);
    std::fill (out + inside, out + renderBlockSize, 0.0f);
}

void readBlock (const std::vector<float>& channel, int position, float* out) noexcept
{
    readBlock (channel.data(), static_cast<std::int64_t> (channel.size()), position, out);
}

/** Copies 512 samples of a window's channel from track sample `position` on, zeros outside it. */
void readBlock (const TrackWindow& window, const std::vector<float>& channel, int position, float* out) noexcept
{
    // Negative when the block starts before the window. With offset 700, size 1000 and position
    // 512, shift is -188, so from is 188 and to is 512: 188 zeros, then window samples 0 to 323.
    const std::int64_t shift = position - window.offset; // the window index of the block's first sample
    const auto from = static_cast<int> (std::clamp<std::int64_t> (-shift, 0, renderBlockSize));
    // The lower bound `from` keeps the range empty, not negative, when the window misses the block
    // on either side; the two fills then cover the whole block with zeros.
    const auto to = static_cast<int> (std::clamp<std::int64_t> (window.size() - shift, from, renderBlockSize));
    std::fill (out, out + from, 0.0f);
    if (to > from)
        std::copy_n (channel.data() + (shift + from), to - from, out + from);
    std::fill (out + to, out + renderBlockSize, 0.0f);
}

/** The master clamp; a NaN, which no comparison passes, becomes 0. */
float clampToCeiling (float x) noexcept
{
    if (x > masterCeiling)
        return masterCeiling;
    if (x < -masterCeiling)
        return -masterCeiling;
    return std::isnan (x) ? 0.0f : x;
}

void sanitiseBlock (WorkBlock& block) noexcept
{
    for (int k = 0; k < renderBlockSize; ++k)
    {
        const auto i = static_cast<std::size_t> (k);
        block.left[i] = sanitiseSample (block.left[i]);
        block.right[i] = sanitiseSample (block.right[i]);
    }
}

// Takes the larger of both channels, so a block counts as quiet only when left and right both are.
float blockPeak (const float* left, const float* right) noexcept
{
    float peak = 0.0f;
    for (int k = 0; k < renderBlockSize; ++k)
        peak = std::max (peak, std::max (std::abs (left[k]), std::abs (right[k])));
    return peak;
}

} // namespace

void processSendReturn (int position,
                        const TrackWindow& send,
                        bool isReverb,
                        SendReturns& returns,
                        float* outLeft,
                        float* outRight,
                        float& sendPeak) noexcept
{
    readBlock (send, send.left, position, returns.work.left.data());
    readBlock (send, send.right, position, returns.work.right.data());
    // The effects write their result over the work block, so the input is kept here to be
    // subtracted again below.
    returns.dry = returns.work;

    if (isReverb)
        returns.reverb.processGated (returns.work.left.data(), returns.work.right.data(), renderBlockSize,
                                     1.0f, sendReverbDecaySeconds, sendReverbDamping, sendReverbPreDelayMs, 0.0f, true);
    else
        returns.echo.process (returns.work.left.data(), returns.work.right.data(), renderBlockSize,
                              sendEchoSeconds, sendEchoFeedback, 1.0f);

    // Only the wet signal returns: the Blorts themselves reach the mix through the bus.
    for (int k = 0; k < renderBlockSize; ++k)
    {
        const auto i = static_cast<std::size_t> (k);
        const float l = sanitiseSample (returns.work.left[i] - returns.dry.left[i]);
        const float r = sanitiseSample (returns.work.right[i] - returns.dry.right[i]);
        outLeft[k] += l;
        outRight[k] += r;
        // Only ever raised, so that one variable can gather the reverb and the echo of a block;
        // the caller has to zero it before the first of them.
        sendPeak = std::max (sendPeak, std::max (std::abs (l), std::abs (r)));
    }
}

bool runBlortTailLoop (StageList& list,
                       const BlortTrack& track,
                       BlortBus& bus,
                       int tailCap,
                       const RenderControl& control,
                       WorkBlock& work)
{
    // Reads the track's full-length channels and not its `placed` window, so sizeBlortTrack must
    // have run before this.
    const int trackLength = static_cast<int> (std::min (track.left.size(), track.right.size()));
    const std::int64_t limit = static_cast<std::int64_t> (tailCap) + trackLength;
    WorkBlock block;

    // The finished track is added into the bus block by block; the bus grows with the tail.
    for (int pos = 0;;)
    {
        if (control.cancelRequested())
            return false;

        readBlock (track.left, pos, block.left.data());
        readBlock (track.right, pos, block.right.data());
        // Past the track's end the block holds zeros, which still go through the stages so that
        // their tails can ring out.
        const bool done = runFinalStageBlock (list, block.left.data(), block.right.data(), pos, trackLength, work);

        sanitiseBlock (block);
        const float peak = blockPeak (block.left.data(), block.right.data());

        // The bus grows by whole blocks: at position 1024 it needs 1536 samples. Testing the left
        // channel is enough because both channels are always resized together.
        const auto needed = static_cast<std::size_t> (pos) + renderBlockSize;
        if (bus.left.size() < needed)
        {
            bus.left.resize (needed, 0.0f);
            bus.right.resize (needed, 0.0f);
        }
        for (int k = 0; k < renderBlockSize; ++k)
        {
            const auto t = static_cast<std::size_t> (pos + k);
            bus.left[t] += block.left[static_cast<std::size_t> (k)];
            bus.right[t] += block.right[static_cast<std::size_t> (k)];
        }

        // A quiet passage inside the track must not end the loop, so the position is tested along
        // with the stages' own report and the peak.
        if (pos >= trackLength && done && peak < quietLevel)
            break;
        pos += renderBlockSize;
        // Checked between blocks, so the tail can pass the limit by less than one block. With a
        // track of 1000 and a cap of 500, blocks start at 0, 512 and 1024, and the bus reaches
        // 1536.
        if (pos >= limit)
            break;
    }

    return true;
}

bool runFinalMixLoop (StageList& vocalList,
                      std::vector<float>& vocalLeft,
                      std::vector<float>& vocalRight,
                      StageList& blortsList,
                      const BlortBus& bus,
                      SendReturns* returns,
                      LookaheadLimiter& limiter,
                      const FinalMixSettings& settings,
                      const RenderControl& control)
{
    const auto target = static_cast<std::size_t> (std::max (0, settings.target));
    const auto contentEnd = static_cast<std::size_t> (std::max (0, settings.contentEnd));
    const int lookahead = limiter.getLookahead();

    // The output is written over the vocal track: output sample j is track sample j, and the
    // loop has read a block before it writes any output up to its end.
    const auto trackLength = static_cast<std::int64_t> (std::min<std::size_t> (
        static_cast<std::size_t> (std::max (0, settings.trackLength)), std::min (vocalLeft.size(), vocalRight.size())));
    std::size_t written = 0;

    WorkBlock block, busBlock, work;
    int silentRun = 0;
    std::int64_t counter = 0;

    for (int pos = 0; written < target; pos += renderBlockSize)
    {
        if (control.cancelRequested())
            return false;

        // The length is fixed before the loop and passed explicitly: the vocal vectors may since
        // have grown with output, which must not be read back as input. The pointer is fetched
        // anew for each block because that growth can move the storage.
        readBlock (vocalLeft.data(), trackLength, pos, block.left.data());
        readBlock (vocalRight.data(), trackLength, pos, block.right.data());
        bool done = runFinalStageBlock (vocalList, block.left.data(), block.right.data(), pos, settings.trackLength, work);

        if (settings.blortsScheduled)
        {
            const auto busLength = static_cast<std::int64_t> (std::min (bus.left.size(), bus.right.size()));
            readBlock (bus.left, pos, busBlock.left.data());
            readBlock (bus.right, pos, busBlock.right.data());
            if (! blortsList.empty())
            {
                // Always run: its tails must see every block, whatever the vocal's state.
                const bool blortsDone = runFinalStageBlock (blortsList, busBlock.left.data(), busBlock.right.data(),
                                                            pos, static_cast<int> (busLength), work);
                done = done && blortsDone;
            }
            for (int k = 0; k < renderBlockSize; ++k)
            {
                const auto i = static_cast<std::size_t> (k);
                block.left[i] += busBlock.left[i];
                block.right[i] += busBlock.right[i];
            }

            float sendPeak = 0.0f;
            if (bus.reverbUsed && returns != nullptr)
                processSendReturn (pos, bus.reverb, true, *returns, block.left.data(), block.right.data(), sendPeak);
            if (bus.echoUsed && returns != nullptr)
                processSendReturn (pos, bus.echo, false, *returns, block.left.data(), block.right.data(), sendPeak);

            // The send windows lie within the track, and the bus is at least that long, so a block
            // past the bus is past the sends' input too. What remains is their ringing, which
            // sendPeak measures.
            done = done && pos >= busLength && sendPeak < quietLevel;
        }

        sanitiseBlock (block);
        limiter.process (block.left.data(), block.right.data(), renderBlockSize, masterCeiling);

        // The limiter's first λ output samples are dropped, so output sample j is track sample j.
        const auto skipped = static_cast<int> (std::clamp<std::int64_t> (lookahead - counter, 0, renderBlockSize));
        // Counts limiter output including the dropped samples. With a lookahead of 700, the first
        // block is skipped whole, the second skips 188 and keeps 324, and later blocks are kept in
        // full.
        counter += renderBlockSize;
        const std::size_t before = written;
        // The second bound makes the output stop at exactly T samples, even in the middle of a
        // block. The loop condition keeps `target - before` above zero.
        const auto count = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (renderBlockSize - skipped), target - before));
        written += static_cast<std::size_t> (count);
        if (vocalLeft.size() < written)
        {
            vocalLeft.resize (written);
            vocalRight.resize (written);
        }
        // Taken after the resize, which may have moved the storage.
        float* const toLeft = vocalLeft.data() + before;
        float* const toRight = vocalRight.data() + before;
        const float* const fromLeft = block.left.data() + skipped;
        const float* const fromRight = block.right.data() + skipped;
        for (int k = 0; k < count; ++k)
        {
            toLeft[k] = clampToCeiling (fromLeft[k]);
            toRight[k] = clampToCeiling (fromRight[k]);
        }
        // Once the output holds more than C samples, the run of quiet samples at its end.
        for (int k = static_cast<int> (std::clamp<std::int64_t> (static_cast<std::int64_t> (contentEnd) - static_cast<std::int64_t> (before), 0, count));
             k < count; ++k)
            silentRun = std::max (std::abs (toLeft[k]), std::abs (toRight[k])) < quietLevel ? silentRun + 1 : 0;

        // The quiet run only counts samples from C on and restarts at each louder one, so
        // automatic length keeps at least C plus oneSecond samples unless T comes first. `done`
        // holds the end back while a stage, the bus or a send is still active.
        if (settings.autoLength && written >= contentEnd && silentRun >= settings.oneSecond && done)
            break;

        const double ratio = std::min (1.0, static_cast<double> (written) / std::max (1, settings.progressDenominator));
        // This loop covers the progress range from 0.5 to 0.95.
        control.setProgress (static_cast<float> (ratio * 0.45 + 0.5));
    }

    // When the output ends before the vocal track does, this cuts off the vocal input still lying
    // behind it.
    vocalLeft.resize (written);
    vocalRight.resize (written);
    return true;
}

} // namespace pk::drop
