/*
 * Turns script text into one flat list of steps for the back end to play. parse_script cuts the
 * text into lines, drops comments, splits at ';' and hands each piece to one Parser, whose
 * segment() peels off block openings and a closing brace before command() appends the steps. The
 * Parser lives for the whole script, so pointer position, held buttons, unspent waits and the open
 * block carry over from command to command and line to line. Errors travel up as strings, empty
 * for success, and parse_script puts the line number in front.
 */
#include "platform/headless/script.h"

#include <charconv>
#include <cstring>

#include "platform/backend/keys.h"
#include "platform/dos/cp437.h"

namespace kt {
namespace {

// '\r' counts as blank here, so lines ending in "\r\n" parse like plain ones.
std::string trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

// The whole string must be the number: "12x" and "+5" are refused. `out` is already overwritten
// when the range check fails, so callers must not rely on its old value after false.
bool parse_int(const std::string& s, int lo, int hi, int& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= lo && out <= hi;
}

bool parse_button(const std::string& s, uint16_t& bit) {
    if (s == "left")
        bit = 1;
    else if (s == "right")
        bit = 2;
    else if (s == "middle")
        bit = 4;
    else
        return false;
    return true;
}

// Tries a raw hex word first, then a single character, then a key name. "0" and "0x" are too short
// for the first form and fall through to the others.
bool parse_key(const std::string& name, uint16_t& word) {
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(name.data() + 2, name.data() + name.size(), value, 16);
        // The range is checked before the cast, which would otherwise cut 0x11C0D down to 0x1C0D
        // and accept it.
        if (ec != std::errc() || end != name.data() + name.size() || value > 0xFFFF) return false;
        word = static_cast<uint16_t>(value);
        return true;
    }
    // The length is tested after conversion because one accented letter takes several bytes in
    // UTF-8 but a single byte in the code page.
    std::string cp = utf8_to_cp437(name);
    if (cp.size() == 1) {
        if (cp == "?" && name != "?") return false;  // no such character in code page 437
        word = key_word_for_char(static_cast<uint8_t>(cp[0]));
        return true;
    }
    const KeyDef* key = find_key(name);
    if (!key) return false;
    word = key->plain;
    return true;
}

// Splits "cmd rest" at the first blank.
void split_command(const std::string& text, std::string& cmd, std::string& rest) {
    // `text` must come trimmed: with a blank at its end and nothing after it, find_first_not_of
    // would give npos and substr would throw. A command without arguments leaves `rest` empty.
    size_t sp = text.find_first_of(" \t");
    cmd = text.substr(0, sp);
    rest = sp == std::string::npos ? "" : text.substr(text.find_first_not_of(" \t", sp));
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t a = s.find_first_not_of(" \t", i);
        if (a == std::string::npos) break;
        size_t b = s.find_first_of(" \t", a);
        out.push_back(s.substr(a, b == std::string::npos ? std::string::npos : b - a));
        i = b == std::string::npos ? s.size() : b;
    }
    return out;
}

// About three years of timer ticks: more than any run, far from wrapping.
constexpr uint32_t MAX_WAIT_TOTAL = 2000000000;

// Field order matters: screen_has_block is sized from `screens`, so it must be declared after it,
// and parse_script's designated initializers must follow the same order. The pointer starts at
// 320, 175, which is where a press before the first move lands.
struct Parser {
    std::vector<ScriptStep>& steps;
    uint32_t pending_delay = 0;
    int x = 320, y = 175;
    uint16_t buttons = 0;
    int line = 0;
    int screens = 0;  // the program's: a block names 0 to screens - 1
    TypedTextFn typed_text = nullptr;
    int block = -1;  // the screen of the open block; -1: none
    std::vector<bool> screen_has_block = std::vector<bool>(static_cast<size_t>(screens > 0 ? screens : 0));

    // The first step of a command uses up the pending wait; the others follow with delay 0 but
    // keep `timed`. So "wait 5; click 10 20" gives delays 5, 0, 0, all three timed. Callers read
    // `timed` before calling, since this resets pending_delay.
    void add(ScriptStep step, bool first_of_command, bool timed) {
        step.line = line;
        step.screen = block;
        step.delay = first_of_command ? pending_delay : 0;
        step.timed = timed;
        if (first_of_command) pending_delay = 0;
        steps.push_back(std::move(step));
    }

    ScriptStep mouse() const {
        ScriptStep s;
        s.kind = ScriptStep::Mouse;
        s.x = x;
        s.y = y;
        s.buttons = buttons;
        return s;
    }

    // Waits at the end of a block (or of the steps before one) stay with
    // them rather than delaying the next block's first step.
    void flush_delay() {
        // The Pause is stamped with the block open at this moment, so the call must come before
        // `block` changes. "on 1 { key a; wait 5 }" yields a key step and a Pause of 5 ticks, both
        // for screen 1.
        if (!pending_delay) return;
        ScriptStep s;
        s.kind = ScriptStep::Pause;
        s.line = line;
        s.screen = block;
        s.delay = pending_delay;
        s.timed = true;
        steps.push_back(s);
        pending_delay = 0;
    }

    // "on N { rest": opens the block, leaves `rest` in `text`.
    std::string open_block(std::string& text) {
        std::string cmd, rest;
        split_command(text, cmd, rest);
        // '{' also ends the number, so "on 2{ key a" works like "on 2 { key a".
        size_t sp = rest.find_first_of(" \t{");
        int screen = 0;
        if (screens <= 0) return "on: this program notes no screens";
        if (!parse_int(rest.substr(0, sp), 0, screens - 1, screen))
            return "on needs a screen number 0 to " + std::to_string(screens - 1) + " and {";
        std::string after = sp == std::string::npos ? "" : trim(rest.substr(sp));
        if (after.empty() || after[0] != '{') return "on needs { after the screen number";
        if (block >= 0) return "a block cannot hold another block";
        if (screen_has_block[static_cast<size_t>(screen)]) return "screen " + std::to_string(screen) + " has a block already";
        flush_delay();
        block = screen;
        // The mark stays set after the block closes, so a second block for the same screen is
        // refused anywhere later in the script.
        screen_has_block[static_cast<size_t>(screen)] = true;
        text = trim(after.substr(1));
        return "";
    }

    // One command of the script, possibly opening or closing a block.
    std::string segment(std::string text) {
        // An "on" inside an open block also comes through here, so that open_block can refuse it
        // by name. What is left in `text` may be empty when the block's steps start on a later
        // line.
        while (text.rfind("on ", 0) == 0 || text.rfind("on\t", 0) == 0) {
            std::string why = open_block(text);
            if (!why.empty()) return why;
        }
        bool closes = false;
        if (text == "}" && block < 0) return "} without an open block";
        // Inside a block, "type a }" types "a" and closes, while "type a}" types both characters.
        // The size test comes first so that size() - 2 is not computed for a lone "}".
        if (block >= 0 && !text.empty() && text.back() == '}' &&
            (text.size() == 1 || text[text.size() - 2] == ' ' || text[text.size() - 2] == '\t')) {
            closes = true;
            text = trim(text.substr(0, text.size() - 1));
        }
        if (!text.empty()) {
            std::string why = command(text);
            if (!why.empty()) return why;
        }
        // Closing waits until the command has run, so its steps still carry this block's screen.
        if (closes) {
            flush_delay();
            block = -1;
        }
        return "";
    }

    // Returns an empty string or the reason the command is bad.
    std::string command(const std::string& text) {
        std::string cmd, rest;
        split_command(text, cmd, rest);
        std::vector<std::string> args = words(rest);
        bool timed = pending_delay > 0;
        if (cmd == "key") {
            ScriptStep s;
            s.kind = ScriptStep::Key;
            if (rest.empty()) return "key needs a key name";
            if (!parse_key(rest, s.word))
                return "unknown key \"" + rest + "\" (a key is one character, a key word such as 0x1C0D or one of " +
                       key_names() + ")";
            add(s, true, timed);
        } else if (cmd == "type") {
            std::string cp = utf8_to_cp437(rest);
            if (cp.empty()) return "type needs text";
            // A block's screen is known: what its text does not take is a
            // mistake of the script.
            const char* takes = block >= 0 && typed_text ? typed_text(block) : nullptr;
            // The whole text is checked before its first step is added. A null `takes` lets all
            // characters through.
            for (char c : cp)
                if (takes && std::strchr(takes, c) == nullptr)
                    return "screen " + std::to_string(block) + " does not take " + quoted_char(static_cast<uint8_t>(c)) +
                           " in the text it edits";
            bool first = true;
            for (char c : cp) {
                ScriptStep s;
                s.kind = ScriptStep::Key;
                s.typed = true;
                s.word = key_word_for_char(static_cast<uint8_t>(c));
                add(s, first, timed);
                first = false;
            }
        } else if (cmd == "ctrl-c" || cmd == "ctrl-break") {
            if (!args.empty()) return cmd + " takes no argument";
            ScriptStep s;
            s.kind = cmd == "ctrl-c" ? ScriptStep::CtrlC : ScriptStep::CtrlBreak;
            add(s, true, timed);
        } else if (cmd == "move" || cmd == "click") {
            if (args.size() < 2 || args.size() > (cmd == "click" ? 3u : 2u) ||
                !parse_int(args[0], 0, 639, x) || !parse_int(args[1], 0, 349, y))
                return cmd + " needs X (0-639) and Y (0-349)" + (cmd == "click" ? " and an optional button" : "");
            // parse_int has written straight into x and y, so later press and release commands act
            // at this position.
            uint16_t bit = 1;
            if (args.size() == 3 && !parse_button(args[2], bit)) return "unknown button \"" + args[2] + "\"";
            add(mouse(), true, timed);
            if (cmd == "click") {
                // Only this button's bit changes, so others stay held: with left down, "click 100
                // 50 right" gives button states 1, 3, 1.
                buttons |= bit;
                add(mouse(), false, timed);
                buttons &= static_cast<uint16_t>(~bit);
                ScriptStep release = mouse();
                release.ends_click = true;
                add(release, false, timed);
            }
        } else if (cmd == "press" || cmd == "release") {
            // Without an argument press takes the left button, and release takes 7, the bits of
            // all three (1 + 2 + 4).
            uint16_t bit = cmd == "press" ? 1 : 7;
            if (args.size() > 1 || (args.size() == 1 && !parse_button(args[0], bit)))
                return cmd + " takes left, right or middle";
            if (cmd == "press")
                buttons |= bit;
            else
                buttons &= static_cast<uint16_t>(~bit);
            ScriptStep step = mouse();
            // A release with no wait before it ends a click: it must reach a
            // program kept busy by the held button.
            step.ends_click = cmd == "release" && !timed;
            add(step, true, timed);
        } else if (cmd == "wait") {
            int n = 0;
            if (args.size() != 1 || !parse_int(args[0], 0, 1000000, n))
                return "wait needs a number of ticks (0 to 1000000)";
            // Waits in a row add up; their total must fit the step's count.
            if (pending_delay > MAX_WAIT_TOTAL - static_cast<uint32_t>(n))
                return "waits in a row total over " + std::to_string(MAX_WAIT_TOTAL) + " ticks";
            // A wait makes no step itself; the ticks stay pending for the next one. The check
            // above subtracts from the limit rather than adding to the count, so it cannot wrap:
            // 2000 waits of 1000000 fit, and one more tick is refused.
            pending_delay += static_cast<uint32_t>(n);
        } else if (cmd == "shot") {
            if (rest.empty()) return "shot needs a file name";
            ScriptStep s;
            s.kind = ScriptStep::Shot;
            s.file = rest;
            add(s, true, timed);
        } else {
            return "unknown command \"" + cmd + "\"";
        }
        return "";
    }
};

// A comment runs from a '#' that begins a command, or from " # ", to the end
// of the line ("key #" still types '#').
size_t comment_start(std::string_view line) {
    // "key # note" is cut at the '#', but "key #" and "type a#b" are not, as the '#' lacks a blank
    // on both sides.
    bool blank_so_far = true;  // since the start of the command
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '#') {
            bool spaced = i > 0 && (line[i - 1] == ' ' || line[i - 1] == '\t') && i + 1 < line.size() &&
                          (line[i + 1] == ' ' || line[i + 1] == '\t');
            if (blank_so_far || spaced) return i;
        }
        if (c == ';')
            blank_so_far = true;
        else if (c != ' ' && c != '\t')
            blank_so_far = false;
    }
    return line.size();
}

}  // namespace

std::string quoted_char(uint8_t cp437_char) {
    return "\"" + cp437_to_utf8(std::string(1, static_cast<char>(cp437_char))) + "\"";
}

bool parse_script(std::string_view text, int screens, std::vector<ScriptStep>& steps, std::string& error,
                  TypedTextFn typed_text) {
    // After a failure `steps` still holds what was parsed before the bad command, so use it only
    // when the result is true.
    steps.clear();
    Parser p{.steps = steps, .screens = screens, .typed_text = typed_text};
    size_t start = 0;
    // Setting `start` past the size ends the loop, while `<=` lets an empty last line through.
    // Empty text therefore counts as one line and succeeds with no steps.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++p.line;
        // The comment goes before the split at ';', so a ';' inside a comment starts no command.
        line = line.substr(0, comment_start(line));
        size_t cs = 0;
        while (cs <= line.size()) {
            size_t ce = line.find(';', cs);
            std::string cmd = trim(line.substr(cs, ce == std::string_view::npos ? std::string_view::npos : ce - cs));
            cs = ce == std::string_view::npos ? line.size() + 1 : ce + 1;
            if (cmd.empty()) continue;
            std::string why = p.segment(cmd);
            if (!why.empty()) {
                error = "line " + std::to_string(p.line) + ": " + why + " (in \"" + cmd + "\")";
                return false;
            }
        }
    }
    if (p.block >= 0) {
        error = "line " + std::to_string(p.line) + ": the block of screen " + std::to_string(p.block) +
                " has no closing }";
        return false;
    }
    // Waits at the very end of the script have no later step to delay, so they become a Pause
    // outside any block.
    p.flush_delay();
    return true;
}

}  // namespace kt
