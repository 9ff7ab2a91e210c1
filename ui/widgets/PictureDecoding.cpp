#include "ui/widgets/PictureDecoding.h"

#include <limits>

namespace Plonkwerk::UI
{

juce::Image decodeEmbeddedPicture (const void* data, size_t size)
{
    if (data == nullptr || size < 5 || size > (size_t) std::numeric_limits<int>::max())
        return {};

    return juce::ImageCache::getFromMemory (data, (int) size);
}

} // namespace Plonkwerk::UI
