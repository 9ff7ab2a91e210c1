#include "ui/widgets/PictureDecoding.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <limits>

namespace Plonkwerk::UI
{
namespace
{
// JUCE 7's own JPEG loader lets libjpeg carry on after a fatal error (its error handler returns),
// which crashes on a damaged header. JPEG bytes are therefore decoded here, with an error handler
// that leaves libjpeg at once, and put into JUCE's image cache under the key getFromMemory uses
// (the data's address), so that every request for the same bytes still gives the same image.
//
// The two functions that call libjpeg set their own jump point and hold no object with a
// destructor, so a jump out of libjpeg skips nothing.

constexpr JDIMENSION largestSide = 16384;
constexpr unsigned long long largestPixelCount = 1ull << 24;

struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

[[noreturn]] void leaveDecoder (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->escape, 1);
}

void ignoreMessage (j_common_ptr, int) {}
void ignoreOutput (j_common_ptr) {}

/** Reads the header and starts decompressing to RGB; false when libjpeg fails or the picture is
    empty or beyond the size limits. */
bool startJpeg (jpeg_decompress_struct& info, JpegErrors& errors, const unsigned char* data, unsigned long size)
{
    if (setjmp (errors.escape) != 0)
        return false;

    jpeg_mem_src (&info, data, size);

    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK)
        return false;

    if (info.image_width == 0 || info.image_height == 0 || info.image_width > largestSide || info.image_height > largestSide
        || (unsigned long long) info.image_width * info.image_height > largestPixelCount)
        return false;

    info.out_color_space = JCS_RGB;
    info.scale_num = info.scale_denom = 1;

    if (! jpeg_start_decompress (&info))
        return false;

    return info.output_components == 3 && info.output_width == info.image_width && info.output_height == info.image_height;
}

/** Decodes every row into the RGB bitmap. Data that ends early ends the picture in grey (libjpeg's
    reader supplies an end marker), which still counts as decoded; a fatal error mid-way does not. */
bool readJpegRows (jpeg_decompress_struct& info, JpegErrors& errors, juce::uint8* pixels, int lineStride, int pixelStride)
{
    if (setjmp (errors.escape) != 0)
        return false;

    JSAMPARRAY row = (*info.mem->alloc_sarray) ((j_common_ptr) &info, JPOOL_IMAGE, info.output_width * 3, 1);

    while (info.output_scanline < info.output_height)
    {
        const auto y = info.output_scanline;

        if (jpeg_read_scanlines (&info, row, 1) != 1)
            return false;

        const JSAMPLE* source = row[0];
        auto* destination = pixels + (size_t) y * (size_t) lineStride;

        for (JDIMENSION x = 0; x < info.output_width; ++x, source += 3, destination += pixelStride)
            reinterpret_cast<juce::PixelRGB*> (destination)->setARGB (0xff, source[0], source[1], source[2]);
    }

    return true;
}

/** Ends decompression; trailing damage after the last row is ignored. */
void finishJpeg (jpeg_decompress_struct& info, JpegErrors& errors)
{
    if (setjmp (errors.escape) == 0)
        jpeg_finish_decompress (&info);
}

bool looksLikeJpeg (const unsigned char* data, size_t size) noexcept
{
    return size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

juce::Image decodeJpeg (const unsigned char* data, size_t size)
{
    jpeg_decompress_struct info {};
    JpegErrors errors {};
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = leaveDecoder;
    errors.manager.emit_message = ignoreMessage;
    errors.manager.output_message = ignoreOutput;
    jpeg_create_decompress (&info);

    juce::Image image;

    if (startJpeg (info, errors, data, (unsigned long) size))
    {
        juce::Image decoded (juce::Image::RGB, (int) info.output_width, (int) info.output_height, true, juce::SoftwareImageType());
        bool complete = false;
        {
            const juce::Image::BitmapData bitmap (decoded, juce::Image::BitmapData::writeOnly);
            complete = readJpegRows (info, errors, bitmap.data, bitmap.lineStride, bitmap.pixelStride);
        }

        if (complete)
        {
            finishJpeg (info, errors);
            decoded.getProperties()->set ("originalImageHadAlpha", false);
            image = decoded;
        }
    }

    jpeg_destroy_decompress (&info);
    return image;
}
} // namespace

juce::Image decodeEmbeddedPicture (const void* data, size_t size)
{
    if (data == nullptr || size < 5 || size > (size_t) std::numeric_limits<int>::max())
        return {};

    const auto key = (juce::int64) (juce::pointer_sized_int) data;
    const auto* bytes = static_cast<const unsigned char*> (data);

    if (! looksLikeJpeg (bytes, size))
        return juce::ImageCache::getFromMemory (data, (int) size);

    if (auto cached = juce::ImageCache::getFromHashCode (key); cached.isValid())
        return cached;

    auto image = decodeJpeg (bytes, size);
    juce::ImageCache::addImageToCache (image, key);
    return image;
}

} // namespace Plonkwerk::UI
