// The edit operations on a real processor with a 4 s vocal: what each does to the document, the
// selection and the history.

#include "EditFixture.h"

#include "document/EffectCatalogue.h"

#include <functional>

namespace
{
using namespace pk::test;
using pk::drop::BlortKind;
using pk::drop::BlortLane;
using pk::drop::StretchMode;
using pk::drop::ZorpKind;
using pk::drop::ZorpTarget;
using Plonkwerk::UI::DropEditController;
using Plonkwerk::UI::Selection;

// The length of the loaded vocal in seconds. Expected positions at or after the vocal's end are
// mostly written relative to it.
constexpr double L = 4.0;

// The cases share two checks, one for an edit that was refused and one for an edit that made
// exactly one step. Both compare absolute counts, so they rely on run() giving each case a new
// history and a change counter at zero.
struct EditOperations : EditFixture
{
    void SetUp() override { loadVocalOf (L); }

    /** Runs each case on a fresh controller over its Treatment, selection first. */
    struct Case
    {
        const char* what;
        // A function and not a value, so helpers such as oneBlort can be named directly and the
        // Treatment is built only when its case runs.
        std::function<pk::drop::Treatment()> start;
        Selection selected;
        // The fixture is passed in because the lambdas capture nothing and still need document(),
        // changes and the two checks.
        std::function<void (DropEditController&, EditOperations&)> actAndCheck;
    };

    void run (const std::vector<Case>& cases)
    {
        for (const auto& k : cases)
        {
            // Puts the case's name on each failure, also on those raised inside the shared checks.
            SCOPED_TRACE (k.what);
            auto& c = editOn (k.start());
            c.select (k.selected);
            // Selecting may itself notify, so the counter is cleared after it. Otherwise
            // expectOneStep() would count one change too many.
            changes = 0;
            k.actAndCheck (c, *this);
        }
    }

    /** No undo step, no change notification, the document as it was. */
    void expectRefused (DropEditController& c, const pk::drop::Treatment& before)
    {
        // Holds only while the case has made no accepted edit before. The selection is not
        // compared here, so a case that cares about it checks it separately.
        EXPECT_EQ (c.getUndoCount(), 0);
        EXPECT_EQ (changes, 0);
        EXPECT_EQ (document(), before);
        EXPECT_EQ (c.getWorking(), before);
    }

    /** One undo step and the working copy equal to the document. */
    void expectOneStep (DropEditController& c)
    {
        EXPECT_EQ (c.getUndoCount(), 1);
        EXPECT_EQ (changes, 1);
        // Outside a gesture an edit is handed over and read back at once, so values the processor
        // has clamped must show in both copies.
        EXPECT_EQ (c.getWorking(), document());
    }
};

pk::drop::Treatment oneBlort()
{
    auto t = emptyTreatment();
    t.sounds.push_back (blortAt (BlortKind::impact, 1.0, 1.5));
    return t;
}

pk::drop::Treatment blortWithZorps()
{
    // The order matters to the cases: Zorp 0 is the radio on the Blort, Zorp 1 the reverb spanning
    // the vocal, Zorp 2 the crush on the Blort. The Blort's own Zorps are thus not neighbours in
    // the list.
    auto t = oneBlort();
    t.effects.push_back (zorpOnBlort (ZorpKind::radio, 0));
    t.effects.push_back (zorpAt (ZorpKind::reverb, 0.0, L, true));
    t.effects.push_back (zorpOnBlort (ZorpKind::crush, 0));
    // Called last, when the Blort and all the Zorps that refer to it are in their lists.
    t.syncBlortZorps();
    return t;
}

pk::drop::Treatment full (bool zorps)
{
    auto t = emptyTreatment();
    // Eight is the most either list takes. Starts 0.1 s apart keep the spans different, the last
    // being 0.7 to 1.7. Only one list is filled, so full (true) also serves as a drop without
    // Blorts.
    for (int i = 0; i < 8; ++i)
    {
        if (zorps)
            t.effects.push_back (zorpAt (ZorpKind::radio, 0.1 * i, 0.1 * i + 1.0));
        else
            t.sounds.push_back (blortAt (BlortKind::impact, 0.1 * i, 0.1 * i + 1.0));
    }
    return t;
}

/** Zorps on the vocal, on all Blorts and on one Blort, over two Blorts. */
pk::drop::Treatment everyTarget()
{
    // The indices the cases use are Zorp 0 on the vocal, 1 on all Blorts, 2 on Blort 0 and 3 on
    // Blort 1. Three of the four are of kind radio, which lets the removal cases show which
    // targets they reach.
    auto t = emptyTreatment();
    t.sounds.push_back (blortAt (BlortKind::impact, 1.0, 1.5));
    t.sounds.push_back (blortAt (BlortKind::whoosh, -1.0, 0.0));
    t.effects.push_back (zorpAt (ZorpKind::radio, 0.0, L, true));
    // This span is exactly what the two Blorts cover together, from the earlier start -1.0 to the
    // later end 1.5.
    auto onAll = zorpAt (ZorpKind::radio, -1.0, 1.5);
    onAll.target = ZorpTarget::blorts;
    t.effects.push_back (onAll);
    t.effects.push_back (zorpOnBlort (ZorpKind::radio, 0));
    t.effects.push_back (zorpOnBlort (ZorpKind::crush, 1));
    t.syncBlortZorps();
    return t;
}
} // namespace

TEST_F (EditOperations, AddingZorps)
{
    run ({
        { "a Blort selected: on it, its span", oneBlort, Selection::blort (0),
          [] (DropEditController& c, EditOperations& f) {
              // The selection decides the target. With a Blort selected the new Zorp takes that
              // Blort's index and its span of 1.0 to 1.5, not the vocal's.
              EXPECT_TRUE (c.addEffect (ZorpKind::radio));
              const auto z = f.document().effects.at (0);
              EXPECT_EQ (z.target, ZorpTarget::blort);
              EXPECT_EQ (z.sound, 0);
              EXPECT_FALSE (z.spansVocal);
              EXPECT_DOUBLE_EQ (z.start, 1.0);
              EXPECT_DOUBLE_EQ (z.end, 1.5);
              EXPECT_EQ (c.getSelection(), Selection::zorp (0));
              f.expectOneStep (c);
          } },
        { "a Zorp on that Blort selected: on the Blort too", blortWithZorps, Selection::zorp (0),
          [] (DropEditController& c, EditOperations& f) {
              // A selected Zorp that sits on a Blort counts as a selection of that Blort, so the
              // next Zorp joins it there. It is appended after the three existing ones, as index
              // 3.
              EXPECT_EQ (c.selectedBlortIndex(), 0);
              EXPECT_TRUE (c.addEffect (ZorpKind::pitch));
              EXPECT_EQ (f.document().effects.at (3).sound, 0);
              EXPECT_EQ (c.getSelection(), Selection::zorp (3));
          } },
        { "nothing selected: 0 to L spanning the vocal, catalogue defaults", oneBlort, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              EXPECT_TRUE (c.addEffect (ZorpKind::echo_throw));
              const auto z = f.document().effects.at (0);
              EXPECT_EQ (z.target, ZorpTarget::vocal);
              // A Zorp that is not on a single Blort has -1 here.
              EXPECT_EQ (z.sound, -1);
              EXPECT_TRUE (z.spansVocal);
              EXPECT_TRUE (z.enabled);
              EXPECT_DOUBLE_EQ (z.start, 0.0);
              EXPECT_DOUBLE_EQ (z.end, L);
              const auto& row = pk::drop::catalogueEntry (ZorpKind::echo_throw);
              // Goes over the whole array, not just the kind's own parameters: slots from
              // paramCount on must be 0. Exact comparison works because the defaults are copied,
              // not calculated.
              for (int p = 0; p < pk::drop::maxEffectParams; ++p)
                  EXPECT_EQ (z.params[(size_t) p], p < row.paramCount ? row.params[(size_t) p].defaultValue : 0.0f) << p;
          } },
        { "the vocal selected: the vocal side", oneBlort, Selection::vocal(),
          [] (DropEditController& c, EditOperations& f) {
              EXPECT_TRUE (c.addEffect (ZorpKind::radio));
              EXPECT_TRUE (f.document().effects.at (0).spansVocal);
          } },
        { "a ninth Zorp: refused", [] { return full (true); }, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              EXPECT_FALSE (c.addEffect (ZorpKind::radio));
              // Building the Treatment a second time gives the state to compare with, so nothing
              // has to be saved before the call.
              f.expectRefused (c, full (true));
          } },
        { "a ninth Blort: refused", [] { return full (false); }, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              EXPECT_FALSE (c.addBlort (BlortKind::impact, {}));
              f.expectRefused (c, full (false));
          } },
    });
}

TEST_F (EditOperations, NewBlortsOfEachKindTakeTheirPlaceLengthAndLane)
{
    const struct
    {
        // The kinds fall into three groups: some end where the vocal starts, such as the whoosh
        // from -1.2 to 0; some start at its end, such as the laser shot from L to L + 0.4; the
        // reese and the sample start at 0 and have no natural length.
        BlortKind kind;
        double start, end, natural;
        BlortLane lane;
    } cases[] = {
        { BlortKind::whoosh, -1.2, 0.0, 1.2, BlortLane::over },
        { BlortKind::reese, 0.0, L, 0.0, BlortLane::under },
        { BlortKind::laser_shot, L, L + 0.4, 0.4, BlortLane::over },
        { BlortKind::explosion, L, L + 1.5, 1.5, BlortLane::over },
        { BlortKind::impact, L, L + 1.0, 1.0, BlortLane::over },
        { BlortKind::riser_sweep, -2.0, 0.0, 2.0, BlortLane::over },
        { BlortKind::downlifter, L, L + 1.5, 1.5, BlortLane::over },
        { BlortKind::sample, 0.0, 4.0, 0.0, BlortLane::under },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (pk::drop::blortKindId (k.kind));
        // A new controller on an empty drop for each kind, so the Blort under test is always index
        // 0 and the count of its kind is 1.
        auto& c = editOn (emptyTreatment());
        ASSERT_TRUE (c.addBlort (k.kind, {}));
        const auto b = document().sounds.at (0);
        EXPECT_DOUBLE_EQ (b.start, k.start);
        EXPECT_DOUBLE_EQ (b.end, k.end);
        EXPECT_DOUBLE_EQ (b.naturalSeconds, k.natural);
        EXPECT_EQ (b.lane, k.lane);
        // From here to the width and filter checks the expected defaults are the same for each
        // kind in the table.
        EXPECT_EQ (b.stretch, StretchMode::tape);
        EXPECT_TRUE (b.enabled);
        EXPECT_FLOAT_EQ (b.width, 1.0f);
        EXPECT_FLOAT_EQ (b.filterHz, 20000.0f);
        EXPECT_EQ (c.getSelection(), Selection::blort (0));
        EXPECT_EQ (c.countBlortsOfKind (k.kind), 1);
    }
}

TEST_F (EditOperations, DuplicatingBlocks)
{
    run ({
        { "a Blort 1.0-1.5 with its Zorps", blortWithZorps, Selection::blort (0),
          [] (DropEditController& c, EditOperations& f) {
              c.duplicateSelected();
              const auto t = f.document();
              ASSERT_EQ (t.sounds.size(), 2u);
              // The copy starts where the original ends and keeps its length: 1.0 to 1.5 becomes
              // 1.5 to 2.0.
              EXPECT_DOUBLE_EQ (t.sounds[1].start, 1.5);
              EXPECT_DOUBLE_EQ (t.sounds[1].end, 2.0);
              // Three Zorps plus copies of the two on this Blort. The reverb on the vocal is not
              // copied, and the copies keep their order.
              ASSERT_EQ (t.effects.size(), 5u);
              EXPECT_EQ (t.effects[3].kind, ZorpKind::radio);
              EXPECT_EQ (t.effects[4].kind, ZorpKind::crush);
              for (int i : { 3, 4 })
              {
                  // The copies must refer to the new Blort. With the old index they would pile up
                  // on the original.
                  EXPECT_EQ (t.effects[(size_t) i].sound, 1);
                  EXPECT_DOUBLE_EQ (t.effects[(size_t) i].start, 1.5) << "on the copy's span";
                  EXPECT_DOUBLE_EQ (t.effects[(size_t) i].end, 2.0);
              }
              EXPECT_EQ (c.getSelection(), Selection::blort (1));
              // The Blort and its Zorps are copied in one step, so a single undo takes them all
              // away again.
              f.expectOneStep (c);
          } },
        { "a Blort whose Zorps fill the list up to 8",
          [] {
              auto t = blortWithZorps();
              for (int i = 0; i < 3; ++i)
                  t.effects.push_back (zorpOnBlort (ZorpKind::pitch, 0));
              return t; // six Zorps, five of them on the Blort
          },
          Selection::blort (0),
          [] (DropEditController& c, EditOperations& f) {
              c.duplicateSelected();
              const auto t = f.document();
              // Copying all five would make eleven. Two places are free, so the first two in list
              // order are copied and the three pitch Zorps are left out, while the Blort itself is
              // still duplicated.
              ASSERT_EQ (t.effects.size(), 8u);
              EXPECT_EQ (t.effects[6].kind, ZorpKind::radio);
              EXPECT_EQ (t.effects[7].kind, ZorpKind::crush);
              EXPECT_EQ (t.effects[7].sound, 1);
          } },
        { "a Zorp spanning the vocal", blortWithZorps, Selection::zorp (1),
          [] (DropEditController& c, EditOperations& f) {
              c.duplicateSelected();
              // A Zorp that spans the vocal has no span of its own to move along, so its copy
              // spans the vocal as well.
              const auto z = f.document().effects.at (3);
              EXPECT_TRUE (z.spansVocal);
              EXPECT_EQ (z.kind, ZorpKind::reverb);
              EXPECT_EQ (c.getSelection(), Selection::zorp (3));
          } },
        { "a Zorp 1.0-1.5 on the vocal",
          [] {
              auto t = emptyTreatment();
              t.effects.push_back (zorpAt (ZorpKind::radio, 1.0, 1.5));
              return t;
          },
          Selection::zorp (0),
          [] (DropEditController& c, EditOperations& f) {
              c.duplicateSelected();
              // A free Zorp moves on by its own length, 0.5 s, as a Blort does.
              EXPECT_DOUBLE_EQ (f.document().effects.at (1).start, 1.5);
              EXPECT_DOUBLE_EQ (f.document().effects.at (1).end, 2.0);
          } },
        { "a Zorp on one Blort stays on it", blortWithZorps, Selection::zorp (0),
          [] (DropEditController& c, EditOperations& f) {
              c.duplicateSelected();
              const auto z = f.document().effects.at (3);
              EXPECT_EQ (z.sound, 0);
              // Its span is the Blort's, so the copy lies on the same 1.0 to 1.5 and is not moved
              // along.
              EXPECT_DOUBLE_EQ (z.start, 1.0);
          } },
        { "into a full list: refused", [] { return full (false); }, Selection::blort (2),
          [] (DropEditController& c, EditOperations& f) {
              c.duplicateSelected();
              f.expectRefused (c, full (false));
          } },
        { "the vocal: refused", oneBlort, Selection::vocal(),
          [] (DropEditController& c, EditOperations& f) {
              c.duplicateSelected();
              f.expectRefused (c, oneBlort());
          } },
    });
}

TEST_F (EditOperations, MovingAndResizingBlocks)
{
    run ({
        { "shortening a Blort with fades 0.4 and 0.6 to 0.5 s",
          [] {
              auto t = emptyTreatment();
              // The fades together take 1.0 s, which fits the 2 s block but not the 0.5 s it is
              // cut to below.
              auto b = blortAt (BlortKind::impact, 1.0, 3.0);
              b.fadeInSeconds = 0.4f;
              b.fadeOutSeconds = 0.6f;
              t.sounds.push_back (b);
              return t;
          },
          Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              c.setBlockSpan (Selection::blort (0), 1.0, 1.5);
              const auto b = f.document().sounds.at (0);
              // Both fades shrink by the same factor, 0.5 / (0.4 + 0.6) = 0.5, giving 0.2 and 0.3.
              // They fill the block exactly and keep their ratio.
              EXPECT_NEAR (b.fadeInSeconds, 0.2f, 1e-6f);
              EXPECT_NEAR (b.fadeOutSeconds, 0.3f, 1e-6f);
              EXPECT_DOUBLE_EQ (b.end, 1.5);
          } },
        { "dragging a Zorp on a Blort moves the Blort and the Zorp", blortWithZorps, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              // Zorp 2 has no position apart from Blort 0, so the new span goes to the Blort and
              // from there to both of its Zorps, including Zorp 0, which the call doesn't name.
              c.setBlockSpan (Selection::zorp (2), 2.0, 2.5);
              const auto t = f.document();
              EXPECT_DOUBLE_EQ (t.sounds[0].start, 2.0);
              EXPECT_DOUBLE_EQ (t.effects[0].start, 2.0);
              EXPECT_DOUBLE_EQ (t.effects[2].end, 2.5);
          } },
        { "a Zorp spanning the vocal placed on a span", blortWithZorps, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              c.setBlockSpan (Selection::zorp (1), 0.5, 1.0);
              // Giving an explicit span ends the link to the vocal's length. If the flag stayed
              // set, the new span would have no meaning.
              EXPECT_FALSE (f.document().effects[1].spansVocal);
              EXPECT_DOUBLE_EQ (f.document().effects[1].end, 1.0);
          } },
        { "the same span: refused", oneBlort, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              c.setBlockSpan (Selection::blort (0), 1.0, 1.5);
              f.expectRefused (c, oneBlort());
          } },
        { "a reversed span is put in order by the processor", oneBlort, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              c.setBlockSpan (Selection::blort (0), 2.0, 1.0);
              EXPECT_DOUBLE_EQ (f.document().sounds[0].start, 1.0);
              // The working copy shows the ordered span too, because it is read back after the
              // handover.
              EXPECT_DOUBLE_EQ (c.getWorking().sounds[0].end, 2.0);
          } },
        { "the lane", oneBlort, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              c.setBlortLane (0, BlortLane::over);
              f.expectOneStep (c);
              EXPECT_EQ (f.document().sounds[0].lane, BlortLane::over);
              c.setBlortLane (0, BlortLane::over);
              EXPECT_EQ (c.getUndoCount(), 1) << "the same lane again";
          } },
    });
}

TEST_F (EditOperations, ZorpParametersAndTargets)
{
    run ({
        { "a value above the maximum stores the maximum; the same again is refused", blortWithZorps, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              // The limit is read from the catalogue, so the test doesn't depend on its actual
              // number.
              const auto& spec = pk::drop::catalogueEntry (ZorpKind::reverb).params[1];
              c.setEffectParam (1, 1, spec.maxValue + 100.0f);
              EXPECT_EQ (f.document().effects[1].params[1], spec.maxValue);
              // The request is compared after clamping. Compared raw, maxValue + 100 would differ
              // from the stored maximum and each repeat would push another step.
              c.setEffectParam (1, 1, spec.maxValue + 100.0f);
              EXPECT_EQ (c.getUndoCount(), 1);
              EXPECT_EQ (f.changes, 1);
          } },
        { "onto one Blort: refused", blortWithZorps, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              // The call carries a target but no Blort index, so it can't say which Blort is
              // meant.
              c.setEffectTarget (1, ZorpTarget::blort);
              f.expectRefused (c, blortWithZorps());
          } },
        { "vocal to all Blorts without an enabled Blort changes only the target",
          [] {
              auto t = blortWithZorps();
              // With its only Blort switched off, the drop has no enabled Blorts whose span the
              // Zorp could take, so it keeps spanning the vocal.
              t.sounds[0].enabled = false;
              return t;
          },
          Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              c.setEffectTarget (1, ZorpTarget::blorts);
              const auto z = f.document().effects[1];
              EXPECT_EQ (z.target, ZorpTarget::blorts);
              EXPECT_TRUE (z.spansVocal);
          } },
        { "vocal to all Blorts, then back", everyTarget, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              c.setEffectTarget (0, ZorpTarget::blorts);
              auto z = f.document().effects[0];
              EXPECT_FALSE (z.spansVocal);
              // Blorts at 1.0 to 1.5 and -1.0 to 0.0 give the earliest start -1.0 and the latest
              // end 1.5.
              EXPECT_DOUBLE_EQ (z.start, -1.0) << "the enabled Blorts' span";
              EXPECT_DOUBLE_EQ (z.end, 1.5);
              // The Zorp still lies exactly on the Blorts' span, so going back to the vocal makes
              // it span the vocal again. The next case shows the opposite.
              c.setEffectTarget (0, ZorpTarget::vocal);
              z = f.document().effects[0];
              EXPECT_TRUE (z.spansVocal);
              EXPECT_DOUBLE_EQ (z.end, L);
          } },
        { "all Blorts off their span to the vocal keeps the span", everyTarget, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              // Ending 0.01 s short of the Blorts' 1.5 is enough for the span to count as its own,
              // so the change of target must keep it.
              c.setBlockSpan (Selection::zorp (1), -1.0, 1.49);
              c.setEffectTarget (1, ZorpTarget::vocal);
              const auto z = f.document().effects[1];
              EXPECT_EQ (z.target, ZorpTarget::vocal);
              EXPECT_FALSE (z.spansVocal);
              EXPECT_DOUBLE_EQ (z.end, 1.49);
          } },
        { "one Blort to the vocal spans the vocal", everyTarget, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              c.setEffectTarget (2, ZorpTarget::vocal);
              const auto z = f.document().effects[2];
              EXPECT_TRUE (z.spansVocal);
              EXPECT_EQ (z.sound, -1);
          } },
        { "one Blort to all Blorts takes their span", everyTarget, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              c.setEffectTarget (3, ZorpTarget::blorts);
              const auto z = f.document().effects[3];
              EXPECT_EQ (z.sound, -1);
              // The Zorp came from Blort 1, at -1.0 to 0.0, so the end at 1.5 shows that it now
              // covers both Blorts.
              EXPECT_DOUBLE_EQ (z.start, -1.0);
              EXPECT_DOUBLE_EQ (z.end, 1.5);
          } },
    });
}

TEST_F (EditOperations, MovingZorpsInTheList)
{
    const auto three = [] {
        auto t = emptyTreatment();
        // Three different kinds, so the kind found at an index tells which Zorp has landed there.
        for (auto kind : { ZorpKind::radio, ZorpKind::crush, ZorpKind::pitch })
            t.effects.push_back (zorpAt (kind, 0.0, 1.0));
        return t;
    };
    const struct
    {
        // The returned index is where the Zorp is afterwards. A refused move returns from
        // unchanged, even when that is -1.
        int from, to, returned;
        // The selection follows the Zorp and not the index: moving 0 to 2 shifts a selected Zorp 1
        // down to 0. In the last row there is no Blort to select, so the selection is none before
        // the move starts.
        Selection selectedBefore, selectedAfter;
        bool changes;
    } cases[] = {
        { 0, 0, 0, Selection::zorp (0), Selection::zorp (0), false },
        { 0, 3, 0, Selection::zorp (0), Selection::zorp (0), false },
        { -1, 1, -1, Selection::zorp (0), Selection::zorp (0), false },
        { 0, 2, 2, Selection::zorp (0), Selection::zorp (2), true },
        { 0, 2, 2, Selection::zorp (1), Selection::zorp (0), true },
        { 2, 0, 0, Selection::zorp (0), Selection::zorp (1), true },
        { 2, 1, 1, Selection::zorp (0), Selection::zorp (0), true },
        { 1, 0, 0, Selection::blort (0), Selection::none(), true },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (testing::Message() << k.from << " to " << k.to);
        auto& c = editOn (three());
        c.select (k.selectedBefore);
        EXPECT_EQ (c.moveEffect (k.from, k.to), k.returned);
        EXPECT_EQ (c.getSelection(), k.selectedAfter);
        EXPECT_EQ (c.getUndoCount(), k.changes ? 1 : 0);
        if (k.changes)
        {
            // The target index counts in the finished list. Moving 0 to 2 turns radio, crush,
            // pitch into crush, pitch, radio.
            EXPECT_EQ (document().effects[(size_t) k.to].kind, three().effects[(size_t) k.from].kind);
        }
        else
        {
            EXPECT_EQ (document(), three());
        }
    }
}

TEST_F (EditOperations, BlortParameterSlots)
{
    const struct
    {
        int slot;
        float value;
        // Tests the block as the processor stored it. The exact float comparisons hold because the
        // values are either whole numbers or the same literal that was passed in.
        std::function<bool (const pk::drop::SoundBlock&)> holds;
        // False where the value, once rounded and clamped, is already stored, as with -3.0 in slot
        // 8, which becomes tape, and also for the unknown slot 11. Slot 8 rounds 0.6 to keep_pitch
        // and 1.6 to cut. Slot 10 rounds to whole semitones, halves away from zero, so -2.5 gives
        // -3, and 40 is clamped to 12.
        bool changes;
    } cases[] = {
        { 8, 1.6f, [] (const auto& b) { return b.stretch == StretchMode::cut; }, true },
        { 8, -3.0f, [] (const auto& b) { return b.stretch == StretchMode::tape; }, false },
        { 8, 0.6f, [] (const auto& b) { return b.stretch == StretchMode::keep_pitch; }, true },
        { 10, 2.4f, [] (const auto& b) { return b.pitchSemitones == 2.0f; }, true },
        { 10, -2.5f, [] (const auto& b) { return b.pitchSemitones == -3.0f; }, true },
        { 10, 40.0f, [] (const auto& b) { return b.pitchSemitones == 12.0f; }, true },
        { 0, -6.0f, [] (const auto& b) { return b.levelDb == -6.0f; }, true },
        { 1, 0.5f, [] (const auto& b) { return b.pan == 0.5f; }, true },
        { 2, 1.5f, [] (const auto& b) { return b.width == 1.5f; }, true },
        { 3, 800.0f, [] (const auto& b) { return b.filterHz == 800.0f; }, true },
        { 4, 0.3f, [] (const auto& b) { return b.reverbSend == 0.3f; }, true },
        { 5, 0.4f, [] (const auto& b) { return b.echoSend == 0.4f; }, true },
        { 6, 0.1f, [] (const auto& b) { return b.fadeInSeconds == 0.1f; }, true },
        { 7, 0.2f, [] (const auto& b) { return b.fadeOutSeconds == 0.2f; }, true },
        { 9, -1.0f, [] (const auto& b) { return b.panEnd == -1.0f; }, true },
        { 0, 0.0f, [] (const auto& b) { return b.levelDb == 0.0f; }, false },
        { 11, 1.0f, [] (const auto&) { return true; }, false },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (testing::Message() << "slot " << k.slot << " with " << k.value);
        // Each row starts from the same Blort, with stretch tape and level 0, which is why those
        // two values push no step.
        auto& c = editOn (oneBlort());
        c.setBlortParam (0, k.slot, k.value);
        EXPECT_TRUE (k.holds (document().sounds[0]));
        EXPECT_EQ (c.getUndoCount(), k.changes ? 1 : 0);
    }

    // Leaving cut without a natural length takes the block's length.
    auto t = oneBlort();
    t.sounds[0].stretch = StretchMode::cut;
    t.sounds[0].naturalSeconds = 0.0;
    auto& c = editOn (t);
    c.setBlortParam (0, 8, 0.0f);
    // The block runs from 1.0 to 1.5.
    EXPECT_DOUBLE_EQ (document().sounds[0].naturalSeconds, 0.5);
}

TEST_F (EditOperations, ThePhraseRange)
{
    // One block for each rule: a Zorp with its own span, one spanning the vocal, and Blorts on the
    // vocal, at its end and before its start.
    auto t = emptyTreatment();
    t.effects.push_back (zorpAt (ZorpKind::radio, 1.0, 2.0));
    t.effects.push_back (zorpAt (ZorpKind::reverb, 0.0, L, true));
    t.sounds.push_back (blortAt (BlortKind::impact, 0.5, 1.5));
    t.sounds.push_back (blortAt (BlortKind::explosion, L, L + 1.0));
    t.sounds.push_back (blortAt (BlortKind::whoosh, -1.0, 0.0));
    auto& c = editOn (t);

    // Block times count from the start of the phrase. Trimming 0.5 s off the front moves that
    // zero, so blocks on the vocal must move 0.5 s earlier to stay on the same spot of the
    // recording.
    c.setPhraseRange (0.5, L);
    const auto doc = documentOf (processor);
    EXPECT_DOUBLE_EQ (doc.trimStart, 0.5);
    EXPECT_DOUBLE_EQ (doc.trimEnd, L);
    EXPECT_DOUBLE_EQ (doc.treatment.effects[0].start, 0.5) << "0.5 s earlier";
    EXPECT_DOUBLE_EQ (doc.treatment.effects[0].end, 1.5);
    EXPECT_TRUE (doc.treatment.effects[1].spansVocal);
    EXPECT_DOUBLE_EQ (doc.treatment.sounds[0].start, 0.0) << "on the vocal: with its start";
    // The phrase now ends at 3.5 and not 4.0, and a block placed at the end goes along with it.
    EXPECT_DOUBLE_EQ (doc.treatment.sounds[1].start, L - 0.5) << "after the end: with its end";
    EXPECT_DOUBLE_EQ (doc.treatment.sounds[2].start, -1.0) << "before the vocal: stays";
    EXPECT_EQ (c.getSelection(), Selection::vocal());
    EXPECT_DOUBLE_EQ (c.phraseLength(), L - 0.5);
    // The new trims and all the moved blocks make one step. Split in two, an undo could leave
    // blocks out of place against the vocal.
    EXPECT_EQ (c.getUndoCount(), 1);

    c.setPhraseRange (-5.0, 99.0); // fitted to the vocal first: the whole of it
    // -5.0 is raised to 0 and 99.0 lowered to 4.0. The following call with 0 and L is therefore
    // the pair already stored.
    EXPECT_EQ (c.getWorkingTrims(), (pk::drop::TimeSpan { 0.0, L }));
    c.setPhraseRange (0.0, L);
    EXPECT_EQ (c.getUndoCount(), 2) << "the same pair again";

    ASSERT_TRUE (c.undo());
    ASSERT_TRUE (c.undo());
    // The undo steps cover the trims as well as the Treatment, so both are back at their starting
    // values.
    EXPECT_EQ (document(), t);
    EXPECT_DOUBLE_EQ (documentOf (processor).trimStart, 0.0);
}

TEST_F (EditOperations, ApplyingRecipes)
{
    auto start = emptyTreatment();
    // Macros and a fixed length are set beforehand, so a recipe that overwrote them with its own
    // would be noticed.
    start.macros = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f };
    start.autoLength = false;
    start.lengthSeconds = 7.5;
    auto& c = editOn (start);
    // The drop has no Zorps yet, so this stores none.
    c.select (Selection::zorp (0));

    auto result = c.applyRecipe (12);
    // A number beyond the last recipe is fitted to the range: 12 applies recipe 9.
    EXPECT_EQ (document().recipe, 9);
    EXPECT_EQ (result.zorpCount, 2);
    EXPECT_EQ (result.blortCount, 0);
    EXPECT_EQ (result.alreadyBlockCount, 0);
    EXPECT_EQ (document().macros, start.macros) << "the user's macros";
    EXPECT_FALSE (document().autoLength);
    EXPECT_DOUBLE_EQ (document().lengthSeconds, 7.5);

    result = c.applyRecipe (2);
    // The result counts what this recipe brought in. The Zorps from the recipe before are replaced
    // and not counted.
    EXPECT_EQ (result.zorpCount, 3);
    EXPECT_EQ (result.blortCount, 1);
    EXPECT_EQ (document().sounds[0].stretch, StretchMode::tape);
    EXPECT_DOUBLE_EQ (document().sounds[0].naturalSeconds, 1.89);
    EXPECT_EQ (c.getUndoCount(), 2);

    const int changesBefore = changes;
    result = c.applyRecipe (2);
    // All 3 + 1 blocks are found in place. Applying the recipe again changes nothing and therefore
    // neither notifies nor adds a step.
    EXPECT_EQ (result.alreadyBlockCount, 4) << "the drop already is this recipe";
    EXPECT_EQ (result.zorpCount + result.blortCount, 0);
    EXPECT_EQ (c.getUndoCount(), 2) << "no step";
    EXPECT_EQ (changes, changesBefore);

    c.beginGesture();
    c.setBlockSpan (Selection::blort (0), 1.0, 2.0);
    c.applyRecipe (0); // closes the gesture first: its step, then the recipe's
    EXPECT_FALSE (c.isInGesture());
    // Two steps from before, one for the gesture's move and one for the recipe. Without closing
    // the gesture first, the move and the recipe could not be undone separately.
    EXPECT_EQ (c.getUndoCount(), 4);
    EXPECT_EQ (document().recipe, 0);
}

TEST_F (EditOperations, ClearingAndRemovingBlocks)
{
    run ({
        { "clear Blorts: the Zorps on the vocal and on all Blorts stay", everyTarget, Selection::zorp (2),
          [] (DropEditController& c, EditOperations& f) {
              c.clearBlorts();
              const auto t = f.document();
              EXPECT_TRUE (t.sounds.empty());
              // Zorps 2 and 3 sat on single Blorts and go with them. The one on all Blorts refers
              // to no index, so it can stay even with no Blorts left. The selected Zorp 2 is gone,
              // hence no selection.
              ASSERT_EQ (t.effects.size(), 2u);
              EXPECT_EQ (t.effects[0].target, ZorpTarget::vocal);
              EXPECT_EQ (t.effects[1].target, ZorpTarget::blorts);
              EXPECT_EQ (c.getSelection(), Selection::none());
              f.expectOneStep (c);
          } },
        { "clear Blorts without Blorts: refused", [] { return full (true); }, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              c.clearBlorts();
              f.expectRefused (c, full (true));
          } },
        { "clear Zorps", everyTarget, Selection::blort (1),
          [] (DropEditController& c, EditOperations& f) {
              c.clearEffects();
              EXPECT_TRUE (f.document().effects.empty());
              EXPECT_EQ (f.document().sounds.size(), 2u);
              EXPECT_EQ (c.getSelection(), Selection::blort (1)) << "a selected Blort stays";
          } },
        { "clear all on an empty drop without a recipe: refused", emptyTreatment, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              c.clearAll();
              f.expectRefused (c, emptyTreatment());
          } },
        { "clear all keeps the macros and length, drops the recipe",
          [] {
              auto t = pk::drop::treatmentFromRecipe (7);
              // Differs from the recipe's own length if that is not 9.0, so a clear that reset the
              // length would show.
              t.lengthSeconds = 9.0;
              return t;
          },
          Selection::blort (0),
          [] (DropEditController& c, EditOperations& f) {
              c.clearAll();
              const auto t = f.document();
              EXPECT_EQ (t.recipe, -1);
              EXPECT_TRUE (t.effects.empty() && t.sounds.empty());
              EXPECT_DOUBLE_EQ (t.lengthSeconds, 9.0);
              EXPECT_EQ (t.macros, pk::drop::treatmentFromRecipe (7).macros);
              EXPECT_EQ (c.getSelection(), Selection::none());
          } },
        { "remove a kind with nothing selected leaves those on single Blorts", everyTarget, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              // What is counted depends on the selection. With nothing selected it covers the
              // Zorps on the vocal and on all Blorts, here 0 and 1, and not the radio on Blort 0.
              // Removing follows the same rule.
              EXPECT_EQ (c.countEffectsOfKind (ZorpKind::radio), 2);
              EXPECT_TRUE (c.removeEffectsOfKind (ZorpKind::radio));
              const auto t = f.document();
              ASSERT_EQ (t.effects.size(), 2u);
              EXPECT_EQ (t.effects[0].target, ZorpTarget::blort);
              EXPECT_EQ (t.effects[0].sound, 0);
              EXPECT_FALSE (c.removeEffectsOfKind (ZorpKind::radio)) << "none left on the vocal side";
          } },
        { "remove a kind from a selected Zorp's Blort", everyTarget, Selection::zorp (2),
          [] (DropEditController& c, EditOperations& f) {
              // Selecting Zorp 2 limits counting and removing to its Blort 0, which holds one
              // radio.
              EXPECT_EQ (c.countEffectsOfKind (ZorpKind::radio), 1);
              EXPECT_TRUE (c.removeEffectsOfKind (ZorpKind::radio));
              EXPECT_EQ (f.document().effects.size(), 3u);
              // The selected Zorp was removed, and the selection falls back to the Blort it sat
              // on, so the next action still applies there. An undo that removes a selected Zorp
              // leaves none instead.
              EXPECT_EQ (c.getSelection(), Selection::blort (0));
          } },
        { "remove Blorts of a kind with their Zorps", everyTarget, Selection::blort (1),
          [] (DropEditController& c, EditOperations& f) {
              EXPECT_TRUE (c.removeBlortsOfKind (BlortKind::impact));
              const auto t = f.document();
              ASSERT_EQ (t.sounds.size(), 1u);
              EXPECT_EQ (t.sounds[0].kind, BlortKind::whoosh);
              EXPECT_EQ (t.effects.size(), 3u);
              // Blort 0 and its radio are gone, so the whoosh moves from index 1 to 0. Its crush
              // must follow, or it would point past the end of the list.
              EXPECT_EQ (t.effects[2].sound, 0) << "the whoosh's Zorp renumbered";
              // The selected whoosh still exists under its new index, but the selection is cleared
              // and not carried over.
              EXPECT_EQ (c.getSelection(), Selection::none());
              EXPECT_FALSE (c.removeBlortsOfKind (BlortKind::reese));
          } },
        { "remove the selected Blort with its Zorps", everyTarget, Selection::blort (0),
          [] (DropEditController& c, EditOperations& f) {
              c.removeSelected();
              EXPECT_EQ (f.document().sounds.size(), 1u);
              EXPECT_EQ (f.document().effects.size(), 3u);
              EXPECT_EQ (c.getSelection(), Selection::none());
          } },
        { "remove the selected Zorp", everyTarget, Selection::zorp (1),
          [] (DropEditController& c, EditOperations& f) {
              c.removeSelected();
              EXPECT_EQ (f.document().effects.size(), 3u);
              // The Zorps behind the removed one move up, so index 1 is now the radio on Blort 0.
              EXPECT_EQ (f.document().effects[1].sound, 0);
          } },
        { "remove with the vocal selected: refused", everyTarget, Selection::vocal(),
          [] (DropEditController& c, EditOperations& f) {
              c.removeSelected();
              f.expectRefused (c, everyTarget());
              EXPECT_EQ (c.getSelection(), Selection::vocal());
          } },
    });
}

TEST_F (EditOperations, EnablingAndTheDropLength)
{
    run ({
        { "switching a Blort off, then off again", oneBlort, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              c.setBlockEnabled (Selection::blort (0), false);
              EXPECT_FALSE (f.document().sounds[0].enabled);
              // The block is already off, so the second call adds no step.
              c.setBlockEnabled (Selection::blort (0), false);
              EXPECT_EQ (c.getUndoCount(), 1);
          } },
        { "the vocal cannot be switched", oneBlort, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              c.setBlockEnabled (Selection::vocal(), false);
              f.expectRefused (c, oneBlort());
          } },
        { "a length the processor keeps within 45 s", oneBlort, Selection::none(),
          [] (DropEditController& c, EditOperations& f) {
              c.setDropLength (false, 90.0);
              EXPECT_DOUBLE_EQ (f.document().lengthSeconds, 45.0);
              EXPECT_DOUBLE_EQ (c.getWorking().lengthSeconds, 45.0) << "read back at once outside a gesture";
              // Equal to the clamped length already stored, so it is refused. This works only
              // because the working copy took over 45 and did not keep the 90 asked for.
              c.setDropLength (false, 45.0);
              EXPECT_EQ (c.getUndoCount(), 1);
          } },
    });
}
