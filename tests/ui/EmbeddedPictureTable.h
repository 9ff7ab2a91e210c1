#pragma once

// The eleven pictures compiled into the program, as the page expects them: resource name, source
// file name, pixel size, the preset whose card shows it (-1 for the banner), the compiled bytes,
// and the part of the picture that the page shows.

#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace pktest
{

struct EmbeddedPicture
{
    const char* resourceName;
    const char* fileName;
    int width, height;
    int presetIndex;
    const char* data;
    int size;

    bool isBanner() const noexcept { return presetIndex < 0; }

    /** The banner's rows 30 to 240 (what the 1640 × 222 splash shows); a card picture's top rows
        that a 316 × 86 card shows (its 308 × 72 picture area, filled from the top-left at a scale of
        at least 1: 72 × width / 308 rows). */
    juce::Rectangle<int> shownPart() const noexcept
    {
        return isBanner() ? juce::Rectangle<int> (0, 30, width, 211) : juce::Rectangle<int> (0, 0, width, 72 * width / 308);
    }
};

inline const std::vector<EmbeddedPicture>& embeddedPictures()
{
    static const std::vector<EmbeddedPicture> pictures {
        { "banner_jpg", "banner.jpg", 1594, 362, -1, BinaryData::banner_jpg, BinaryData::banner_jpgSize },
        { "card_classic_jpg", "card_classic.jpg", 308, 119, 0, BinaryData::card_classic_jpg, BinaryData::card_classic_jpgSize },
        { "card_hype_jpg", "card_hype.jpg", 294, 119, 1, BinaryData::card_hype_jpg, BinaryData::card_hype_jpgSize },
        { "card_riser_jpg", "card_riser.jpg", 289, 119, 2, BinaryData::card_riser_jpg, BinaryData::card_riser_jpgSize },
        { "card_laser_jpg", "card_laser.jpg", 294, 119, 3, BinaryData::card_laser_jpg, BinaryData::card_laser_jpgSize },
        { "card_tape_jpg", "card_tape.jpg", 302, 119, 4, BinaryData::card_tape_jpg, BinaryData::card_tape_jpgSize },
        { "card_reverse_jpg", "card_reverse.jpg", 308, 114, 5, BinaryData::card_reverse_jpg, BinaryData::card_reverse_jpgSize },
        { "card_stutter_jpg", "card_stutter.jpg", 294, 114, 6, BinaryData::card_stutter_jpg, BinaryData::card_stutter_jpgSize },
        { "card_impact_jpg", "card_impact.jpg", 289, 114, 7, BinaryData::card_impact_jpg, BinaryData::card_impact_jpgSize },
        { "card_lofi_jpg", "card_lofi.jpg", 294, 114, 8, BinaryData::card_lofi_jpg, BinaryData::card_lofi_jpgSize },
        { "card_radio_jpg", "card_radio.jpg", 302, 114, 9, BinaryData::card_radio_jpg, BinaryData::card_radio_jpgSize },
    };
    return pictures;
}

/** The card pictures in preset order. */
inline std::vector<EmbeddedPicture> cardPictures()
{
    std::vector<EmbeddedPicture> cards;

    for (const auto& p : embeddedPictures())
        if (! p.isBanner())
            cards.push_back (p);

    return cards;
}

/** The mean colour of each cell of a grid over the area (cells of cellSize pixels, the last ones
    cut to the area), so two paints of the same picture at slightly different sampling compare. */
inline std::vector<juce::Colour> cellMeans (const juce::Image& image, juce::Rectangle<int> area, int cellSize)
{
    std::vector<juce::Colour> means;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = area.getY(); y < area.getBottom(); y += cellSize)
        for (int x = area.getX(); x < area.getRight(); x += cellSize)
        {
            double r = 0, g = 0, b = 0;
            int n = 0;

            for (int yy = y; yy < std::min (y + cellSize, area.getBottom()); ++yy)
                for (int xx = x; xx < std::min (x + cellSize, area.getRight()); ++xx, ++n)
                {
                    const auto c = data.getPixelColour (xx, yy);
                    r += c.getRed();
                    g += c.getGreen();
                    b += c.getBlue();
                }

            means.push_back (juce::Colour ((juce::uint8) juce::roundToInt (r / n), (juce::uint8) juce::roundToInt (g / n), (juce::uint8) juce::roundToInt (b / n)));
        }

    return means;
}

/** The largest difference of one channel between two lists of cell means of the same grid. */
inline int largestCellDifference (const std::vector<juce::Colour>& a, const std::vector<juce::Colour>& b)
{
    int largest = a.size() == b.size() ? 0 : 255;

    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        largest = std::max ({ largest, std::abs ((int) a[i].getRed() - (int) b[i].getRed()),
                              std::abs ((int) a[i].getGreen() - (int) b[i].getGreen()),
                              std::abs ((int) a[i].getBlue() - (int) b[i].getBlue()) });

    return largest;
}

} // namespace pktest
