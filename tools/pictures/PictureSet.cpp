/*
 * Holds the table of page pictures and renders an entry to JPEG bytes in memory: the entry's paint
 * function fills an image of the entry's size, which is then encoded.
 */
#include "tools/pictures/PictureSet.h"

namespace Plonkwerk::Pictures
{
namespace
{
// The table stores plain function pointers, which cannot carry a preset number, so the number is a
// template argument: card<3> calls paintCard with 3.
template <int presetIndex>
void card (juce::Graphics& g, int width, int height)
{
    paintCard (g, presetIndex, width, height);
}
} // namespace

const std::vector<PagePicture>& pictureSet()
{
    static const std::vector<PagePicture> pictures {
        { "banner.jpg", 1594, 362, paintBanner },
        { "card_classic.jpg", 308, 119, card<0> },
        { "card_hype.jpg", 294, 119, card<1> },
        { "card_riser.jpg", 289, 119, card<2> },
        { "card_laser.jpg", 294, 119, card<3> },
        { "card_tape.jpg", 302, 119, card<4> },
        { "card_reverse.jpg", 308, 114, card<5> },
        { "card_stutter.jpg", 294, 114, card<6> },
        { "card_impact.jpg", 289, 114, card<7> },
        { "card_lofi.jpg", 294, 114, card<8> },
        { "card_radio.jpg", 302, 114, card<9> },
    };
    return pictures;
}

juce::MemoryBlock makePicture (const PagePicture& picture)
{
    juce::Image image (juce::Image::RGB, picture.width, picture.height, true, juce::SoftwareImageType());
    {
        // The context lives in its own block so that drawing is finished before the image is
        // encoded.
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        picture.paint (g, picture.width, picture.height);
    }

    juce::MemoryOutputStream out;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (jpegQuality);

    // A failed encoding gives an empty block, which callers can test with isEmpty().
    if (! jpeg.writeImageToStream (image, out))
        return {};

    return out.getMemoryBlock();
}

} // namespace Plonkwerk::Pictures
