// The widgets of this area put together on one page at their page rectangles, painted as the
// window would paint them (children over the buffered background), for a person to look at and
// for a few probes that the pieces meet as they should.

#include "PaintedImages.h"
#include "TestPictures.h"

#include "ui/look/PageLayout.h"
#include "ui/widgets/BlortBurst.h"
#include "ui/widgets/ChapterButton.h"
#include "ui/widgets/InkButton.h"
#include "ui/widgets/PageBackground.h"
#include "ui/widgets/PanelFrame.h"
#include "ui/widgets/PresetCard.h"
#include "ui/widgets/SpeechBubble.h"
#include "ui/widgets/SplashPanel.h"
#include "ui/widgets/ZorpTile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Plonkwerk::UI;

namespace
{
// The labels hold raw UTF-8 bytes for their symbols, and JUCE's plain const char* constructor
// expects ASCII, so they have to be decoded explicitly.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** A page with the background, splash, frame, tabs and transport row, plus one chapter's widgets. */
class ComposedPage
{
public:
    // The splash is built from the pointer and size inside bannerBytes, so bannerBytes has to be
    // initialised first. The order of the member declarations decides that, not the order written
    // in this list.
    explicit ComposedPage (int chapter)
        : bannerBytes (pktest::storedJpeg ("composedBanner", 1594, 362, [] (juce::Graphics& g) {
              g.setGradientFill (juce::ColourGradient (ComicPalette::purple, 0, 0, ComicPalette::teal, 1594, 362, false));
              g.fillAll();
              g.setColour (ComicPalette::yellow);
              g.fillEllipse (600, 60, 400, 240);
          })),
          splash (bannerBytes.data, bannerBytes.size)
    {
        page.setBounds (PageLayout::page());
        // Children paint in the order they are added, so the background goes first and whatever
        // follows lies over it.
        add (background, PageLayout::page());
        add (splash, PageLayout::splash().expanded (3));
        add (frame, PageLayout::dropStrip().expanded (3));
        // The tag comes from the splash but becomes a child of the page. Added after both the
        // splash and the frame, it paints over them instead of being clipped to the splash's
        // bounds.
        add (splash.getCaptionTag(), { 286, 337, 356, 41 });
        splash.setCaption ("VOCAL LOADED", "take 3.wav", false);

        const char* tabs[] = { "1 VOCAL", "2 PRESETS", "3 BLORTS", "4 ZORPS" };
        for (int i = 0; i < 4; ++i)
        {
            auto& tab = own (std::make_unique<ChapterButton> (tabs[i]));
            // The first flag marks the current chapter, the second the chapters before it: for
            // chapter 2, tab 2 gets the first, tabs 0 and 1 the second, and tab 3 neither.
            tab.setState (i == chapter, i < chapter);
            // Tabs 385 wide at a step of 405 leave gaps of 20; the last runs from 1251 to 1636.
            add (tab, { 36 + 405 * i, 258, 385, 56 });
        }

        const struct
        {
            const char* text;
            int style;
            juce::Rectangle<int> bounds;
        } transport[] = {
            { "\xe2\x96\xb6 PLAY DROP", 1, { 34, 1120, 230, 86 } },
            { "LOOP", 6, { 280, 1128, 150, 68 } },
            { "\xe2\x96\xa0 STOP", 0, { 446, 1128, 150, 68 } },
            { "BYPASS", 4, { 612, 1128, 170, 68 } },
            { "LENGTH: AUTO \xe2\x96\xbe", 0, { 798, 1128, 260, 68 } },
            { "CLEAR", 5, { 1074, 1128, 140, 68 } },
            { "\xe2\xac\x87 EXPORT WAV", 2, { 1230, 1128, 190, 68 } },
            { "\xe2\xac\x87 EXPORT MP3", 2, { 1432, 1128, 190, 68 } },
        };

        for (const auto& t : transport)
        {
            auto& button = own (std::make_unique<InkButton> (utf8 (t.text), t.style));
            if (t.style == 6)
                button.setTextHeight (26.0f);
            add (button, t.bounds);
        }

        if (chapter == 1)
            for (int i = 0; i < 10; ++i)
            {
                // The picture name carries the index so that the cards stay apart, and the hue
                // moves by a tenth per card, which makes a swapped card visible to the eye.
                const auto bytes = pktest::bandedJpeg ("composedCard" + std::to_string (i), 308, 119,
                                                       { { 0, juce::Colour::fromHSV ((float) i / 10.0f, 0.6f, 0.9f, 1.0f) },
                                                         { 60, juce::Colour::fromHSV ((float) i / 10.0f, 0.8f, 0.5f, 1.0f) } });
                auto& card = own (std::make_unique<PresetCard> (i, bytes.data, bytes.size));
                card.setActive (i == 3);
                // Two rows of five: card 7 is in column 2 of row 1, at x = 26 + 652 = 678 and y =
                // 996. The row step equals the card height, so the rows touch, while the columns
                // keep a gap of 10.
                add (card, { 26 + 326 * (i % 5), 910 + 86 * (i / 5), 316, 86 });
            }

        if (chapter == 2)
            for (int k = 0; k < 8; ++k)
            {
                const auto spec = BlortBurst::specFor (k);
                auto& burst = own (std::make_unique<BlortBurst> (spec.word, spec.label, spec.colour));
                // Two of the eight are lit so that one picture shows both states.
                burst.setLit (k == 1 || k == 4);
                add (burst, { 26 + 180 * k, 914, 172, 166 });
            }

        if (chapter == 3)
        {
            // Holds each kind from 0 to 24 exactly once, in display order. The loop's j is a place
            // on the page and order[j] the kind shown there, so the lit places 2 and 11 are kinds
            // 20 and 18.
            const int order[] = { 0, 1, 20, 2, 13, 3, 4, 5, 6, 14, 15, 18, 19, 21, 7, 8, 12, 16, 17, 22, 24, 9, 10, 11, 23 };
            for (int j = 0; j < 25; ++j)
            {
                auto& tile = own (std::make_unique<ZorpTile> (ZorpTile::textFor ((pk::drop::ZorpKind) order[j])));
                tile.setLit (j == 2 || j == 11);
                // Nine columns, so 25 tiles fill two rows and seven places of the third; the last
                // one sits at x = 1114, y = 1024.
                add (tile, { 28 + 181 * (j % 9), 920 + 52 * (j / 9), 172, 48 });
            }
            auto& clear = own (std::make_unique<InkButton> ("CLEAR ZORPS", 5));
            clear.setTextHeight (22.0f);
            // This is the next free place in the tile grid: column 7 of row 2 gives x = 28 + 181 *
            // 7 = 1295 and y = 1024, with the tiles' own size.
            add (clear, { 1295, 1024, 172, 48 });
        }

        if (chapter == 0)
        {
            add (own (std::make_unique<InkButton> ("LOAD VOCAL", 3)), { 40, 944, 360, 104 });
            auto& record = own (std::make_unique<InkButton> ("RECORD MIC", 2));
            record.setTwoLines (true);
            add (record, { 420, 944, 360, 104 });
            add (own (std::make_unique<InkButton> ("INPUT", 6)), { 800, 944, 260, 104 });
            auto& bubble = own (std::make_unique<SpeechBubble>());
            bubble.setText ("Every take is saved in your Vocals folder. INPUT goes OFF after a take so the mic can't feed back!");
            add (bubble, { 420, 762, 640, 128 });
        }
    }

    juce::Image paint()
    {
        // The image starts fully transparent, and the software type keeps its pixels in memory,
        // where the probes can read them.
        juce::Image image (juce::Image::ARGB, PageLayout::pageWidth, PageLayout::pageHeight, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // Paints the page and its children straight into the image, so no window or message loop
        // is needed.
        page.paintEntireComponent (g, false);
        return image;
    }

private:
    // Members are destroyed in reverse order: the widgets go first, then the frame, splash and
    // background, and only then the page they are children of. The banner bytes outlive the splash
    // built from them. Keep this order when adding members.
    pktest::PictureBytes bannerBytes;
    juce::Component page;
    PageBackground background;
    SplashPanel splash;
    PanelFrame frame;
    std::vector<std::unique_ptr<juce::Component>> widgets;

    // Returns the concrete type so that callers can use its setters, though the list stores plain
    // components. The reference stays valid when the vector grows, because only the owning
    // pointers move and not the widgets.
    template <typename Widget>
    Widget& own (std::unique_ptr<Widget> widget)
    {
        auto& ref = *widget;
        widgets.push_back (std::move (widget));
        return ref;
    }

    void add (juce::Component& c, juce::Rectangle<int> bounds)
    {
        page.addAndMakeVisible (c);
        c.setBounds (bounds);
    }
};

TEST (ComposedPage, ChaptersPaintOnTheirPageRectangles)
{
    for (int chapter = 0; chapter < 4; ++chapter)
    {
        // A fresh page per chapter, so no state set for one chapter reaches the next picture.
        ComposedPage page (chapter);
        const auto image = page.paint();
        pktest::keepForReview (image, "chapter" + juce::String (chapter + 1));

        // The active tab is yellow, the transport's PLAY face teal above its shadow, and the drop
        // strip's place shows the shadow under its (absent) strip inside the ink frame.
        const int activeTabX = 36 + 405 * chapter + 20;
        // The probe is 20 pixels in from the tab's left edge and 28 below its top, half of its
        // height of 56. For chapter index 2 that is x = 36 + 810 + 20 = 866.
        EXPECT_TRUE (pktest::pixelIs (image, activeTabX, 286, ComicPalette::yellow, 0)) << "chapter " << chapter + 1;
        EXPECT_TRUE (pktest::pixelIs (image, 34 + 14, 1120 + 5, ComicPalette::teal, 0));
        EXPECT_TRUE (pktest::pixelIs (image, 15, 500, ComicPalette::ink, 0)) << "the frame around the drop strip";
    }

    // The last page is gone by now, so pictures that only the cache still holds can be freed
    // before the next test.
    juce::ImageCache::releaseUnusedImages();
}
} // namespace
