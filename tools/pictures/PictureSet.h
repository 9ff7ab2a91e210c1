#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Plonkwerk::Pictures
{

/** One picture of the page: its file name in resources/, its size in pixels and what paints it
    (into a graphics context of exactly that size, in pixels). */
struct PagePicture
{
    const char* fileName = "";
    int width = 0;
    int height = 0;
    void (*paint) (juce::Graphics& g, int width, int height) = nullptr;
};

/** The eleven pictures: the banner, then the cards of presets 0 to 9. */
const std::vector<PagePicture>& pictureSet();

/** The picture painted into an RGB image and encoded by JUCE's JPEG writer (baseline JFIF). */
juce::MemoryBlock makePicture (const PagePicture& picture);

/** The JPEG quality of every picture. */
inline constexpr float jpegQuality = 0.9f;

/** The top rows of a card picture that a 316 × 86 card shows: its picture area is 308 × 72, filled
    at a scale of at least 1 from the top-left, so 72 × width / 308 rows of a picture 308 or less
    wide (67 of a 289-wide one). */
inline constexpr int cardShownRows (int width) noexcept
{
    return 72 * width / 308;
}

/** The banner: a 1640 × 222 splash panel shows its rows 30 to 240, the page's 1646 × 228 one
    rows 28 to 243. */
void paintBanner (juce::Graphics& g, int width, int height);

/** The card picture of preset presetIndex (0 to 9). */
void paintCard (juce::Graphics& g, int presetIndex, int width, int height);

} // namespace Plonkwerk::Pictures
