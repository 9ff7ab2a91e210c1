#pragma once

#include "ui/edit/DropEditController.h"
#include "ui/strip/HoverCaption.h"
#include "ui/strip/StripTexts.h"
#include "ui/strip/VocalOverview.h"
#include "ui/strip/WheelStep.h"
#include "ui/timeline/TimelineGeometry.h"
#include "ui/widgets/InkButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PlonkwerkAudioProcessor;

namespace Plonkwerk::UI
{

/** One laid-out Zorp or Blort: what it is, where it is drawn, its row and lane. */
struct PlacedBlock
{
    Selection selection;
    juce::Rectangle<float> bounds; // the block as drawn
    float rowHeight = 0.0f;
    StripLane lane = StripLane::blorts;
    juce::Rectangle<float> rowBounds; // the block's x and width over its whole row
};

/** What a press on the strip holds until the release. */
enum class StripDragMode : std::uint8_t
{
    none = 0,
    block = 1,
    phraseEdge = 2,
    fade = 3,
    timeScroll = 4,
    zorpScroll = 5
};

/** The timeline of the drop, "THE DROP": a time ruler over four lanes (BLORTS, VOCAL, the
    scrollable ZORP lane with one row per Zorp in processing order, UNDER), zoomed and scrolled in
    time, with the playhead while the drop plays and a caption for the block under the pointer.

    It reads the drop only from the edit controller's working copy and the processor's vocal,
    transport and missing samples, and changes it only through the controller: every drag is one
    edit gesture, opened at the press and closed at the release.

    The view and layout live in DropStripView.cpp, the pointer and the wheel in
    DropStripPointer.cpp, the drawing in DropStripPaint.cpp and DropStripBlocks.cpp.

    Message thread only. The controller and the processor outlive the strip. */
class DropStrip : public juce::Component, public juce::Timer
{
public:
    DropStrip (DropEditController& controller, PlonkwerkAudioProcessor& processor);
    /** Stops the timer and ends a running drag, which closes the controller's gesture. */
    ~DropStrip() override;

    /** Called on a right click on a block, with its selection and the pointer in strip
        coordinates; the editor opens the block menu. */
    std::function<void (Selection, juce::Point<int>)> onBlockMenu;

    //==============================================================================
    // Geometry (strip coordinates)

    static constexpr float labelColumnWidth = laneAreaLeft; // the lane area starts here
    static constexpr float rightMargin = 12.0f;             // where the ZORP scrollbar sits
    static constexpr float rulerTop = 40.0f;
    static constexpr float rulerBottom = 58.0f;
    static constexpr float lanesTop = 62.0f;
    static constexpr float timeScrollbarHeight = 14.0f;
    static constexpr int playheadTimerMs = 33;
    static constexpr double minimumScale = stripMinimumPixelsPerSecond;
    static constexpr double maximumScale = 800.0;
    static constexpr double zoomInFactor = 1.5625;
    static constexpr double zoomOutFactor = 0.64;
    static constexpr double wheelZoomFactor = 1.25;
    static constexpr float zorpScrollPerStep = 48.0f;
    static constexpr float snapPixels = 8.0f;
    static constexpr float dragThreshold = 3.0f;
    static constexpr double shortestPhrase = 0.05;

    /** max(w − 96 − 12, 1). */
    float laneWidth() const noexcept;
    /** max(h − 14, 62): the lanes end here and the time scrollbar follows. */
    float laneBottom() const noexcept;
    float vocalLaneY() const noexcept;
    /** The top of the visible ZORP band (its rows start `getZorpScroll()` above it). */
    float zorpLaneY() const noexcept;
    float underLaneY() const noexcept;
    /** The lane of a y: BLORTS above the VOCAL lane, UNDER below the visible ZORP band. */
    StripLane laneAt (float y) const noexcept;
    /** x ≥ 96 and 58 ≤ y < lane bottom. */
    bool isInsideLanes (juce::Point<float> p) const noexcept;

    float timeToX (double seconds) const noexcept { return view().timeToX (seconds); }
    double xToTime (double x) const noexcept { return view().xToTime (x); }

    //==============================================================================
    // View and zoom

    TimelineView view() const noexcept { return { viewStart, pixelsPerSecond }; }
    double getViewStart() const noexcept { return viewStart; }
    double getPixelsPerSecond() const noexcept { return pixelsPerSecond; }
    bool isAutoFit() const noexcept { return autoFit; }
    bool isManualZoom() const noexcept { return manualZoom; }

    /** Overview, view and layout again, the caption where the pointer is, and a repaint. The
        editor calls it after every change of the drop, the selection or the chapter. */
    void refreshStrip();
    /** The editor's vocal chapter opened or closed: the VOCAL lane is at least 170 px while open. */
    void setVocalChapterOpen (bool isOpen);
    bool isVocalChapterOpen() const noexcept { return vocalChapterOpen; }

    /** Scales by the factor (kept within 20..800 px/s) keeping the time under the anchor x;
        a manual zoom. Ignored during a drag, and for a factor or anchor that is not a finite
        number or a factor of 0 or less. */
    void zoomAround (double factor, float anchorX);
    /** FIT: the view fits the phrase with room around it, now and after every change. */
    void zoomToFit();

    /** Every time the strip can scroll to: the view's extent and the untrimmed vocal, ± 0.25 s. */
    TimeSpan contentRange() const;
    /** The view that fits the phrase with its margins into the lane width. */
    TimelineView fitView() const;

    void updateVocalOverview();
    void updateView();
    void layoutBlocks();

    //==============================================================================
    // Layout

    const std::vector<PlacedBlock>& getPlacedBlocks() const noexcept { return placed; }
    /** The laid-out block of the selection, or null (none, the vocal, or not laid out). */
    const PlacedBlock* findPlaced (Selection s) const noexcept;
    const StripLaneHeights& getLaneHeights() const noexcept { return laneHeights; }
    const std::vector<float>& getZorpRowEdges() const noexcept { return zorpRowEdges; }
    LaneHighlight getLaneHighlight() const noexcept { return highlight; }
    int getHighlightedRow() const noexcept { return highlightedRow; }
    float getZorpScroll() const noexcept { return zorpScroll; }
    /** How far the ZORP lane scrolls: its hidden content, when over 0.5 px. */
    float zorpScrollRange() const noexcept;
    const VocalOverview& getOverview() const noexcept { return overview; }

    /** The squares of side clamp(1.25 × block height, 30, 40) centred on the selected block's
        edges at half its height; empty unless a Zorp or Blort is selected and laid out. */
    juce::Rectangle<float> trimHandleRect (bool endEdge) const;
    /** The 10 × 10 fade handle at the selected Blort's top edge (the block at least 30 × 10). */
    juce::Rectangle<float> fadeHandleRect (int blort, bool fadeOut) const;
    /** The 10 px wide phrase handle at 0 (start) or L (end) over the VOCAL lane; empty without a
        vocal. */
    juce::Rectangle<float> phraseEdgeRect (bool endEdge) const;

    /** The time content is wider than the lane width (+ 0.5 px). */
    bool isTimeScrollbarShown() const;
    juce::Rectangle<float> timeThumbRect() const;
    juce::Rectangle<float> zorpThumbRect() const noexcept;

    //==============================================================================
    // Captions

    /** A Zorp's caption without capitals, or a Blort's name and where it lies. */
    juce::String blockCaption (const PlacedBlock& block) const;
    static juce::String zorpBlockCaption (const pk::drop::EffectBlock& zorp, const pk::drop::Treatment& treatment,
                                          double phraseLength, bool capitals)
    {
        return Plonkwerk::UI::zorpBlockCaption (zorp, treatment, phraseLength, capitals);
    }
    /** Shows the caption of the block under the pointer, or hides it. */
    void updateHoverCaption (juce::Point<float> pointer);
    HoverCaption& getHoverCaption() noexcept { return caption; }

    //==============================================================================
    // Pointer editing

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** Ends any drag, closing its edit gesture. */
    void endDrag();
    /** The Up (−1) or Down (+1) arrow key: selects the block before or after the selected one,
        top row first and left to right; false when no block is laid out. */
    bool selectAdjacentBlock (int direction);
    /** The topmost valid laid-out block under the point (Blorts over Zorps, later over earlier). */
    std::optional<PlacedBlock> blockAt (juce::Point<float> p) const;
    /** A Zorp or Blort whose index lies in the working Treatment. */
    bool isSelectionValid (Selection s) const noexcept;
    void startBlockDrag (const PlacedBlock& block, DragPart part);
    /** Which part of a block from x1 to x2 a press at x grabs. */
    static DragPart blockEdgePart (float x1, float x2, float x) noexcept;

    StripDragMode getDragMode() const noexcept { return dragMode; }
    bool isDragging() const noexcept { return dragging; }
    bool isHighlightFrozen() const noexcept { return highlightFrozen; }

    //==============================================================================
    // Timer and paint

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    InkButton& getZoomInButton() noexcept { return zoomInButton; }
    InkButton& getZoomOutButton() noexcept { return zoomOutButton; }
    InkButton& getFitButton() noexcept { return fitButton; }

    /** The header's title: "THE DROP · AUTO" or "THE DROP · 4.0 SEC". */
    juce::String headerTitle() const;

    /** The strip's own colours (the rest come from ComicPalette). */
    struct Colours
    {
        static inline const juce::Colour ground { 0xff1b1022 };
        static inline const juce::Colour rulerBase { 0xff333333 };
        static inline const juce::Colour rulerTicks { 0xff8d7aa3 };
        static inline const juce::Colour labelColumnLine { 0xff444444 };
        static inline const juce::Colour hintText { 0xffcbb8e0 };
        static inline const juce::Colour vocalBox { 0xff6b4a2a };
    };

    /** Ink hatching (2 px lines rising at 45°, 8 px apart) over the area, clipped to it. */
    static void drawHatch (juce::Graphics& g, juce::Rectangle<float> area);
    /** A rectangle outline dashed 6 on, 4 off, the dashes running on around the corners; only
        the dashes inside the clip are made, so a box far wider than the strip costs no more. */
    static void drawDashedBox (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float thickness);

private:
    // View and layout (DropStripView.cpp)
    std::shared_ptr<const Plonkwerk::VocalData> vocal() const;
    double vocalLength() const;
    TimeSpan workingVocalSpan() const;
    void placeButtons();

    // Pointer (DropStripPointer.cpp)
    bool pressPhraseEdge (juce::Point<float> p);
    bool pressFadeHandle (juce::Point<float> p);
    bool pressTrimHandle (juce::Point<float> p);
    void beginEditDrag();
    void dragPhraseEdge (double delta);
    void dragFade (double delta);
    void dragBlock (const juce::MouseEvent& e, double delta);
    void dragZorpRow (float pointerY);
    std::vector<double> blockSnapTimes() const;

    // Painting (DropStripPaint.cpp, DropStripBlocks.cpp)
    void paintBackground (juce::Graphics& g);
    void paintHeader (juce::Graphics& g);
    void paintRuler (juce::Graphics& g);
    void paintLaneFrame (juce::Graphics& g);
    void paintVocalLane (juce::Graphics& g);
    void drawWaveBars (juce::Graphics& g, float fileStartX, float fromX, float toX, juce::Rectangle<float> area,
                       bool bright, TimeSpan span, double length);
    void paintZorpBlock (juce::Graphics& g, const PlacedBlock& block);
    void paintBlortBlock (juce::Graphics& g, const PlacedBlock& block, const juce::StringArray& missing);
    void paintFadeShading (juce::Graphics& g, juce::Rectangle<float> area, const pk::drop::SoundBlock& blort);
    void paintFadeHandles (juce::Graphics& g, int blort);
    void paintTrimHandles (juce::Graphics& g);
    void paintPhraseHandles (juce::Graphics& g);
    void paintPlayhead (juce::Graphics& g);
    void paintScrollbars (juce::Graphics& g);
    /** Half the trim handle's side for the selected block, else 0: how far its text moves in. */
    float handleIndent (const PlacedBlock& block) const;

    DropEditController& controller;
    PlonkwerkAudioProcessor& processor;

    InkButton zoomInButton { "+", 0 };
    InkButton zoomOutButton { "-", 0 };
    InkButton fitButton { "FIT", 0 };

    // View
    double viewStart = 0.0;
    double pixelsPerSecond = 100.0;
    double manualScale = 0.0;
    bool manualZoom = false;
    bool autoFit = true;
    double desiredStart = 0.0;
    std::weak_ptr<const Plonkwerk::VocalData> viewVocal;
    TimeSpan viewVocalSpan { -1.0, -1.0 };

    // Lanes
    float zorpScroll = 0.0f;
    StripLaneHeights laneHeights;
    std::vector<float> zorpRowEdges;
    LaneHighlight highlight;
    int highlightedRow = -1;
    bool highlightFrozen = false;
    bool vocalChapterOpen = false;

    // Layout
    std::vector<PlacedBlock> placed;

    // Overview
    std::weak_ptr<const Plonkwerk::VocalData> overviewVocal;
    VocalOverview overview;

    // Drag state
    StripDragMode dragMode = StripDragMode::none;
    bool dragging = false;
    juce::Point<float> pressPosition;
    bool moved = false;
    bool movingInTime = false;
    Selection dragSelection;
    DragPart dragPart = DragPart::move;
    TimeSpan pressSpan;
    TimeSpan pressVocalSpan;
    bool phraseEndEdge = false;
    int fadeBlort = -1;
    bool fadeOutSide = false;
    double pressFadeValue = 0.0;
    double pressViewStart = 0.0;
    float pressZorpScroll = 0.0f;

    // Caption and playhead
    HoverCaption caption;
    juce::Point<float> lastPointer;
    bool lastPlaying = false;
    float lastPlayheadX = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropStrip)
};

} // namespace Plonkwerk::UI
