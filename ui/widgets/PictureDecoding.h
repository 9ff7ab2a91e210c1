#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Plonkwerk::UI
{

/** Decodes a picture compiled into the program (JPEG or PNG bytes) through JUCE's image cache,
    which keys it by the data's address: a second request for the same bytes gives the same
    image, so the bytes must stay where they are for as long as the cache may answer for them
    (embedded data does). No data, fewer than 5 bytes or bytes that no format decodes give an
    invalid image.

    JPEG bytes are decoded by libjpeg with an error handler that stops at the first fatal error
    (JUCE's own loader carries on and crashes on a damaged header): a damaged picture gives an
    invalid image, one cut short ends in grey below its last whole row, and one wider or taller
    than 16384 pixels, or of more than 2^24 pixels, is refused. */
juce::Image decodeEmbeddedPicture (const void* data, size_t size);

} // namespace Plonkwerk::UI
