// Damaged copies of the compiled pictures: cut short, or with a byte of their header flipped. Each
// decodes without a crash, to a partial picture of its size or to an invalid image, and the widget
// that shows it paints either the picture or its undecodable look.

#include "EmbeddedPictureTable.h"
#include "PaintedImages.h"

#include "ui/look/ComicPalette.h"
#include "ui/widgets/PictureDecoding.h"
#include "ui/widgets/PresetCard.h"
#include "ui/widgets/SplashPanel.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Plonkwerk::UI;

namespace
{
/** The offset just past the header: the scan's own header included. */
int headerEnd (const pktest::EmbeddedPicture& picture)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (picture.data);
    int pos = 2;

    while (pos + 4 <= picture.size && bytes[pos] == 0xff)
    {
        const int length = bytes[pos + 2] << 8 | bytes[pos + 3];

        if (bytes[pos + 1] == 0xda)
            return pos + 2 + length;

        pos += 2 + length;
    }

    return pos;
}

/** Decodes the bytes and paints the picture's widget with them: the splash for the banner, the
    card for a card picture. An invalid picture must give the widget's undecodable look. The
    decoded image and the widget are gone, and the cache has let go of them, before the bytes go. */
juce::Image decodeAndPaint (const pktest::EmbeddedPicture& picture, std::vector<char> bytes, juce::String label = {})
{
    juce::Image result;
    {
        const auto image = decodeEmbeddedPicture (bytes.data(), bytes.size());
        result = image.isValid() ? image.createCopy() : juce::Image();

        if (picture.isBanner())
        {
            SplashPanel splash (bytes.data(), bytes.size());
            splash.setBounds (0, 0, 1640, 222);
            const auto painted = pktest::paintComponent (splash);

            if (label.isNotEmpty())
                pktest::keepForReview (painted, label);

            if (! image.isValid())
            {
                EXPECT_EQ (pktest::countPixels (painted, { 0, 0, 1640, 222 }, ComicPalette::ink, 0), 1640 * 222) << "the ink-filled inner area";
            }
        }
        else
        {
            PresetCard card (picture.presetIndex, bytes.data(), bytes.size());
            card.setBounds (0, 0, 316, 86);
            card.setActive (true);
            const auto painted = pktest::paintImage (316, 86, [&] (juce::Graphics& g) { card.paintFace (g, false, false, false); });

            if (label.isNotEmpty())
                pktest::keepForReview (painted, label);

            if (! image.isValid())
            {
                EXPECT_EQ (pktest::countPixels (painted, { 12, 14, 290, 56 }, ComicPalette::ink, 0), 290 * 56) << "the bare rectangle over its shadow";
            }
        }
    }
    juce::ImageCache::releaseUnusedImages();
    return result;
}

std::vector<char> copyOf (const pktest::EmbeddedPicture& picture, int count)
{
    return { picture.data, picture.data + count };
}

TEST (PictureBadInput, TruncatedCopiesGiveAnInvalidOrAPartialPicture)
{
    for (const auto& picture : pktest::embeddedPictures())
    {
        SCOPED_TRACE (picture.resourceName);
        const auto intact = decodeAndPaint (picture, copyOf (picture, picture.size));
        ASSERT_TRUE (intact.isValid());

        EXPECT_FALSE (decodeAndPaint (picture, copyOf (picture, 4)).isValid()) << "its first 4 bytes";
        EXPECT_FALSE (decodeAndPaint (picture, copyOf (picture, headerEnd (picture) / 2)).isValid()) << "half its header";

        // Half the bytes: the upper rows as intact, the rest filled in, never uninitialised memory.
        const auto half = decodeAndPaint (picture, copyOf (picture, picture.size / 2), juce::String (picture.resourceName) + "_half");

        if (half.isValid())
        {
            ASSERT_EQ (half.getBounds(), intact.getBounds());
            const juce::Rectangle<int> top (0, 0, picture.width, picture.height / 5);
            EXPECT_LE (pktest::largestCellDifference (pktest::cellMeans (half, top, 8), pktest::cellMeans (intact, top, 8)), 2);
            EXPECT_TRUE (pktest::sameImage (half, decodeAndPaint (picture, copyOf (picture, picture.size / 2)))) << "the same every time";
        }
    }
}

// One test per picture, so the pictures' runs go side by side.
class PictureHeaderFlip : public ::testing::TestWithParam<size_t>
{
};

TEST_P (PictureHeaderFlip, EveryByteOfTheHeaderFlippedDecodesWithoutACrash)
{
    // Each byte from the start-of-image marker to the end of the scan header, inverted in turn
    // (markers, lengths, the JFIF segment, quantisation and Huffman tables, the frame's size and
    // components). The result is invalid or a picture of at most 16384 pixels a side.
    const auto& picture = pktest::embeddedPictures()[GetParam()];
    SCOPED_TRACE (picture.resourceName);
    const int end = headerEnd (picture);
    ASSERT_GT (end, 300);
    int invalid = 0;

    for (int i = 0; i < end; ++i)
    {
        auto bytes = copyOf (picture, picture.size);
        bytes[(size_t) i] = (char) (bytes[(size_t) i] ^ 0xff);
        const auto image = decodeAndPaint (picture, std::move (bytes));

        if (! image.isValid())
        {
            ++invalid;
        }
        else
        {
            EXPECT_TRUE (image.getWidth() <= 16384 && image.getHeight() <= 16384) << "byte " << i;
        }
    }

    EXPECT_GT (invalid, 0) << "a broken marker makes the picture undecodable";
}

INSTANTIATE_TEST_SUITE_P (PictureBadInput,
                          PictureHeaderFlip,
                          ::testing::Range<size_t> (0, pktest::embeddedPictures().size()),
                          [] (const ::testing::TestParamInfo<size_t>& which) { return std::string (pktest::embeddedPictures()[which.param].resourceName); });
} // namespace
