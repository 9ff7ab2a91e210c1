// The pictures compiled into the program: their sizes, their file format, that each is comic art
// in the part the page shows, and JUCE's two lookups by resource name.

#include "EmbeddedPictureTable.h"
#include "PaintedImages.h"

#include "ui/look/ComicPalette.h"
#include "ui/widgets/PictureDecoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace Plonkwerk::UI;

namespace
{
class EmbeddedPictures : public ::testing::Test
{
protected:
    // Decoded pictures stay in JUCE's process-wide image cache; releasing the unused ones keeps
    // one test from passing on images that another decoded.
    void TearDown() override { juce::ImageCache::releaseUnusedImages(); }
};

juce::Image decoded (const pktest::EmbeddedPicture& picture)
{
    return decodeEmbeddedPicture (picture.data, (size_t) picture.size);
}

TEST_F (EmbeddedPictures, EachResourceDecodesToItsListedSizeOnceAndAsJuceDecodesIt)
{
    // Guards the loop: with an empty table every check below would be skipped and the test would
    // pass.
    ASSERT_EQ (pktest::embeddedPictures().size(), 11u);

    for (const auto& picture : pktest::embeddedPictures())
    {
        SCOPED_TRACE (picture.resourceName);
        ASSERT_NE (picture.data, nullptr);
        const auto image = decoded (picture);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), picture.width);
        EXPECT_EQ (image.getHeight(), picture.height);
        // Equal pixel addresses mean shared storage, not merely equal content. The first image is
        // still held here, so its memory cannot have been freed and reused by a second decode.
        EXPECT_EQ (decoded (picture).getPixelData(), image.getPixelData()) << "the second request is the cached image";

        // The page's decoder gives exactly what JUCE's own loader gives for a sound picture.
        const auto byJuce = juce::ImageFileFormat::loadFrom (picture.data, (size_t) picture.size);
        // Both sides are converted to one format first, so a difference in pixel layout alone does
        // not count as a difference in the picture.
        EXPECT_TRUE (pktest::sameImage (image.convertedToFormat (juce::Image::ARGB), byJuce.convertedToFormat (juce::Image::ARGB)));
    }
}

/** The JPEG's segments up to the start of its scan: marker and the segment's first byte offset. */
std::vector<std::pair<int, int>> jpegSegments (const unsigned char* bytes, int size)
{
    std::vector<std::pair<int, int>> segments;
    // Skips the two-byte start-of-image marker, which has no length field.
    int pos = 2;

    // Four bytes must remain, two for the marker and two for the length. Anything but 0xff where a
    // marker belongs ends the walk, so a damaged file yields a shorter list and no read past the
    // end.
    while (pos + 4 <= size && bytes[pos] == 0xff)
    {
        const int marker = bytes[pos + 1];
        segments.emplace_back (marker, pos);

        // Compressed data follows the scan's header, and its extent is not given by a segment
        // length, so the walk has to stop here.
        if (marker == 0xda)
            break;

        // The length is big-endian and counts its own two bytes but not the marker. For 0x00 0x10
        // it is 16, so a segment at 2 is followed by one at 20. Even a length of 0 moves on by 2,
        // so the loop ends.
        pos += 2 + (bytes[pos + 2] << 8 | bytes[pos + 3]);
    }

    return segments;
}

TEST_F (EmbeddedPictures, EachIsABaselineJfifJpeg)
{
    for (const auto& picture : pktest::embeddedPictures())
    {
        SCOPED_TRACE (picture.resourceName);
        const auto* bytes = reinterpret_cast<const unsigned char*> (picture.data);
        // The checks below read the last two bytes by index, so a tiny or empty resource has to
        // stop the test first.
        ASSERT_GT (picture.size, 100);
        EXPECT_EQ (bytes[0], 0xff);
        EXPECT_EQ (bytes[1], 0xd8) << "starts with the start-of-image marker";
        EXPECT_EQ (bytes[picture.size - 2], 0xff);
        EXPECT_EQ (bytes[picture.size - 1], 0xd9) << "ends with the end-of-image marker";

        const auto segments = jpegSegments (bytes, picture.size);
        // Room for the JFIF segment, the tables, the frame and the scan. It also makes front() and
        // back() valid, which they are not on an empty list.
        ASSERT_GE (segments.size(), 4u);
        ASSERT_EQ (segments.front().first, 0xe0) << "the JFIF segment comes first";
        // The offset of 4 passes the marker and the length. Five bytes are compared because the
        // identifier includes its terminating zero.
        EXPECT_EQ (std::memcmp (bytes + segments.front().second + 4, "JFIF\0", 5), 0);
        // Also shows that the walk reached the scan and did not break off at a damaged segment.
        EXPECT_EQ (segments.back().first, 0xda) << "one scan follows the header";

        int frames = 0;

        for (const auto& [marker, pos] : segments)
        {
            // Frame headers use the markers 0xc0 to 0xcf except three: 0xc4 holds Huffman tables,
            // 0xc8 is reserved and 0xcc sets up arithmetic coding.
            const bool isFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;

            if (! isFrame)
                continue;

            ++frames;
            EXPECT_EQ (marker, 0xc0) << "a baseline frame, not progressive or lossless";
            EXPECT_EQ (bytes[pos + 4], 8) << "8-bit samples";
            // The height comes before the width, each in two bytes with the high one first. The
            // banner's 362 is stored as 1 and 106: 256 + 106.
            EXPECT_EQ (bytes[pos + 5] << 8 | bytes[pos + 6], picture.height);
            EXPECT_EQ (bytes[pos + 7] << 8 | bytes[pos + 8], picture.width);
            EXPECT_EQ (bytes[pos + 9], 3) << "three colour components";
        }

        EXPECT_EQ (frames, 1);
    }
}

TEST_F (EmbeddedPictures, EachIsComicArtInThePartThePageShows)
{
    // In the shown part: ink lines, several of the page's palette colours, and no colour that
    // covers most of it (a flat or nearly flat picture fails).
    const std::pair<const char*, juce::Colour> palette[] = {
        { "paper", ComicPalette::paper },
        { "yellow", ComicPalette::yellow },
        { "red", ComicPalette::red },
        { "purple", ComicPalette::purple },
        { "orange", ComicPalette::orange },
        { "teal", ComicPalette::teal },
        { "white", ComicPalette::white },
    };

    for (const auto& picture : pktest::embeddedPictures())
    {
        SCOPED_TRACE (picture.resourceName);
        const auto image = decoded (picture);
        ASSERT_TRUE (image.isValid());
        const auto shown = picture.shownPart();
        pktest::keepForReview (image.getClippedImage (shown), picture.resourceName);
        // Kept as a double so that the pixel counts divide into fractions; with integers each
        // share below 1 would become 0. The classic card shows 308 × 72 = 22 176 pixels.
        const double area = shown.getWidth() * shown.getHeight();

        EXPECT_GT (pktest::countPixels (image, shown, ComicPalette::ink, 28) / area, 0.03) << "ink lines";

        juce::StringArray present;

        // A colour counts as present from 0.4 % of the shown part, about 89 pixels on the classic
        // card, so a few stray pixels are not enough.
        for (const auto& [name, colour] : palette)
            if (pktest::countPixels (image, shown, colour, 28) / area >= 0.004)
                present.add (name);

        EXPECT_GE (present.size(), 3) << "palette colours found: " << present.joinIntoString (", ");

        // Colours in 8 steps per channel: the largest bin holds less than 60 % of the shown pixels
        // and at least a dozen bins hold 0.2 % or more.
        std::map<int, int> bins;
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        for (int y = shown.getY(); y < shown.getBottom(); ++y)
            for (int x = shown.getX(); x < shown.getRight(); ++x)
            {
                const auto c = data.getPixelColour (x, y);
                // The top three bits of each channel form a bin number from 0 to 511. Red 255,
                // green 128 and blue 0 give 7, 4 and 0, so 448 + 32 + 0 = 480.
                ++bins[(c.getRed() >> 5) << 6 | (c.getGreen() >> 5) << 3 | c.getBlue() >> 5];
            }

        int largest = 0, used = 0;

        for (const auto& [bin, count] : bins)
        {
            largest = std::max (largest, count);
            // On the classic card 0.2 % is 44.4 pixels, so a bin needs at least 45 to count as
            // used.
            used += count / area >= 0.002 ? 1 : 0;
        }

        EXPECT_LT (largest / area, 0.6);
        EXPECT_GE (used, 12);
    }
}

TEST_F (EmbeddedPictures, EachNameLooksUpItsBytesCountAndFileName)
{
    // Must hold before the loop, which uses the same index for the resource lists and the table.
    // The table's order therefore has to match the order of the compiled list.
    ASSERT_EQ (BinaryData::namedResourceListSize, 11);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto& picture = pktest::embeddedPictures()[(size_t) i];
        SCOPED_TRACE (picture.resourceName);
        EXPECT_STREQ (BinaryData::namedResourceList[i], picture.resourceName);
        EXPECT_STREQ (BinaryData::originalFilenames[i], picture.fileName);

        // A count that the lookup leaves untouched stays at -1 and fails the size check.
        int count = -1;
        // Compares addresses, so the lookup must return the compiled array itself and not a copy;
        // the names are compared by their characters.
        EXPECT_EQ (BinaryData::getNamedResource (picture.resourceName, count), picture.data);
        EXPECT_EQ (count, picture.size);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (picture.resourceName), picture.fileName);
    }
}

TEST_F (EmbeddedPictures, AnEmptyOrUnknownNameGivesNoDataAndACountOfZero)
{
    // Near misses of real names: another case, a space or line break at either end, the file name,
    // a part of the name. A lookup that trims, ignores case or matches prefixes would fail on one
    // of them.
    const char* unknown[] = { "", "banner", "banner.jpg", "BANNER_JPG", "banner_jpg ", " banner_jpg", "banner_jpgSize",
                              "card_jpg", "card_classic", "card_10_jpg", "card_classic_jpg\n", "Banner_jpg" };

    for (const char* name : unknown)
    {
        SCOPED_TRACE (std::string ("\"") + name + "\"");
        // Starts away from zero, so the check proves that a failed lookup writes the count.
        int count = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, count), nullptr);
        EXPECT_EQ (count, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
    }

    // The null name is tested outside the loop, because the trace there builds a std::string from
    // the name, which a null pointer does not allow.
    int count = 123;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, count), nullptr) << "no name at all";
    EXPECT_EQ (count, 0);
}
} // namespace
