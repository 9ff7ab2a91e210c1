// Peak heap use of one render. The render allocates only through operator new (vectors and
// unique pointers), so this program replaces the global operator new and delete to keep, per
// thread, the bytes in use and their peak while a meter is running. Under any sanitizer the
// sanitizer's allocator stays in place (its padding would be metered too) and the tests are
// skipped, saying why.

#include "FullDrop.h"
#include "RenderTestSupport.h"
#include "SyntheticVocal.h"

#include "document/PresetTable.h"

#include "SanitizerBuild.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <iostream>
#include <new>

#if ! defined(PK_TEST_SANITIZED_ALLOCATOR) && ! defined(PLONKWERK_SANITIZER)
#define PK_TEST_METERS_BYTES 1
#endif

namespace
{

thread_local int meters = 0;
thread_local long long bytesInUse = 0;
thread_local long long peakBytes = 0;

/** Measures the peak of the bytes allocated on this thread above the level at its start. */
class PeakMeter
{
public:
    PeakMeter() noexcept
    {
        ++meters;
        startBytes = bytesInUse;
        peakBytes = bytesInUse;
    }
    ~PeakMeter() { --meters; }

    long long peakAboveStart() const noexcept { return peakBytes - startBytes; }

private:
    long long startBytes = 0;
};

} // namespace

#if PK_TEST_METERS_BYTES
namespace
{

void noteAllocation (void* p) noexcept
{
    if (meters > 0 && p != nullptr)
    {
        bytesInUse += static_cast<long long> (malloc_usable_size (p));
        peakBytes = std::max (peakBytes, bytesInUse);
    }
}

void noteFree (void* p) noexcept
{
    if (meters > 0 && p != nullptr)
        bytesInUse -= static_cast<long long> (malloc_usable_size (p));
}

void* allocate (std::size_t size)
{
    void* p = std::malloc (size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    noteAllocation (p);
    return p;
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    const auto a = static_cast<std::size_t> (alignment);
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    void* p = std::aligned_alloc (a, rounded);
    if (p == nullptr)
        throw std::bad_alloc();
    noteAllocation (p);
    return p;
}

void release (void* p) noexcept
{
    noteFree (p);
    std::free (p);
}

} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
#endif

namespace pk::drop
{
namespace
{

using namespace pk::drop::testing;

constexpr double sr = 48000.0;
constexpr long long limitBytes = 64ll * 1024 * 1024;

/** Skips the current test under a sanitizer, whose allocator this program leaves in place. */
#define PK_SKIP_UNLESS_BYTES_ARE_METERED()                                                                \
    do                                                                                                    \
    {                                                                                                     \
        if (pk::test::builtWithSanitizer)                                                                 \
            GTEST_SKIP() << "heap bytes are not metered under the sanitizer (" << pk::test::sanitizerName \
                         << "): its allocator stays in place";                                            \
    } while (false)

long long peakOfRender (const RenderInput& input, std::size_t& renderedSamples)
{
    const PeakMeter meter;
    const auto drop = render (input);
    renderedSamples = drop.left.size();
    return meter.peakAboveStart();
}

TEST (RenderMemory, MeterSeesVectorsAndTheirRelease)
{
    PK_SKIP_UNLESS_BYTES_ARE_METERED();
    const PeakMeter meter;
    {
        std::vector<float> big (1 << 20);
        big[0] = 1.0f;
    }
    EXPECT_GE (meter.peakAboveStart(), static_cast<long long> (sizeof (float)) << 20);
    EXPECT_LT (meter.peakAboveStart(), (static_cast<long long> (sizeof (float)) << 20) + 65536);
}

TEST (RenderMemory, FullDropStaysUnderSixtyFourMebibytes)
{
    PK_SKIP_UNLESS_BYTES_ARE_METERED();
    const auto voice = makeSyntheticVocal (4.0, sr);
    const auto sample = makeFullDropSample (sr);
    const auto treatment = makeFullDropTreatment();
    TestVocal vocal { voice.left, voice.right };
    auto input = inputFor (vocal, treatment);
    input.sampleProvider = [&] (const std::string&) { return &sample; };

    std::size_t samples = 0;
    const auto peak = peakOfRender (input, samples);
    std::cout << "[ memory   ] full drop: " << peak / 1024 << " KiB peak for " << samples << " samples\n";
    EXPECT_GT (samples, 0u);
    EXPECT_LT (peak, limitBytes);
    EXPECT_GT (peak, static_cast<long long> (samples * 2 * sizeof (float))); // the meter saw the output
}

/** A vocal of `seconds` made of the 4 s synthetic vocal over and over (the render's memory
    depends on the lengths, not on what is said). */
TestVocal repeatedVocal (const SyntheticVocal& voice, double seconds)
{
    const auto n = static_cast<std::size_t> (std::llround (seconds * sr));
    TestVocal vocal;
    vocal.left.resize (n);
    vocal.right.resize (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        vocal.left[i] = voice.left[i % voice.left.size()];
        vocal.right[i] = voice.right[i % voice.right.size()];
    }
    return vocal;
}

// The full drop's peak grows with its vocal by little more than the tracks it must hold: a
// 300 s vocal renders in well under 512 MiB.
TEST (RenderMemory, FullDropWithALongVocalStaysWithinItsBudget)
{
    PK_SKIP_UNLESS_BYTES_ARE_METERED();
    const auto voice = makeSyntheticVocal (4.0, sr);
    const auto sample = makeFullDropSample (sr);
    const auto treatment = makeFullDropTreatment();

    struct Case
    {
        double seconds;
        long long limitMiB;
    };
    for (const Case c : { Case { 64.0, 128 }, Case { 300.0, 512 } })
    {
        const auto vocal = repeatedVocal (voice, c.seconds);
        auto input = inputFor (vocal, treatment);
        input.sampleProvider = [&] (const std::string&) { return &sample; };

        std::size_t samples = 0;
        const auto peak = peakOfRender (input, samples);
        std::cout << "[ memory   ] full drop, " << c.seconds << " s vocal: " << peak / (1024 * 1024) << " MiB peak for "
                  << samples << " samples\n";
        EXPECT_GT (samples, static_cast<std::size_t> (c.seconds * sr));
        EXPECT_LT (peak, c.limitMiB * 1024 * 1024) << c.seconds << " s";
    }
}

TEST (RenderMemory, EveryPresetDropStaysUnderSixtyFourMebibytes)
{
    PK_SKIP_UNLESS_BYTES_ARE_METERED();
    const auto voice = makeSyntheticVocal (4.0, sr);
    TestVocal vocal { voice.left, voice.right };
    for (int preset = 0; preset < numPresets; ++preset)
    {
        const auto treatment = treatmentFromRecipe (preset);
        std::size_t samples = 0;
        const auto peak = peakOfRender (inputFor (vocal, treatment), samples);
        std::cout << "[ memory   ] " << presetRow (preset).name << ": " << peak / 1024 << " KiB peak\n";
        EXPECT_LT (peak, limitBytes) << presetRow (preset).name;
    }
}

} // namespace
} // namespace pk::drop
