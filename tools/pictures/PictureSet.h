#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Plonkwerk::Pictures
{

/** One picture of the page: its file name in resources/, its size in pixels and what paints it
    (into a graphics context of exactly that size, in pixels). */
struct PictureSpec
{
    const char* fileName = "";
    int width = 0;
    int height = 0;
    void (*paint) (juce::Graphics& g, int width, int height) = nullptr;
};

/** The eleven pictures: the banner, then the cards of presets 0 to 9. */
const std::vector<PictureSpec>& pictureSet();

/** The picture painted into an RGB image and encoded by JUCE's JPEG writer (baseline JFIF). */
juce::MemoryBlock makePicture (const PictureSpec& spec);

/** The JPEG quality of every picture. */
inline constexpr float jpegQuality = 0.9f;

/** The banner's rows that the splash panel shows (the 1640 × 222 splash shows rows 30 to 240). */
inline constexpr int bannerShownTop = 30;
inline constexpr int bannerShownBottom = 240;

/** The top rows of a card picture that a 316 × 86 card shows: its picture area is 308 × 72, filled
    at a scale of at least 1 from the top-left, so 72 × width / 308 rows of a picture 308 or less
    wide (67 of a 289-wide one). */
inline constexpr int cardShownRows (int width) noexcept
{
    return 72 * width / 308;
}

void paintBanner (juce::Graphics& g, int width, int height);

/** The card picture of preset presetIndex (0 to 9). */
void paintCard (juce::Graphics& g, int presetIndex, int width, int height);

} // namespace Plonkwerk::Pictures
