// The headless input script: parsing, and when each step reaches the machine.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/headless/script.h"
#include "platform/pc.h"
#include "test_support.h"

using namespace kt_test;
using kt::ScriptStep;

namespace {

std::vector<ScriptStep> parse(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_TRUE(kt::parse_script(text, 5, steps, error)) << error;
    return steps;
}

TEST(Script, ParsesEveryCommand) {
    // Newlines and semicolons both separate commands, and key names match in either case (Enter,
    // esc). A key word holds the scan code in its high byte and the character in its low byte: "a"
    // is 0x1E61 and "A" is 0x1E41, the same key with another character.
    auto steps = parse(
        "# a comment\n"
        "key Enter; key esc ;key 0x1C0D\n"
        "key a;key A;key ?\n"
        "type Hi!\n"
        "ctrl-c; ctrl-break\n"
        "wait 3\n"
        "move 10 20; press; release\n"
        "click 100 200 right  # trailing comment\n"
        "shot out.png\n"
        "wait 2\n");
    // A wait gives no step of its own when another step follows: "wait 3" becomes delay 3 and
    // timed on the move after it. The last "wait 2" has nothing to attach to, so it becomes a
    // Pause. A press or release keeps the pointer where the move before it left it, here 10,20.
    struct Want {
        ScriptStep::Kind kind;
        uint16_t word;
        int x, y;
        uint16_t buttons;
        uint32_t delay;
        bool timed;
    } want[] = {
        {ScriptStep::Key, 0x1C0D, 0, 0, 0, 0, false},
        {ScriptStep::Key, 0x011B, 0, 0, 0, 0, false},
        {ScriptStep::Key, 0x1C0D, 0, 0, 0, 0, false},
        {ScriptStep::Key, 0x1E61, 0, 0, 0, 0, false},
        {ScriptStep::Key, 0x1E41, 0, 0, 0, 0, false},
        {ScriptStep::Key, 0x353F, 0, 0, 0, 0, false},
        {ScriptStep::Key, 0x2348, 0, 0, 0, 0, false},
        {ScriptStep::Key, 0x1769, 0, 0, 0, 0, false},
        {ScriptStep::Key, 0x0221, 0, 0, 0, 0, false},
        {ScriptStep::CtrlC, 0, 0, 0, 0, 0, false},
        {ScriptStep::CtrlBreak, 0, 0, 0, 0, 0, false},
        {ScriptStep::Mouse, 0, 10, 20, 0, 3, true},
        {ScriptStep::Mouse, 0, 10, 20, 1, 0, false},
        {ScriptStep::Mouse, 0, 10, 20, 0, 0, false},
        {ScriptStep::Mouse, 0, 100, 200, 0, 0, false},
        {ScriptStep::Mouse, 0, 100, 200, 2, 0, false},
        {ScriptStep::Mouse, 0, 100, 200, 0, 0, false},
        {ScriptStep::Shot, 0, 0, 0, 0, 0, false},
        {ScriptStep::Pause, 0, 0, 0, 0, 2, true},
    };
    // Fatal on purpose: the loop below indexes both lists by the same i.
    ASSERT_EQ(steps.size(), std::size(want));
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].kind, want[i].kind);
        EXPECT_EQ(steps[i].word, want[i].word);
        EXPECT_EQ(steps[i].delay, want[i].delay);
        EXPECT_EQ(steps[i].timed, want[i].timed);
        // Position and buttons mean something only for mouse steps; the zeros the table gives the
        // other kinds are not compared.
        if (steps[i].kind == ScriptStep::Mouse) {
            EXPECT_EQ(steps[i].x, want[i].x);
            EXPECT_EQ(steps[i].y, want[i].y);
            EXPECT_EQ(steps[i].buttons, want[i].buttons);
        }
    }
    // Nine keys, two breaks, three single mouse steps and the three steps of the click come first,
    // which puts the shot at index 17.
    EXPECT_EQ(steps[17].file, "out.png");
}

// The delay sits on the first of the three steps, the move, while the timed flag must be on all
// three. Otherwise the press and the release would wait for an idle poll although the move did
// not.
TEST(Script, TheStepsOfATimedClickShareItsTiming) {
    auto steps = parse("wait 4; click 5 6");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].delay, 4u);
    for (const ScriptStep& s : steps) EXPECT_TRUE(s.timed);
}

TEST(Script, AClickIsMovePressAndARelease) {
    auto steps = parse("click 5 6 right");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].buttons, 2);
    EXPECT_FALSE(steps[1].ends_click);
    EXPECT_EQ(steps[2].buttons, 0);
    EXPECT_TRUE(steps[2].ends_click);
    // What counts is whether a release follows its press directly, not whether the script wrote
    // "click". A wait in between makes it a deliberate hold, so the release is not marked.
    EXPECT_TRUE(parse("press; release")[1].ends_click);           // a click in two steps
    EXPECT_FALSE(parse("press; wait 2; release")[1].ends_click);  // held as long as the script says
}

TEST(Script, BadCommandsNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"key Enter\nkye Enter", "line 2: unknown command \"kye\""},
        {"key Foo",
         "line 1: unknown key \"Foo\" (a key is one character, a key word such as 0x1C0D or one of Esc, "
         "Backspace, Tab, Enter, Space, F1, "},
        {"key", "line 1: key needs a key name"},
        {"key 0x12345", "line 1: unknown key \"0x12345\""},
        {"move 700 10", "line 1: move needs X (0-639) and Y (0-349)"},
        {"move 10", "line 1: move needs X"},
        {"click 1 2 sideways", "line 1: unknown button \"sideways\""},
        {"wait soon", "line 1: wait needs a number of ticks"},
        {"wait -1", "line 1: wait needs a number of ticks"},
        {"\n\n  press up", "line 3: press takes left, right or middle"},
        {"ctrl-c now", "line 1: ctrl-c takes no argument"},
        {"shot", "line 1: shot needs a file name"},
        {"type", "line 1: type needs text"},
        {"on 5 { key a }", "line 1: on needs a screen number 0 to 4"},
        {"on x { key a }", "line 1: on needs a screen number 0 to 4"},
        {"on 1 key a }", "line 1: on needs { after the screen number"},
        {"on 1 { on 2 { key a } }", "line 1: a block cannot hold another block"},
        {"on 1 { key a }\non 1 { key b }", "line 2: screen 1 has a block already"},
        {"key a; }", "line 1: } without an open block"},
        {"on 2 {\nkey 3\n", "line 3: the block of screen 2 has no closing }"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptStep> steps;
        std::string error;
        EXPECT_FALSE(kt::parse_script(c.text, 5, steps, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
}

// A program whose screen 1 edits a text of a few characters only.
const char* takes_abc(int screen) { return screen == 1 ? "abc\\" : nullptr; }

TEST(Script, TypedTextInTheBlockOfAScreenThatEditsOneMustBeWhatItTakes) {
    struct Case {
        const char* text;
        const char* error;  // null: the script is good
    } cases[] = {
        {"on 1 { type ab\\c }", nullptr},
        {"on 1 { type \\a b }", "line 1: screen 1 does not take \" \" in the text it edits (in \"on 1 { type \\a b }\")"},
        {"key Enter\non 1 {\n  type abc\n  type cab\xc3\xa9\n}",
         "line 4: screen 1 does not take \"\xc3\xa9\" in the text it edits (in \"type cab\xc3\xa9\")"},
        {"on 1 { key Space }", nullptr},  // a key, not text
        {"on 2 { type a b }", nullptr},   // screen 2 edits no text
        {"type a b", nullptr},            // outside a block the screen is known only as it runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ScriptStep> steps;
        std::string error;
        EXPECT_EQ(kt::parse_script(c.text, 5, steps, error, takes_abc), c.error == nullptr) << error;
        if (c.error) {
            EXPECT_EQ(error, c.error);
        }
    }
    // The characters of `type` are marked as typed; a named key is not.
    auto steps = parse("type a; key b");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_TRUE(steps[0].typed);
    EXPECT_FALSE(steps[1].typed);
}

TEST(Script, BlocksGiveTheirStepsAScreenAndMaySpanLines) {
    auto steps = parse(
        "key Enter\n"
        "on 1 { key Esc; type \\A; key Enter }\n"
        "on 4 {\n"
        "  wait 2\n"
        "  key Enter }\n"
        "on 2 {\n"
        "  key 3\n"
        "}\n"
        "key }");  // outside a block, } is a key
    // Screen -1 marks a step outside any block. "type \A" gives two keys, 0x2B5C and 0x1E41, so
    // the backslash is typed and escapes nothing. Inside a block a wait still folds into the next
    // step: Enter on screen 4 has delay 2.
    struct Want {
        int screen;
        uint16_t word;
        uint32_t delay;
    } want[] = {{-1, 0x1C0D, 0}, {1, 0x011B, 0}, {1, 0x2B5C, 0}, {1, 0x1E41, 0}, {1, 0x1C0D, 0}, {4, 0x1C0D, 2}, {2, 0x0433, 0}, {-1, 0x1B7D, 0}};
    ASSERT_EQ(steps.size(), std::size(want));
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].screen, want[i].screen);
        EXPECT_EQ(steps[i].word, want[i].word);
        EXPECT_EQ(steps[i].delay, want[i].delay);
    }
}

// Delivery: through a real machine on the headless back end.
class Delivery : public ::testing::Test {
protected:
    void start(const std::string& script, kt::TypedTextFn typed_text = nullptr) {
        auto b = std::make_unique<kt::HeadlessBackend>(parse(script), 0, typed_text);
        backend = b.get();
        kt::install_machine(std::make_unique<kt::Machine>(two_drive_config(dir), std::move(b)));
    }
    void TearDown() override { kt::install_machine(nullptr); }
    TempDir dir;
    kt::HeadlessBackend* backend = nullptr;
};

// Peeks with 11h first because a read with 10h would block on an empty buffer. Returns 0 for no
// key. AX is loaded again since the peek overwrote it with the key word.
uint16_t poll_key() {
    Regs r;
    r.ax = 0x1100;
    int86(0x16, r);
    if (r.flags & FLAG_ZERO) return 0;
    r.ax = 0x1000;
    int86(0x16, r);
    return r.ax;
}

// One turn of an event loop: every key waiting, until a poll finds none.
std::vector<uint16_t> event_turn() {
    // The poll that finds nothing belongs to the turn as well: a turn that gets one key makes two
    // polls.
    std::vector<uint16_t> keys;
    while (uint16_t k = poll_key()) keys.push_back(k);
    return keys;
}

TEST_F(Delivery, EachKeyIsTheAnswerOfOneEventTurn) {
    start("key Enter; key Enter; type ab");
    std::vector<std::vector<uint16_t>> turns;
    // Eight turns for four keys leave room for turns that find nothing. Those are dropped, so the
    // comparison checks the order of the keys and that no turn got two.
    for (int i = 0; i < 8; ++i)
        if (auto keys = event_turn(); !keys.empty()) turns.push_back(keys);
    EXPECT_EQ(turns, (std::vector<std::vector<uint16_t>>{{0x1C0D}, {0x1C0D}, {0x1E61}, {0x3062}}));
    EXPECT_TRUE(backend->script_done());
    // Typing took one tick per key, not the time of the turns that found nothing.
    EXPECT_LE(backend->now(), 12 * kt::PIT_PER_TICK);
}

TEST_F(Delivery, BusyProgramGetsOnlyTimedSteps) {
    // Esc has no wait before it and so is untimed; Enter is timed, two ticks after it.
    start("key Esc; wait 2; key Enter");
    // Display-paced work: retrace waits and file services, no idle poll.
    for (int i = 0; i < 300; ++i) {
        // Both this port read and the file call below are safe points, so the machine has many
        // chances to deliver Esc and must use none of them.
        while (!(inp(0x3DA) & 8)) {
        }
        char cwd[64];
        dos_getcwd(0, cwd);
    }
    EXPECT_TRUE(kt::machine().key_buffer_empty());  // Esc waits for the program to wait
    EXPECT_EQ(poll_key(), 0);                       // the first poll after display-paced work does not wait
    EXPECT_EQ(poll_key(), 0x011B);
    uint64_t typed = backend->now();
    // Looks at the buffer directly instead of polling, since a poll would itself be a wait for
    // input. The count only bounds the loop should the key never come.
    for (int i = 0; i < 100 && kt::machine().key_buffer_empty(); ++i) {
        while (!(inp(0x3DA) & 8)) {
        }
    }
    EXPECT_FALSE(kt::machine().key_buffer_empty());  // after the wait, at a safe point
    EXPECT_GE(backend->now(), typed + 2 * kt::PIT_PER_TICK);
    EXPECT_EQ(poll_key(), 0x1C0D);
}

TEST_F(Delivery, MouseStepsAreSampledOneTickApartAndEachAnswersATurnOfItsOwn) {
    start("click 100 50; key a");
    struct Sample {
        uint16_t x, y, b;
    };
    // The handler must convert to a plain function pointer, so its lambda can capture nothing and
    // what it uses has to be static. Statics outlive the test, hence the clear for a repeated run.
    static std::vector<Sample> samples;
    samples.clear();
    static isr_t previous = nullptr;
    // Fetched before the vector is replaced; afterwards the handler would find itself here and
    // chain to itself.
    previous = dos_getvect(0x08);
    dos_setvect(0x08, [](IntFrame& f) {
        Regs r;
        r.ax = 3;
        int86(0x33, r);
        samples.push_back({r.cx, r.dx, r.bx});
        chain_intr(previous, f);
    });
    // A poll stands for one event turn: it reads the sampled pointer first.
    // The key must come in a turn after the one that saw the release.
    size_t samples_at_key = 0, samples_before_previous_poll = 0, samples_before_poll = 0;
    for (int i = 0; i < 32 && samples_at_key == 0; ++i) {
        // Shifts the history before the poll, so ticks that arrive during a poll count for the
        // next one. If polls began with 1, 3 and 4 samples and the third returned the key,
        // samples_at_key is 4 and the previous value is 3: move, press and release were all
        // sampled before the preceding turn began.
        samples_before_previous_poll = samples_before_poll;
        samples_before_poll = samples.size();
        if (poll_key() == 0x1E61) samples_at_key = samples_before_poll;
    }
    // Zero means the key never came, or came before a single sample was taken; both are failures.
    ASSERT_NE(samples_at_key, 0u) << "the key never came";
    EXPECT_GE(samples_before_previous_poll, 3u) << "the key came in the turn that saw the release";
    // Every state of the click is seen by one tick of its own.
    std::vector<std::array<uint16_t, 3>> seen;
    // Folds only neighbouring equal samples, so the released state before the press and the one
    // after it stay separate. A sample from before the move would show up as an extra first entry.
    for (const Sample& sample : samples)
        if (seen.empty() || seen.back() != std::array<uint16_t, 3>{sample.x, sample.y, sample.b})
            seen.push_back({sample.x, sample.y, sample.b});
    EXPECT_EQ(seen, (std::vector<std::array<uint16_t, 3>>{{100, 50, 0}, {100, 50, 1}, {100, 50, 0}}));
}

// The buttons as the timer last sampled them.
uint16_t sampled_buttons = 0;
// Must be set before sampling_timer is installed, because the first tick already chains through
// it.
isr_t previous_timer = nullptr;
void sampling_timer(IntFrame& f) {
    Regs r;
    r.ax = 3;
    int86(0x33, r);
    sampled_buttons = r.bx;
    chain_intr(previous_timer, f);
}

TEST_F(Delivery, AClickEndsAfterOneTurnEvenWhenThePressKeepsTheProgramBusy) {
    start("click 100 50; key a");
    sampled_buttons = 0;
    previous_timer = dos_getvect(0x08);
    dos_setvect(0x08, sampling_timer);
    // While pressed, each turn redraws and waits for the display (a held
    // list); otherwise it waits for input.
    int pressed_turns = 0;
    bool key = false;
    for (int turn = 0; turn < 200 && !key; ++turn) {
        // A pressed turn waits for the display before it polls, and a poll after display-paced
        // work does not wait. The release therefore cannot depend on the program going idle.
        if (sampled_buttons != 0) {
            ++pressed_turns;
            // Leaves a retrace already under way first; otherwise the second loop could end at
            // once within the same retrace.
            while (inp(0x3DA) & 8) {
            }
            while (!(inp(0x3DA) & 8)) {
            }
        }
        key = poll_key() == 0x1E61;
    }
    EXPECT_TRUE(key) << "the click never ended";
    // More than one would mean the button was held over several redraws, zero that the press was
    // never seen.
    EXPECT_EQ(pressed_turns, 1);
}

// The program's note of the screen it shows, as its screens send it.
void send_note(DosScreenNote note) {
    Regs r;
    r.ax = DOS_WATCHER_MULTIPLEX << 8 | 0x01;
    int86x(0x2F, r, &note);
}
void show_screen(int16_t screen, const char* name) { send_note({screen, 1, name, nullptr}); }
// A screen that works on its own, looking at the keys now and then.
void show_working_screen(int16_t screen, const char* name) { send_note({screen, 0, name, nullptr}); }
void show_message(const char* text) { send_note({DOS_NOTE_MESSAGE, 1, "Message", text}); }

// Work paced by the display, with an event turn after each piece (an
// installation); the keys found.
std::vector<uint16_t> work_looking_at_keys(int pieces) {
    std::vector<uint16_t> keys;
    for (int i = 0; i < pieces; ++i) {
        while (!(inp(0x3DA) & 8)) {
        }
        while (inp(0x3DA) & 8) {
        }
        for (uint16_t k : event_turn()) keys.push_back(k);
    }
    return keys;
}

TEST_F(Delivery, ABlockRunsWhenItsScreenFirstWaitsWhateverCameBefore) {
    start("key a; on 2 { key 3; key Enter }; on 1 { key b }");
    show_screen(0, "drive");
    std::vector<std::vector<uint16_t>> turns;
    auto turn = [&] {
        if (auto keys = event_turn(); !keys.empty()) turns.push_back(keys);
    };
    for (int i = 0; i < 6; ++i) turn();  // the plain step; screen 0 has no block and waits under a second
    show_screen(2, "size");
    for (int i = 0; i < 8; ++i) turn();
    show_screen(1, "directory");
    for (int i = 0; i < 4; ++i) turn();
    show_screen(2, "size");  // a second visit: its block was used up
    for (int i = 0; i < 4; ++i) turn();
    EXPECT_EQ(turns, (std::vector<std::vector<uint16_t>>{{0x1E61}, {0x0433}, {0x1C0D}, {0x3062}}));
}

TEST_F(Delivery, AScreenWithNoStepsLeftEndsABlockScriptNamingIt) {
    auto b = std::make_unique<kt::HeadlessBackend>(parse("on 0 { key Enter }"), 600 * kt::PIT_HZ);
    backend = b.get();
    kt::install_machine(std::make_unique<kt::Machine>(two_drive_config(dir), std::move(b)));
    show_screen(0, "drive");
    testing::internal::CaptureStderr();
    int code = -1, polls = 0;
    int after_enter = 0;
    try {
        while (polls < 100 && event_turn().empty()) ++polls;
        show_screen(1, "directory");  // the program answers Enter with its next screen
        for (; after_enter < 100; ++after_enter) event_turn();
    } catch (const Exited& e) {
        code = e.code;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 3);
    EXPECT_LT(polls, 5);
    EXPECT_LT(after_enter, 25);  // about a second of waiting, not the idle limit
    EXPECT_EQ(err, "kt: the script has no steps left for \"Screen 1: directory\"; giving up (exit code 3)\n");
}

TEST_F(Delivery, AnEndedScriptGivesUpAfterTheIdleLimit) {
    auto b = std::make_unique<kt::HeadlessBackend>(parse("key a"), 2 * kt::PIT_PER_TICK);
    backend = b.get();
    kt::MachineConfig c = two_drive_config(dir);
    c.report_path = dir / "report.txt";
    kt::install_machine(std::make_unique<kt::Machine>(std::move(c), std::move(b)));
    show_screen(9, "waiting");
    testing::internal::CaptureStderr();
    int code = -1, polls = 0;
    try {
        for (; polls < 100; ++polls) event_turn();
    } catch (const Exited& e) {
        code = e.code;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 3);
    EXPECT_LT(polls, 10);
    EXPECT_EQ(err,
              "kt: the script has ended and the program waited 0 s for input on \"Screen 9: waiting\"; "
              "giving up (exit code 3)\n");
    EXPECT_EQ(read_file(dir / "report.txt"), "exit=3\ncwd=C:\\\n");
}

TEST_F(Delivery, AWorkingScreensBlockRunsAtItsLooksAtTheKeys) {
    // Screen 3 works on its own; its block's keys come at its looks at the
    // keys, one look apart, while a plain step still waits for a wait.
    start("on 3 { key a; key Esc }");
    show_working_screen(3, "installation");
    EXPECT_EQ(work_looking_at_keys(10), (std::vector<uint16_t>{0x1E61, 0x011B}));
    EXPECT_TRUE(backend->script_done());

    start("key Enter; on 3 { key Esc }");
    show_working_screen(3, "installation");
    EXPECT_EQ(work_looking_at_keys(10), std::vector<uint16_t>{}) << "a plain key reached a busy screen";
    EXPECT_EQ(event_turn(), std::vector<uint16_t>{0x1C0D});  // a turn with no work before it waits
    EXPECT_EQ(work_looking_at_keys(10), std::vector<uint16_t>{0x011B});

    // A screen that waits is no working screen: its block waits for a wait.
    start("on 1 { key b }");
    show_screen(1, "directory");
    EXPECT_EQ(work_looking_at_keys(10), std::vector<uint16_t>{});
}

TEST_F(Delivery, AMessageTheScriptHasNoStepForIsAnsweredWithEnter) {
    for (const char* script : {"key a", "on 0 { key a }"}) {
        SCOPED_TRACE(script);
        start(script);
        show_screen(0, "drive");
        testing::internal::CaptureStderr();
        std::vector<std::vector<uint16_t>> turns;
        for (int i = 0; i < 6; ++i)
            if (auto keys = event_turn(); !keys.empty()) turns.push_back(keys);
        show_message("File error reading from file \"D:\\KESTR_E3.CMP\".");
        for (int i = 0; i < 6; ++i)
            if (auto keys = event_turn(); !keys.empty()) turns.push_back(keys);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "kt: the installer stopped: File error reading from file \"D:\\KESTR_E3.CMP\".\n");
        EXPECT_EQ(turns, (std::vector<std::vector<uint16_t>>{{0x1E61}, {0x1C0D}}));  // once
    }
    // A step left for the message answers it instead.
    start("key Esc");
    show_message("Installation aborted");
    testing::internal::CaptureStderr();
    std::vector<uint16_t> keys;
    for (int i = 0; i < 6 && keys.empty(); ++i) keys = event_turn();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(keys, std::vector<uint16_t>{0x011B});
}

TEST_F(Delivery, ATypedCharacterTheScreensTextDoesNotTakeGetsAWarning) {
    start("type a b\ntype c d", takes_abc);
    show_screen(1, "directory");
    testing::internal::CaptureStderr();
    std::vector<uint16_t> keys;
    for (int i = 0; i < 12; ++i)
        for (uint16_t k : event_turn()) keys.push_back(k);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kt: script line 1: \"Screen 1: directory\" ignores the typed \" \"\n"
              "kt: script line 2: \"Screen 1: directory\" ignores the typed \" \"\n"
              "kt: script line 2: \"Screen 1: directory\" ignores the typed \"d\"\n");
    // They go in all the same, as a person's keys would.
    EXPECT_EQ(keys, (std::vector<uint16_t>{0x1E61, 0x3920, 0x3062, 0x2E63, 0x3920, 0x2064}));
    // Where the screen edits no text, keys are its answers: no word.
    start("type a b", takes_abc);
    show_screen(2, "size");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 12; ++i) event_turn();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
