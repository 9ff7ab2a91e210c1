/*
 * Draws small dot-grid images and keeps them for reuse. halftoneTile limits its inputs first, so
 * the key is rounded from finite values, then looks the key up and calls makeTile on a miss. The
 * map sits in a singleton that is created on first use.
 */
#include "ui/look/HalftoneTiles.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <map>
#include <tuple>

namespace Plonkwerk::UI
{
namespace
{
constexpr float maxPitch = 256.0f;
constexpr float maxRadius = 512.0f;
constexpr std::size_t maxTiles = 64;

float limited (float value, float upper) noexcept
{
    return value > 0.0f ? (value < upper ? value : upper) : 0.0f; // NaN gives 0
}

/** The cache lives until JUCE shuts down, like the other shared objects of the user interface,
    so no image outlives the graphics machinery. */
class TileCache : private juce::DeletedAtShutdown
{
public:
    using Key = std::tuple<juce::uint32, int, int>;

    ~TileCache() override { clearSingletonInstance(); }

    std::map<Key, juce::Image> tiles;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (TileCache)
};

JUCE_IMPLEMENT_SINGLETON (TileCache)

juce::Image makeTile (juce::Colour colour, float pitch, float radius)
{
    // Rounding to whole pixels comes first and the dot step is taken from the result, so four
    // steps fill the tile exactly: pitch 2.6 gives n = 10 and a step of 2.5.
    const int n = juce::jmax (1, juce::roundToInt (4.0f * pitch));
    juce::Image tile (juce::Image::ARGB, n, n, true, juce::SoftwareImageType());

    if (radius > 0.0f)
    {
        juce::Graphics g (tile);
        g.setColour (colour);
        const float step = (float) n / 4.0f;

        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                g.fillEllipse (((float) i + 0.5f) * step - radius, ((float) j + 0.5f) * step - radius,
                               2.0f * radius, 2.0f * radius);
    }

    return tile;
}
} // namespace

juce::Image halftoneTile (juce::Colour colour, float pitch, float radius)
{
    pitch = limited (pitch, maxPitch);
    radius = limited (radius, maxRadius);

    auto& tiles = TileCache::getInstance()->tiles;
    // Pitches 5.0 and 5.02 both round to 80 and share a tile, drawn with the values of whichever
    // came first.
    const TileCache::Key key { colour.getARGB(), juce::roundToInt (16.0f * pitch), juce::roundToInt (16.0f * radius) };

    if (const auto found = tiles.find (key); found != tiles.end())
        return found->second;

    auto tile = makeTile (colour, pitch, radius);

    // Images are reference counted, so clearing drops just the cache's own references.
    if (tiles.size() > maxTiles)
        tiles.clear();

    tiles.emplace (key, tile);
    return tile;
}

int halftoneTileCacheSize()
{
    return (int) TileCache::getInstance()->tiles.size();
}

} // namespace Plonkwerk::UI
