// The event-script player: starting and stopping, the frame protocol of the
// command statuses, each command's effect, and the refusals that keep a script
// inside its block.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/effect/effect_module_choice.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/event/event_scene.h"
#include "tests/support/model_fixture.h"
#include "tests/support/event_block.h"
#include "tests/support/game_pad_frames.h"
#include "tests/support/run_program.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The order is the encoding: each name's position is its opcode byte, so kEnd is 18 and kShadow,
// the last, is 20. A name added or moved in the middle shifts the bytes of all that follow, and 21
// must stay the first byte past the table for the refusal test below.
enum Op : uint8_t {
    kModel = 0, kUnload, kSync, kScreen, kAnim, kMask, kScene, kEffect, kTalk, kWindow, kCurtain, kCurtainColor,
    kScreenFade, kSound, kMusic, kJump, kCall, kReturn, kEnd, kMark, kShadow,
};

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes op(Op code, Bytes operands = {}) { return cat({{code}, operands}); }
// High byte first, as the scripts store 16-bit operands. Values above 0xFFFF lose their upper
// bits.
Bytes be16(uint32_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
Bytes sync(uint8_t kind, uint8_t value) { return op(kSync, {kind, value}); }
Bytes jump_to(Op code, uint32_t target) { return op(code, be16(target)); }
const Bytes kEndOp = op(kEnd);

class EventPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Commands unload models and an effect's end releases the light slots: their
        // objects must live in this test's memory, not in an earlier test's.
        model_test_memory_anew();
        // The player is one shared object, so a script left running elsewhere would still be there
        // when the test begins.
        evt_stop();
        trace_set_level(kTraceEvt, 0);
    }
    void TearDown() override {
        evt_stop();
        trace_set_level(kTraceEvt, 0);
    }
    // Installs one script (script 0, also entry 0) and starts it.
    static int start(const Bytes& script) {
        // The list of offsets opens with entry 0, the one evt_start(-1) uses; script 0's own start
        // follows. Both are byte 0 here. The answer is 1 while the script waits and 0 when it
        // reached its end, or was refused, within this first run.
        test_support::install_event_block(script, {0, 0});
        return evt_start(0);
    }
    static EventPlayer& P() { return evt_player(); }
};

TEST_F(EventPlayerTest, StartingAndStopping) {
    // The bytes are an end at 0, a sync at 1 to 3 and an end at 4. Entry 0 and script 1 both start
    // at 1, script 0 at 0; the ids 77 and 4242 belong to scripts 0 and 1.
    test_support::install_event_block(cat({kEndOp, sync(0, 0), kEndOp}), {1, 0, 1}, {77, 4242});
    // Script numbers run from 0 to the count less one, so the count itself is the first number
    // refused.
    EXPECT_EQ(evt_start(events_installed_count()), 0);  // no script
    EXPECT_EQ(evt_is_running(), 0);
    EXPECT_EQ(evt_start(0), 0);  // only "end": ended in the first run, still on its command
    // An ended script still counts as running until evt_stop, so a start that answered 0 is told
    // from a refused one only by this call.
    EXPECT_EQ(evt_is_running(), 1);
    EXPECT_EQ(evt_run(), 0);
    EXPECT_EQ(evt_stop(), 1);
    EXPECT_EQ(evt_stop(), 0);
    EXPECT_EQ(evt_start(-1), 1);  // entry 0: the sync
    // A sync of kind 0 moves past itself before it gives up the frame, so the position is already
    // 1 + 3 = 4.
    EXPECT_EQ(P().pc, 4);  // after the sync
    EXPECT_EQ(P().script, 255);
    EXPECT_EQ(evt_start_by_id(4242), 1);
    EXPECT_EQ(P().script, 1);
    evt_stop();
    EXPECT_EQ(evt_start_by_id(5), 0);
    EXPECT_EQ(evt_is_running(), 0);

    const EventPlayer& p = P();
    // A start fills the player with its defaults, checked here on a script that sets nothing. In
    // the byte fields 255 stands for "none", and an effect record of kind 3 is an empty one.
    evt_start(1);
    EXPECT_EQ(p.windows[1].x, 16);
    EXPECT_EQ(p.windows[1].y, 192);
    EXPECT_EQ(p.windows[7].text, kEvtNoText);
    EXPECT_EQ(p.windows[7].flags, 0x2C);
    EXPECT_EQ(p.pictures[3].sub, 255);
    EXPECT_EQ(p.effects[9].kind, 3);
    EXPECT_EQ(p.model_rows[0], 255);
    EXPECT_EQ(p.talk_window, 255);
}

TEST_F(EventPlayerTest, WithNoBlockNoScriptStarts) {
    // Captured only to keep what the install prints out of the test's output.
    test_support::capture_stdout(test_support::install_no_event_block);
    EXPECT_EQ(evt_start(-1), 0);  // entry 0 would point at zero bytes: a model command without end
    EXPECT_EQ(evt_is_running(), 0);
    EXPECT_EQ(evt_start_by_id(0), 0);
}

TEST_F(EventPlayerTest, CommandsRunInOneFrameUntilOneWaits) {
    Bytes script;
    // The operands alternate 0 and 1 and the twentieth is 1, so a run that stopped one command
    // short would leave the shadow at 0.
    for (int i = 0; i < 20; ++i) script = cat({script, op(kShadow, {uint8_t(i % 2)})});
    script = cat({script, sync(0, 0), op(kCurtain, {0, 5, 9}), sync(0, 0), kEndOp});
    EXPECT_EQ(start(script), 1);
    EXPECT_EQ(P().shadow, 1u);  // all twenty ran
    EXPECT_EQ(P().curtains[0].alpha, 0);
    EXPECT_EQ(evt_shadow_on(), 1);
    EXPECT_EQ(evt_run(), 1);
    // The command sets the opacity to 5 and the target to 9. It stays 5 because evt_run only plays
    // commands; the fading is done by evt_update, which is not called here.
    EXPECT_EQ(P().curtains[0].alpha, 5);  // the command after the sync, in the next frame
    EXPECT_EQ(evt_run(), 0);
}

TEST_F(EventPlayerTest, EachCommandSetsItsState) {
    // Each case is played to its end within one start, so its check sees the state before any fade
    // has moved.
    struct Case {
        const char* what;
        Bytes commands;
        std::function<void(const EventPlayer&)> check;
    } cases[] = {
        {"screen shows a picture at once", op(kScreen, {2, 3, 7, 1}),
         [](const EventPlayer& p) {
             // The operands are slot 2, kind 3, sub 7 and index 1. The kind operand 3 is kept as
             // 2, while kind 0 takes the model row path of the next case.
             EXPECT_EQ(p.pictures[2].kind, 2);
             EXPECT_EQ(p.pictures[2].sub, 7);
             EXPECT_EQ(p.pictures[2].index, 1);
             EXPECT_EQ(p.pictures[2].alpha, 128);
             // Opacity and target are equal, so no fade follows.
             EXPECT_EQ(p.pictures[2].alpha_target, 128);
         }},
        {"screen kind 0 names a model row", op(kScreen, {4, 0, 12, 0}),
         [](const EventPlayer& p) { EXPECT_EQ(p.model_rows[4], 12); }},
        {"screen past the slots does nothing", op(kScreen, {10, 3, 7, 1}),
         [](const EventPlayer& p) { EXPECT_EQ(p.pictures[9].sub, 255); }},
        {"curtain", op(kCurtain, {1, 3, 128}),
         [](const EventPlayer& p) {
             EXPECT_EQ(p.curtains[1].alpha, 3);
             EXPECT_EQ(p.curtains[1].alpha_target, 128);
         }},
        {"curtain 2 is none", op(kCurtain, {2, 3, 128}),
         [](const EventPlayer& p) { EXPECT_EQ(p.curtains[0].alpha_target + p.curtains[1].alpha_target, 0); }},
        {"curtain colour", op(kCurtainColor, {0, 0x12, 0x34, 0x56}),
         [](const EventPlayer& p) { EXPECT_EQ(p.curtain_colors[0], 0x12345600u); }},
        {"screen fade", op(kScreenFade, {5, 10, 90}),
         [](const EventPlayer& p) {
             EXPECT_EQ(p.pictures[5].alpha, 10);
             EXPECT_EQ(p.pictures[5].alpha_target, 90);
         }},
        {"shadow", op(kShadow, {7}), [](const EventPlayer& p) { EXPECT_EQ(p.shadow, 1u); }},
        {"window from its style byte", cat({op(kWindow, {1, 0xE5, 10, 20, 30}), be16(100), be16(50)}),
         [](const EventPlayer& p) {
             // The style byte 0xE5 is 0xE0 + 5. The low part 5 moves up three bits and gives the
             // portrait kind, 5 * 8 = 0x28, and the three top bits set the flags 1, 2 and 4.
             EXPECT_EQ(p.windows[1].flags, 0x28 | 1 | 2 | 4);
             EXPECT_EQ(p.windows[1].x, 100);
             // The height is stored 10 above the operand, 50 - 10 = 40, while x is taken as it is.
             EXPECT_EQ(p.windows[1].y, 40);
             EXPECT_EQ(p.windows[1].color[2], 30);
         }},
        {"talk shows a face and a text", op(kTalk, {0, 3, 0x01, 0x02}),
         [](const EventPlayer& p) {
             EXPECT_EQ(p.windows[0].text, 0x0102);
             EXPECT_EQ(p.windows[0].face, 3);
             EXPECT_EQ(p.windows[0].alpha_target, 128);
             EXPECT_EQ(p.windows[0].text_alpha_target, 128);
             EXPECT_EQ(p.windows[0].face_fade, 0);  // nothing shown before: no cross-fade
             EXPECT_EQ(p.talk_window, 255);
         }},
        {"talk with no face and no text fades the window out", op(kTalk, {2, 255, 0xFF, 0xFF}),
         [](const EventPlayer& p) {
             // Face 255 and text 0xFFFF both mean "none". Only the targets drop to 0; the fade
             // itself is left to evt_update.
             EXPECT_EQ(p.windows[2].alpha_target, 0);
             EXPECT_EQ(p.windows[2].text_alpha_target, 0);
         }},
        {"effect start keeps the record (the runner gave no slot)", op(kEffect, {2, 0, 5, 1, 0, 1, 0, 2}),
         [](const EventPlayer& p) {
             // After the record, kind, number and arg come two 16-bit operands, here 1 and 2. The
             // record is filled in even though no module took the effect, and slot 255 marks that.
             EXPECT_EQ(p.effects[2].kind, 0);
             EXPECT_EQ(p.effects[2].number, 5);
             EXPECT_EQ(p.effects[2].arg, 1);
             EXPECT_EQ(p.effects[2].slot, 255);
         }},
        {"effect stop of every record keeps the args", cat({op(kEffect, {2, 0, 5, 1, 0, 1, 0, 2}),
                                                            op(kEffect, {12, 0, 0, 255, 0, 0, 0, 0})}),
         [](const EventPlayer& p) {
             // An arg of 255 makes the command a stop, and record number 12 addresses every record
             // at once. The arg of the start, 1, survives this form; a stop aimed at a single
             // record overwrites it with 255.
             EXPECT_EQ(p.effects[2].kind, 3);
             EXPECT_EQ(p.effects[2].number, 255);
             EXPECT_EQ(p.effects[2].arg, 1);
         }},
        {"unload, anim, mask, scene, sound and music run on", cat({op(kUnload, {0, 3}), op(kAnim, {3, 0, 0xFF, 2}),
                                                                    op(kMask, {3, 255, 0}), op(kScene, {3, 1}),
                                                                    op(kSound, be16(0x9001)),
                                                                    op(kMusic, cat({{64, 1}, be16(0x8704), be16(300)})),
                                                                    op(kShadow, {1})}),
         [](const EventPlayer& p) { EXPECT_EQ(p.shadow, 1u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes script = cat({c.commands, kEndOp});
        EXPECT_EQ(start(script), 0);
        // Reaching the last byte shows that every command was read at its right length. One
        // operand too many or too few would put the position elsewhere.
        EXPECT_EQ(P().pc, int32_t(script.size() - 1));  // on the end
        c.check(P());
    }
}

TEST_F(EventPlayerTest, JumpsCallsAndMarks) {
    // 0: call 9; 3: mark 0; 6: jump 12; 9: shadow 1; 11: return; 12: end
    const Bytes script = cat({jump_to(kCall, 9), jump_to(kMark, 0), jump_to(kJump, 12), op(kShadow, {1}),
                              op(kReturn), kEndOp});
    // The mark at 3 carries the operand 0 but does not go there: a jump to 0 would call 9 again
    // and the script would never come to 12.
    EXPECT_EQ(start(script), 0);
    EXPECT_EQ(P().pc, 12);
    EXPECT_EQ(P().shadow, 1u);
    EXPECT_EQ(P().call_depth, 0);

    // Five nested calls: the fifth is skipped. Then five returns: the last one, at depth 0, goes on after itself.
    Bytes nested;
    // Each call aims at the command right behind it, at 3, 6, 9, 12 and 15, so a skipped call and
    // a taken one lead to the same place and only the depth differs. A return to 12 meets the
    // fifth call again, this time with room for it.
    for (int i = 0; i < 5; ++i) nested = cat({nested, jump_to(kCall, 3 * (i + 1))});
    nested = cat({nested, op(kCurtain, {0, 1, 1})});  // at 15
    for (int i = 0; i < 5; ++i) nested = cat({nested, op(kReturn)});
    nested = cat({nested, kEndOp});
    EXPECT_EQ(start(nested), 0);
    EXPECT_EQ(P().pc, int32_t(nested.size() - 1));
    // A return goes on past itself only when nothing is left to return to, so the end is reached
    // with an empty call stack.
    EXPECT_EQ(P().call_depth, 0);
}

TEST_F(EventPlayerTest, EffectsStartInTheRunnersSlotsAndEndThere) {
    // The choice of module implementation outlives a test. It is reset and the stub switched off
    // before the init, so that module 12 is looked up under known settings.
    effect_module_choice_reset_for_tests();
    effect_module_set_force_stub(0);
    effect_module_init();
    // Load basic module 12 (the test module), wait for it, start it in record 2, and a frame later stop it.
    const Bytes script = cat({op(kModel, {7, 12, 0, 0}), sync(1, 7), op(kEffect, {2, 0, 12, 0, 0x01, 0x00, 0x00, 0x01}),
                              sync(0, 0), op(kEffect, {2, 0, 0, 255, 0, 0, 0, 0}), sync(0, 0), kEndOp});
    // The load is already done when the sync asks for it, so model, sync and effect all run in
    // this first frame and the script first waits at the sync after the effect.
    EXPECT_EQ(start(script), 1);
    const EventEffect& e = P().effects[2];
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(e.number, 12);
    ASSERT_NE(e.slot, 255);
    EXPECT_NE(effect_module_slot_status(e.slot), 0);
    // The mask is the first 16-bit operand, the bytes 0x01 and 0x00.
    EXPECT_EQ(effect_module_get_target_mask(), 0x100u);
    // Copied because e refers to the live record, whose slot turns to 255 with the stop.
    const int32_t slot = e.slot;
    EXPECT_EQ(evt_run(), 1);
    EXPECT_EQ(effect_module_slot_status(slot), 0);  // ended by the stop
    EXPECT_EQ(e.slot, 255);
    EXPECT_EQ(e.arg, 255);
    // Modules stay loaded after the script has gone, so they are dropped by hand for the tests
    // that follow.
    effect_module_unload(kEffectAny, kEffectAny);
}

TEST_F(EventPlayerTest, SyncKindsWaitAsLongAsTheirCondition) {
    // kind 7, value 3: four frames in all; the command after it runs in the frame after the countdown.
    EXPECT_EQ(start(cat({sync(7, 3), op(kShadow, {1}), sync(0, 0), kEndOp})), 1);
    // Counting starts at 1 because start() has already run the first frame. The sync holds frames
    // 1 to 4 and the shadow command runs in frame 5.
    int frames = 1;
    while (P().shadow == 0 && frames < 10) {
        evt_run();
        ++frames;
    }
    EXPECT_EQ(frames, 5);
    // value 0: the timer never runs down.
    EXPECT_EQ(start(cat({sync(7, 0), kEndOp})), 1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(evt_run(), 1);
    // A waiting sync stays on its own first byte and is asked again in each frame.
    EXPECT_EQ(P().pc, 0);
    // loads of kind 9 are nothing to wait for; unknown kinds go on.
    EXPECT_EQ(start(cat({sync(1, 9), sync(99, 0), kEndOp})), 0);
    // curtains: waits until the event scene's fades arrive.
    EXPECT_EQ(start(cat({op(kCurtain, {1, 0, 16}), sync(2, 1), kEndOp})), 1);
    // The curtain moves 8 a frame, so after this update it stands at 8 of 16 and the sync still
    // holds. The second update brings it to 16, and the next run passes the sync and reaches the
    // end in the same frame.
    evt_update();
    EXPECT_EQ(evt_run(), 1);
    evt_update();
    EXPECT_EQ(evt_run(), 0);
}

TEST_F(EventPlayerTest, TheButtonSyncWaitsForAPressOfA) {
    test_support::GamePadFrames pads;
    EXPECT_EQ(start(cat({sync(5, 1), op(kShadow, {1}), sync(0, 0), kEndOp})), 1);
    // The sync's value names the window that waits for the button, and the pending answer holds as
    // long as one is named.
    EXPECT_EQ(P().talk_window, 1);
    EXPECT_EQ(evt_talk_pending(), 1);
    pads.frame(0x0200);  // B is no answer
    EXPECT_EQ(evt_run(), 1);
    EXPECT_EQ(P().pc, 0);
    pads.frame(0x0100);
    EXPECT_EQ(evt_run(), 1);
    EXPECT_EQ(P().talk_window, 255);
    EXPECT_EQ(P().shadow, 0u);  // the command after runs in the next frame
    EXPECT_EQ(evt_run(), 1);
    EXPECT_EQ(P().shadow, 1u);
}

TEST_F(EventPlayerTest, TalkCrossFadesOnlyANewFace) {
    EXPECT_EQ(start(cat({op(kTalk, {0, 3, 0, 10}), sync(4, 0), op(kTalk, {0, 3, 0, 11}), sync(4, 0),
                         op(kTalk, {0, 4, 0, 11}), sync(0, 0), kEndOp})),
              1);
    // The talks stand at bytes 0, 8 and 16 with syncs between them. This sync lets the script go
    // on in the same run, so when the position has passed 8 the second talk has already been
    // played. Each pass updates before it runs, so the fades the sync waits for can move.
    int frames = 0;
    while (P().pc < 8 && frames < 100) evt_update(), evt_run(), ++frames;
    EXPECT_EQ(P().windows[0].face_fade, 0);  // the same face again
    EXPECT_EQ(P().windows[0].text_fade, 128);  // a new text
    while (P().pc < 16 && frames < 200) evt_update(), evt_run(), ++frames;
    EXPECT_EQ(P().windows[0].face_fade, 128);
    // The old face is kept while the new one fades in, since both are drawn during the cross-fade.
    EXPECT_EQ(P().windows[0].face_prev, 3);
}

TEST_F(EventPlayerTest, TheMessageServiceShowsAndClearsTexts) {
    test_support::GamePadFrames pads;
    EXPECT_EQ(evt_talk(0, 5, 5, 2, 0), 0);  // no script
    // This script needs no end: a sync of kind 8 never lets go, so nothing behind it is read.
    EXPECT_EQ(start(cat({sync(8, 0)})), 1);
    EXPECT_EQ(evt_talk(1, 300, 1, 2, 1), 1);
    const EventWindow& w = P().windows[1];
    EXPECT_EQ(w.text, 300);
    EXPECT_EQ(w.flags, 1 * 8 + 4 + 1);
    EXPECT_EQ(evt_talk_pending(), 1);
    EXPECT_EQ(evt_windows_busy(1), 1);
    // A full fade of 128 takes 16 updates at 8 each, so 40 leave time to spare.
    for (int i = 0; i < 40; ++i) evt_update();
    EXPECT_EQ(evt_windows_busy(1), 0);
    EXPECT_EQ(evt_windows_busy(-1), 0);
    pads.frame(0x0100);
    EXPECT_EQ(evt_run(), 1);  // serving messages never ends
    // The press empties the text but moves it to text_prev, so the old message can still be drawn
    // while it fades.
    EXPECT_EQ(w.text, kEvtNoText);
    EXPECT_EQ(w.text_prev, 300);
    EXPECT_EQ(evt_talk_pending(), 0);
    EXPECT_EQ(evt_talk(3, 5, 5, 2, 0), 1);  // a window above 2 clears them all
    EXPECT_EQ(w.alpha_target, 0);
}

TEST_F(EventPlayerTest, AScrollingWindowIsBusyUntilItLeavesTheTop) {
    EXPECT_EQ(start(cat({op(kWindow, {0, 0x40, 1, 2, 3, 0, 0, 1, 0x7A}), op(kTalk, {0, 255, 0, 1}), sync(0, 0),
                         kEndOp})),
              1);  // scrolling, at y 0x17A - 10 = 368
    const EventWindow& w = P().windows[0];
    // Without scrolling these 128 would take 16 updates to arrive.
    EXPECT_EQ(w.text_alpha, 128);  // the new targets at once
    int frames = 0;
    while (evt_windows_busy(0) && frames < 1000) evt_update(), ++frames;
    // The window rises 2 units per update and stops being busy at -36, which makes 404 / 2 = 202
    // updates from 368.
    EXPECT_EQ(w.y, -36);
    EXPECT_EQ(frames, (368 + 36) / 2);
}

TEST_F(EventPlayerTest, AScriptThatWouldLeaveItsBlockStopsWithOneTracedLine) {
    // The expected lines fix this size at 0xFFF0: area + 4 prints as 0xFFF4 and area - 4 as
    // 0xFFEC.
    const uint32_t area = kEventsMaxCommands;
    struct Case {
        const char* what;
        Bytes script;
        // Lets a case start deep in the area. The cut window sits in the last 4 bytes but needs 9,
        // and the zero bytes before it would be played as model commands if the start were 0.
        uint16_t entry;
        const char* line;
    } cases[] = {
        {"an opcode past the table", {21}, 0, "[evt] script 0: opcode 21 at 0x0000 is no event command; the script stops\n"},
        {"a jump past the area", jump_to(kJump, area + 4), 0,
         "[evt] script 0: \"jump\" at 0x0000 goes on at 0xFFF4, outside the command area; the script stops\n"},
        {"a call past the area", jump_to(kCall, 0xFFFF), 0,
         "[evt] script 0: \"call\" at 0x0000 goes on at 0xFFFF, outside the command area; the script stops\n"},
        {"a command cut by the area's end", cat({Bytes(area - 4, 0), op(kWindow, {0, 0, 0})}), uint16_t(area - 4),
         "[evt] script 0: \"window\" at 0xFFEC runs past the command area; the script stops\n"},
        {"a scene model past the archive", op(kModel, {0, 20, 0, 24}), 0,
         "[evt] script 0: \"model\" at 0x0000 asks for scene model 24 of 24; the script stops\n"},
        {"an event picture that is none", op(kModel, {4, 1, 0, 0x18}), 0,
         "[evt] script 0: \"model\" at 0x0000 asks for event picture 0x18, which is none; the script stops\n"},
    };
    trace_set_level(kTraceEvt, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::install_event_block(c.script, {c.entry, c.entry});
        // No answer of evt_start is expected to be -1, so the check below fails if the call did
        // not happen.
        int result = -1;
        const std::string out = test_support::capture_stdout([&] { result = evt_start(0); });
        EXPECT_EQ(result, 0);
        // Unlike a script that reached its end, a refused one no longer counts as running.
        EXPECT_EQ(evt_is_running(), 0);
        EXPECT_EQ(out, c.line);
    }
    trace_set_level(kTraceEvt, 0);
    // The same refusal as the first case, so the empty output is due to the trace level alone.
    test_support::install_event_block({21}, {0, 0});
    EXPECT_EQ(test_support::capture_stdout([] { evt_start(0); }), "");  // the channel off: nothing on stdout
}

}  // namespace
