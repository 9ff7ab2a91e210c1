#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Plonkwerk::UI
{

/** Decodes a picture compiled into the program (JPEG or PNG bytes) through JUCE's image cache,
    which keys it by the data's address: a second request for the same bytes gives the same
    image, so the bytes must stay where they are for as long as the cache may answer for them
    (embedded data does). No data, fewer than 5 bytes or bytes that no format decodes give an
    invalid image. */
juce::Image decodeEmbeddedPicture (const void* data, size_t size);

} // namespace Plonkwerk::UI
