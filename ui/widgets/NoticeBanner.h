#pragma once

#include "notice/NoticeTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Plonkwerk::UI
{

/** The coloured banner above the drop strip that shows the current update notice, with its
    DOWNLOAD or UPDATE button and a dismiss cross. Hidden while there is no notice to show. */
class NoticeBanner : public juce::Component
{
public:
    NoticeBanner();

    std::function<void()> onDismiss;
    std::function<void (const juce::String& url)> onAction;

    /** Takes the banner over unless its kind, text, url and dismissable flag all equal the shown
        ones; then shows the banner exactly when its kind is not 0, lays it out and repaints. */
    void setNotice (const pk::notice::NoticeBannerState& state);

    const pk::notice::NoticeBannerState& getNotice() const noexcept { return shown; }
    juce::Rectangle<int> getActionRect() const noexcept { return actionRect; }
    juce::Rectangle<int> getDismissRect() const noexcept { return dismissRect; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** What a mouse release at the point does (mouseUp passes its position and whether the press
        turned into a drag; a drag clicks nothing). */
    void releaseAt (juce::Point<int> point, bool wasDragged);

private:
    void layout();

    pk::notice::NoticeBannerState shown;
    juce::Rectangle<int> actionRect, dismissRect;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoticeBanner)
};

} // namespace Plonkwerk::UI
