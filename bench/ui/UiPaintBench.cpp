// Paint cost of the comic page: the page background at full page size and every widget class at
// its page size, each painted into an image on one core. Times are per paint. The compiled
// pictures: the first decode of each, and the splash panel and the preset cards painted with them.

#include "ui/look/ComicDrawing.h"
#include "ui/look/PageLayout.h"
#include "ui/widgets/BlortBurst.h"
#include "ui/widgets/CaptionTag.h"
#include "ui/widgets/ChapterButton.h"
#include "ui/widgets/InkButton.h"
#include "ui/widgets/PageBackground.h"
#include "ui/widgets/PanelFrame.h"
#include "ui/widgets/PresetCard.h"
#include "ui/widgets/SpeechBubble.h"
#include "ui/widgets/SplashPanel.h"
#include "ui/widgets/PictureDecoding.h"
#include "ui/widgets/ZorpTile.h"

#include "BinaryData.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

using namespace Plonkwerk::UI;

namespace
{
/** JPEG bytes of a painted stand-in picture, made once and kept (pictures are keyed by address). */
const std::vector<std::uint8_t>& standInJpeg (int width, int height)
{
    // Each call encodes a new picture and appends it, and nothing is ever removed, so the JPEG
    // bytes keep their address until the program ends and no two calls share one. When the outer
    // vector grows, the inner vectors are moved and keep their buffers. A reference returned by an
    // earlier call may dangle after a later one, so take what you need from it first.
    static std::vector<std::vector<std::uint8_t>> kept;
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    {
        // The inner scope ends the drawing context before the image is encoded.
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (ComicPalette::teal, 0.0f, 0.0f, ComicPalette::purple, (float) width, (float) height, false));
        g.fillAll();
        g.setColour (ComicPalette::yellow);
        // The inset is a quarter of the height on every side: a 308 × 119 picture is inset by
        // 29.75 and gets an ellipse of 248.5 × 59.5.
        g.fillEllipse (image.getBounds().toFloat().reduced ((float) height / 4.0f));
    }
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream (image, out);
    const auto* data = static_cast<const std::uint8_t*> (out.getData());
    // The bytes are copied because the stream and its buffer go away when the function returns.
    kept.emplace_back (data, data + out.getDataSize());
    return kept.back();
}

/** Paints the component into an image of its size once per iteration. */
template <typename PaintFunction>
void paintLoop (benchmark::State& state, int width, int height, PaintFunction&& paint)
{
    // The image is made once, outside the loop, so its allocation is not in the time per paint.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        // Without the clear, translucent and antialiased edges would build up over the previous
        // paint. Its cost, and that of a new Graphics, is part of each measured time. The new
        // Graphics also keeps colour, clip or transform changes from leaking into the next
        // iteration.
        image.clear (image.getBounds());
        juce::Graphics g (image);
        paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

// Calls paintButton directly on the concrete button type, so the normal component paint path is
// not measured. The last argument is false: the pressed look is not painted here.
template <typename ButtonType>
void paintButtonLoop (benchmark::State& state, ButtonType& button, int width, int height, bool highlighted = false)
{
    button.setBounds (0, 0, width, height);
    paintLoop (state, width, height, [&] (juce::Graphics& g) { button.paintButton (g, highlighted, false); });
}

void BM_PageBackground (benchmark::State& state)
{
    // One background serves all iterations, so whatever it keeps after its first paint is reused
    // by the later ones.
    PageBackground background;
    background.setBounds (PageLayout::page());
    paintLoop (state, PageLayout::pageWidth, PageLayout::pageHeight, [&] (juce::Graphics& g) { background.paint (g); });
}

void BM_SplashPanel (benchmark::State& state)
{
    // The picture is about 4.4 times as wide as high and the panel about 7.2 times, so it cannot
    // fill the panel without cropping or stretching.
    const auto& bytes = standInJpeg (1594, 362);
    SplashPanel splash (bytes.data(), bytes.size());
    splash.setBounds (0, 0, 1646, 228);
    paintLoop (state, 1646, 228, [&] (juce::Graphics& g) { splash.paint (g); });
}

/** The first paint of a new splash panel: the banner's band is scaled for the panel's size. */
void BM_SplashPanelFirstPaint (benchmark::State& state)
{
    // The JPEG is encoded before the loop, so that work is not timed, and every panel made below
    // gets the same byte address.
    const auto& bytes = standInJpeg (1594, 362);
    juce::Image image (juce::Image::ARGB, 1646, 228, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        // Making, sizing and destroying the panel are timed along with its paint, as a panel kept
        // between iterations would no longer be on its first paint. The image is not cleared, so
        // each panel paints over the last one.
        SplashPanel splash (bytes.data(), bytes.size());
        splash.setBounds (0, 0, 1646, 228);
        juce::Graphics g (image);
        splash.paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

void BM_PanelFrame (benchmark::State& state)
{
    PanelFrame frame;
    // Measures the highlighted look of the frame.
    frame.setHighlighted (true);
    frame.setBounds (0, 0, 1646, 378);
    paintLoop (state, 1646, 378, [&] (juce::Graphics& g) { frame.paint (g); });
}

void BM_CaptionTag (benchmark::State& state)
{
    CaptionTag caption;
    caption.setText ("VOCAL: TAKE 3", "2.4 s, trimmed to 2.1 s", false);
    caption.setBounds (0, 0, 356, 41);
    paintLoop (state, 356, 41, [&] (juce::Graphics& g) { caption.paint (g); });
}

void BM_SpeechBubble (benchmark::State& state)
{
    SpeechBubble bubble;
    bubble.setText ("Every take is saved in your Vocals folder. INPUT goes OFF after a take so the mic can't feed back!");
    bubble.setBounds (0, 0, 640, 128);
    paintLoop (state, 640, 128, [&] (juce::Graphics& g) { bubble.paint (g); });
}

void BM_PresetCard (benchmark::State& state)
{
    const auto& bytes = standInJpeg (308, 119);
    PresetCard card (0, bytes.data(), bytes.size());
    card.setActive (true);
    // Holds the card at a fixed middle value. No message loop runs during the benchmark, so no
    // timer callback can change it between paints.
    card.setPop (0.5f);
    paintButtonLoop (state, card, 316, 86, true);
}

void BM_InkButtonLoadVocal (benchmark::State& state)
{
    InkButton button ("LOAD VOCAL", 3);
    paintButtonLoop (state, button, 360, 104);
}

void BM_InkButtonExport (benchmark::State& state)
{
    // juce::String's constructor from plain chars expects ASCII, so the escaped bytes of this
    // label have to go through fromUTF8.
    InkButton button (juce::String::fromUTF8 ("\xe2\xac\x87 EXPORT WAV"), 2);
    button.setProgress (0.4f);
    paintButtonLoop (state, button, 190, 68);
}

void BM_InkButtonRecordTwoLines (benchmark::State& state)
{
    InkButton button ("RECORD MIC", 2);
    button.setTwoLines (true);
    paintButtonLoop (state, button, 172, 74);
}

void BM_InkButtonToggle (benchmark::State& state)
{
    InkButton button ("LOOP", 6);
    button.setTextHeight (26.0f);
    button.setLit (true);
    paintButtonLoop (state, button, 150, 68);
}

void BM_ChapterButton (benchmark::State& state)
{
    ChapterButton tab ("1 VOCAL");
    tab.setState (true, false);
    paintButtonLoop (state, tab, 385, 56);
}

void BM_ZorpTile (benchmark::State& state)
{
    ZorpTile tile ("REVERSE SWELL");
    // Argument 0 measures the tile unlit and 1 measures it lit, as in BM_BlortBurst.
    tile.setLit (state.range (0) != 0);
    paintButtonLoop (state, tile, 172, 48);
}

void BM_BlortBurst (benchmark::State& state)
{
    const auto spec = BlortBurst::specFor (1);
    BlortBurst burst (spec.word, spec.label, spec.colour);
    burst.setLit (state.range (0) != 0);
    paintButtonLoop (state, burst, 172, 166);
}

/** The first decode of compiled picture range(0) (BinaryData's order: the banner, then the cards
    of presets 0 to 9): the image cache is emptied before each decode. */
void BM_PictureFirstDecode (benchmark::State& state)
{
    // The index is not checked, so the DenseRange at the registration has to stay within
    // BinaryData's list.
    const char* name = BinaryData::namedResourceList[state.range (0)];
    int size = 0;
    const char* data = BinaryData::getNamedResource (name, size);
    state.SetLabel (name);
    juce::Image image;

    for (auto _ : state)
    {
        state.PauseTiming();
        // The order matters: releaseUnusedImages frees only images that nobody else holds, so the
        // reference from the last iteration must go first. Otherwise the cache could hand back the
        // decoded picture and the loop would time a lookup. The pause keeps this clearing out of
        // the result.
        image = {};
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
        image = decodeEmbeddedPicture (data, (size_t) size);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

/** The splash panel at its page bounds (the splash region grown by 3) with the banner, repainted. */
void BM_SplashPanelWithBanner (benchmark::State& state)
{
    SplashPanel splash (BinaryData::banner_jpg, (size_t) BinaryData::banner_jpgSize);
    // The 1646 × 228 bounds are a region of 1640 × 222 with 3 added on each side.
    splash.setBounds (0, 0, 1646, 228);
    paintLoop (state, 1646, 228, [&] (juce::Graphics& g) { splash.paint (g); });
}

/** A new splash panel's first paint with the banner (decoded already: the cache answers). */
void BM_SplashPanelWithBannerFirstPaint (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 1646, 228, true, juce::SoftwareImageType());
    // Looks unused but has a job: it decodes the banner before timing starts, and holding it keeps
    // the cached image in use through the loop. Without it the first iteration would include a
    // decode.
    const auto banner = decodeEmbeddedPicture (BinaryData::banner_jpg, (size_t) BinaryData::banner_jpgSize);

    for (auto _ : state)
    {
        SplashPanel splash (BinaryData::banner_jpg, (size_t) BinaryData::banner_jpgSize);
        splash.setBounds (0, 0, 1646, 228);
        juce::Graphics g (image);
        splash.paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

/** Preset card range(0) at its page size with its picture: resting (veiled) when range(1) is 0,
    active and highlighted otherwise. */
void BM_PresetCardWithPicture (benchmark::State& state)
{
    const int index = (int) state.range (0);
    int size = 0;
    // Entry 0 of the list is the banner, so card 0 takes entry 1 and card 9 takes entry 10.
    const char* data = BinaryData::getNamedResource (BinaryData::namedResourceList[index + 1], size);
    PresetCard card (index, data, (size_t) size);
    state.SetLabel (BinaryData::namedResourceList[index + 1]);
    card.setActive (state.range (1) != 0);
    // The second argument drives both the active state and the highlight, so the two mixed states
    // are not measured.
    paintButtonLoop (state, card, 316, 86, state.range (1) != 0);
}

void BM_ComicKnob (benchmark::State& state)
{
    // The knob is drawn by a free function, so no component is needed, only a square that fills
    // the image.
    paintLoop (state, 86, 86, [] (juce::Graphics& g) { drawComicKnob (g, { 0.0f, 0.0f, 86.0f, 86.0f }, 0.7f); });
}
} // namespace

// Each BENCHMARK line registers its function during static initialisation, before main runs them.
// A function without such a line would never be run.
BENCHMARK (BM_PageBackground)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SplashPanel)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SplashPanelFirstPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PanelFrame)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CaptionTag)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SpeechBubble)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetCard)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_InkButtonLoadVocal)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_InkButtonExport)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_InkButtonRecordTwoLines)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_InkButtonToggle)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ChapterButton)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ZorpTile)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BlortBurst)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ComicKnob)->Unit (benchmark::kMillisecond);
// DenseRange includes both ends, so this makes 11 runs, one for each picture.
BENCHMARK (BM_PictureFirstDecode)->DenseRange (0, 10)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SplashPanelWithBanner)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SplashPanelWithBannerFirstPaint)->Unit (benchmark::kMillisecond);
// Ten cards in two states each make 20 runs.
BENCHMARK (BM_PresetCardWithPicture)->ArgsProduct ({ benchmark::CreateDenseRange (0, 9, 1), { 0, 1 } })->Unit (benchmark::kMillisecond);
