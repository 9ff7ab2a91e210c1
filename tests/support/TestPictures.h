#pragma once

// Pictures for widgets that take their image as bytes: JPEGs that the test paints and encodes, and
// junk. JUCE's image cache keys decoded pictures by the address of their bytes, so the bytes are
// kept in one store for the whole test run and never move or change.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pktest
{

struct PictureBytes
{
    const void* data = nullptr;
    size_t size = 0;
};

/** The JPEG of a picture of the size painted by the function, encoded once under the name (a later
    call with the same name returns the same bytes, whatever it paints). */
inline PictureBytes storedJpeg (const std::string& name, int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    static std::map<std::string, std::vector<std::uint8_t>> store;
    auto& bytes = store[name];

    if (bytes.empty())
    {
        juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            paint (g);
        }
        juce::MemoryOutputStream out;
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.95f);
        jpeg.writeImageToStream (image, out);
        const auto* begin = static_cast<const std::uint8_t*> (out.getData());
        bytes.assign (begin, begin + out.getDataSize());
    }

    return { bytes.data(), bytes.size() };
}

/** A JPEG of horizontal bands: each band (first row, colour) runs to the next band's first row. */
inline PictureBytes bandedJpeg (const std::string& name, int width, int height, const std::vector<std::pair<int, juce::Colour>>& bands)
{
    return storedJpeg (name, width, height, [&] (juce::Graphics& g) {
        for (size_t i = 0; i < bands.size(); ++i)
        {
            const int top = bands[i].first;
            const int bottom = i + 1 < bands.size() ? bands[i + 1].first : height;
            g.setColour (bands[i].second);
            g.fillRect (0, top, width, bottom - top);
        }
    });
}

/** Bytes that no image format decodes. */
inline PictureBytes junkPicture()
{
    static const std::uint8_t junk[] = { 0x4a, 0x55, 0x4e, 0x4b, 0x00, 0x13, 0x37, 0xff, 0xd8, 0x01, 0x02, 0x03,
                                         0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f };
    return { junk, sizeof (junk) };
}

/** The first four bytes of a real JPEG: too short to decode. */
inline PictureBytes truncatedPicture()
{
    static const std::uint8_t start[] = { 0xff, 0xd8, 0xff, 0xe0 };
    return { start, sizeof (start) };
}

} // namespace pktest
