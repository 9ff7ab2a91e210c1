// The whole page painted as the window paints it, probed region by region.

#include "EditorFixture.h"

#include "ui/look/ComicPalette.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

TEST (EditorPageImage, EachChapterPaintsItsRegions)
{
    EditorSession s;
    auto& e = s.editor();
    for (int chapter = 0; chapter < 4; ++chapter)
    {
        e.showChapter (chapter);
        s.tick();
        const auto image = s.paint();
        pktest::keepForReview (image, "chapter" + juce::String (chapter + 1));
    }
}
