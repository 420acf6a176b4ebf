/*
 * Turns the words of the command line into a CommandLine and writes the texts for --help and
 * --version. parse_command_line hands each option word to take_option, which finds its row in
 * OPTIONS and lets the row's kind decide whether the action, a setting or a drive changes. Drives
 * are checked here for their form only; config_from_environment later parses the same text again
 * and maps the folders. Bad input leaves as CommandLineError, whichever helper found it. The help
 * is built from the same rows, laid out in two columns by help_row and wrapped.
 */
#include "platform/startup/command_line.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/backend/backend.h"
#include "platform/backend/keys.h"
#include "platform/iso/cd_images.h"
#include "platform/startup/backend_choice.h"
#include "platform/startup/host_config.h"

namespace kt {
namespace {

// Picks the branch in take_option: Setting and Flag store a variable's value, Drive and Cd add a
// drive entry, Help and Version change only the action.
enum class Kind { Setting,
                  Flag,
                  Drive,
                  Cd,
                  Help,
                  Version };

// One option: what it is called, what it takes, and the setting it is.
struct OptionRow {
    const char* name;
    // A non-null text also makes take_option demand a value, and stands in the message when it is
    // missing.
    const char* value;  // what follows it ("PATH"); null for a flag
    Kind kind;
    const char* setting;  // the variable it sets; null for none
    // Null for a Setting row, which stores the user's own value instead.
    const char* fixed;    // a flag's value for its setting
    const char* meaning;  // --help's line
    const char* same_as;  // --help: the setting it is
};

// The only list of the options: parsing and --help both read it.
constexpr OptionRow OPTIONS[] = {
    {"--cd", "PATH", Kind::Cd, nullptr, nullptr, "the CD-ROM drive D: over a folder", "D=cd:PATH in KT_DRIVES"},
    {"--drive", "X=PATH", Kind::Drive, nullptr, nullptr, "drive X: as a hard disk over a folder (X=cd:PATH: a CD-ROM)",
     "X=PATH in KT_DRIVES"},
    {"--headless", nullptr, Kind::Flag, "KT_BACKEND", "headless", "no window: input from the script, time virtual",
     "KT_BACKEND=headless"},
    {"--script", "TEXT", Kind::Setting, "KT_SCRIPT", nullptr, "the input script (headless)", "KT_SCRIPT"},
    {"--script-file", "FILE", Kind::Setting, "KT_SCRIPT_FILE", nullptr, "the input script from a file", "KT_SCRIPT_FILE"},
    {"--report", "FILE", Kind::Setting, "KT_REPORT", nullptr, "the file that gets the exit report", "KT_REPORT"},
    {"--country", "N", Kind::Setting, "KT_COUNTRY", nullptr, "the DOS country code, 1 to 999", "KT_COUNTRY"},
    {"--help", nullptr, Kind::Help, nullptr, nullptr, "this text (also /? and -h)", nullptr},
    {"--version", nullptr, Kind::Version, nullptr, nullptr, "the program, its build and its version", nullptr},
};

// The settings --help lists, in the order a user meets them; what differs
// by host or build comes from there.
std::vector<std::pair<const char*, std::string>> settings_help() {
    const HostDefaults host = host_defaults();
    return {
        {"KT_DRIVES", std::string("the drive map: C=FOLDER for a hard disk, D=cd:FOLDER") +
                          (mounts_cd_images() ? " (or D=cd:IMAGE.iso)" : "") +
                          " for a CD-ROM, ';' between entries; default " + host.drives},
        {"KT_BACKEND", backend_help()},
        {"KT_SCRIPT",
         "the headless input script: key NAME, type TEXT, click X Y, wait TICKS, shot FILE.png, ...; on N { ... } "
         "runs its steps when screen N (0 drive .. 4 finished) first waits, or for the installation (3) first looks "
         "at the keys"},
        {"KT_SCRIPT_FILE", "the same script from a file"},
        {"KT_REPORT", "a file that gets exit=N, cwd=C:\\DIR and the install log at exit (opened at the start)"},
        {"KT_COUNTRY", std::string("the DOS country code (33 France, 34 Spain, 39 Italy, ...); default ") + host.country},
        {"KT_DOS_VERSION", "the DOS version, default 6.22"},
        {"KT_MOUSE", "none: a PC without a mouse; default a mouse"},
        {"KT_DISK_LIMIT", "C:100000: a drive that fills up after so many bytes; default none"},
        {"KT_IDLE_LIMIT", "headless: seconds to wait for input once the script has ended (default 600, 0: no limit)"},
    };
}

// Names must match in full; there are no abbreviations. "/?" and "-h" have no row of their own and
// find the Help row by its kind. The pointer goes into the constant table, so it stays valid.
const OptionRow* find_option(const std::string& name) {
    const bool help = name == "/?" || name == "-h";
    for (const OptionRow& o : OPTIONS)
        if (name == o.name || (help && o.kind == Kind::Help)) return &o;
    return nullptr;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Takes one option (and its value) at `i`; `i` ends on its last word.
void take_option(const std::vector<std::string>& args, size_t& i, CommandLine& cl) {
    const std::string word = args[i];
    // Only a word that starts with "--" is split, and at its first '=': "--drive=D=cd:/x" gives
    // the name "--drive" and the value "D=cd:/x". Without '=' the name is the whole word, since
    // substr takes npos as "to the end".
    const size_t eq = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, eq);
    const OptionRow* o = find_option(name);
    if (!o) throw CommandLineError("unknown option " + quoted(word) + " (--help lists the options)");
    std::string value;
    if (o->value) {
        // A value after '=' is used first; otherwise the next word is taken whatever it looks
        // like, so "--script --help" makes "--help" the script.
        if (eq != std::string::npos)
            value = word.substr(eq + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            throw CommandLineError(name + " needs a value: " + name + " " + o->value);
        // Catches "--cd=" and an empty next word. An empty value in the settings is thus left to
        // mean "not given", as parse_command_line uses it for the two script variables.
        if (value.empty()) throw CommandLineError(name + " needs a value: " + name + " " + o->value);
    } else if (eq != std::string::npos) {
        throw CommandLineError(name + " takes no value (in " + quoted(word) + ")");
    }
    switch (o->kind) {
    case Kind::Help:
        cl.action = CommandLine::Action::Help;
        return;
    case Kind::Version:
        // Help wins over Version in either order, because Version replaces only Run. Parsing goes
        // on after both, so a bad option further along still throws.
        if (cl.action == CommandLine::Action::Run) cl.action = CommandLine::Action::Version;
        return;
    case Kind::Cd:
    case Kind::Drive: {
        // "--cd /x" becomes "D=cd:/x", so both options share the parser of KT_DRIVES and its
        // rules.
        const std::string entry = o->kind == Kind::Cd ? "D=cd:" + value : value;
        try {
            // Only the number of entries matters here. "--drive C=/a;D=/b" gives two and a lone
            // ";" gives none; both are refused. The CommandLineError thrown here is no
            // ConfigError, so the catch below lets it through.
            if (parse_drive_entries(entry, name).size() != 1)
                throw CommandLineError(name + ": " + quoted(value) + " is not one drive (" + name + " " + o->value + ")");
        } catch (const ConfigError& e) {
            // Callers of parse_command_line need to expect one error type only.
            throw CommandLineError(e.what());
        }
        // A letter given by two options is not noticed here; config_from_environment compares them
        // when it merges the drives.
        cl.drives.push_back({name, entry});
        return;
    }
    case Kind::Flag:
    case Kind::Setting:
        // The map is keyed by variable, so a repeated flag is refused like a repeated setting.
        // --drive may be repeated, since it never gets here.
        if (cl.settings.count(o->setting)) throw CommandLineError(name + " is given twice");
        cl.settings[o->setting] = {o->fixed ? o->fixed : value, name};
        return;
    }
}

}  // namespace

// Two loops share one index: the first takes options up to "--" or the first word that is no
// option, the second takes the rest as the program's arguments. An option after such a word is
// therefore an argument.
CommandLine parse_command_line(const std::vector<std::string>& args, bool program_takes_arguments) {
    CommandLine cl;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& word = args[i];
        // The "--" itself is dropped, and words after it may begin with '-' without being read as
        // options.
        if (word == "--") {
            ++i;
            break;
        }
        // A lone "-" and an empty word are not options. "/?" is the one word with a slash that is.
        const bool option = (word.size() > 1 && word[0] == '-') || word == "/?";
        if (!option) break;
        // Moves `i` onto the option's value if that was a word of its own; the loop's ++i then
        // steps past it.
        take_option(args, i, cl);
    }
    for (; i < args.size(); ++i) {
        if (!program_takes_arguments)
            throw CommandLineError("unexpected argument " + quoted(args[i]) + ": the program takes only options (--help lists them)");
        cl.dos_arguments.push_back(args[i]);
    }
    // One script: the option's, whichever variable the environment sets.
    const bool inline_script = cl.settings.count("KT_SCRIPT"), file_script = cl.settings.count("KT_SCRIPT_FILE");
    if (inline_script && file_script) throw CommandLineError("--script and --script-file: give only one");
    // Empty counts as not given where start_dos_program tests these variables. With --script T,
    // KT_SCRIPT is T and KT_SCRIPT_FILE is empty, so a file named in the environment does not
    // compete.
    if (inline_script) cl.settings["KT_SCRIPT_FILE"] = {"", "--script"};
    if (file_script) cl.settings["KT_SCRIPT"] = {"", "--script-file"};
    return cl;
}

namespace {

// The longest line in characters, its newline not counted.
constexpr size_t HELP_WIDTH = 79;

// `words` after `text`, wrapped to the help's width, each further line
// indented to `column`.
std::string wrapped(std::string text, const std::string& words, size_t column) {
    size_t line_start = text.rfind('\n') + 1;  // 0 when there is none
    bool first = true;
    // The bound includes words.size() so that empty `words` still makes one pass and yields `text`
    // and a newline. After the last word `i` is size + 1, which ends the loop.
    for (size_t i = 0; i <= words.size();) {
        const size_t end = std::min(words.find(' ', i), words.size());
        const std::string word = words.substr(i, end - i);
        i = end + 1;
        // The 1 is the blank before the word: with 70 characters on the line a word of 8 makes 79
        // and fits, one of 9 makes 80 and wraps. The first word of a line never wraps, so an
        // overlong word runs past the width instead of leaving an empty line.
        if (!first && text.size() - line_start + 1 + word.size() > HELP_WIDTH) {
            while (text.back() == ' ') text.pop_back();
            text += "\n";
            line_start = text.size();
            text += std::string(column, ' ');
            // The indent already separates the word, so no further blank goes before it.
            first = true;
        }
        if (!first) text += ' ';
        text += word;
        first = false;
    }
    return text + "\n";
}

// "  NAME  meaning", the meaning under its first column.
std::string help_row(const std::string& name, const std::string& meaning, size_t column) {
    std::string row = "  " + name;
    // Pads to the column, or adds one blank when the name already reaches it, so name and meaning
    // never touch. "  --script-file FILE" has 20 characters and is padded to 22.
    row.resize(row.size() < column ? column : row.size() + 1, ' ');
    return wrapped(row, meaning, column);
}

}  // namespace

std::string help_text(const std::string& program, const DosProgramAbout& about) {
    std::string text = "Usage: " + program + " [OPTION]...\n" + about.title() + "\n\n";
    text += "Options (each is the setting in brackets, and wins over it):\n";
    for (const OptionRow& o : OPTIONS) {
        // Whether images can be mounted is asked at run time, so the constant table cannot hold
        // this phrase.
        const std::string image = o.kind == Kind::Cd && mounts_cd_images() ? " or an ISO image" : "";
        text += help_row(std::string(o.name) + (o.value ? std::string(" ") + o.value : ""),
                         o.meaning + image + (o.same_as ? std::string("  [") + o.same_as + "]" : ""), 22);
    }
    text += "\nSettings (environment variables):\n";
    for (const auto& [name, meaning] : settings_help()) text += help_row(name, meaning, 18);
    text += "\nA script's keys (key NAME): a character (a, A, ?), a key word (0x1C0D) or\n";
    text += wrapped("  ", key_names(), 2);
    // The program's own text goes in as it stands, without wrapping; both of its parts may be
    // null.
    if (about.help) text += std::string("\n") + about.help;
    text += "\nExit codes:\n";
    if (about.exit_codes) text += about.exit_codes;
    text +=
        "  2   a bad option, setting or script, or no display for a window and no\n"
        "      script: one line \"kt: ...\" before the program starts\n"
        "  3   headless: the script has ended on a screen that waits (not an error\n"
        "      message) and the program waited longer than KT_IDLE_LIMIT, or, in a\n"
        "      script with blocks, a second with no steps left for that screen\n"
        "In a scripted run, an error message the script has no step left for is\n"
        "answered as Enter would answer it, and its text goes to standard error in\n"
        "one line (\"kt: the installer stopped: ...\").\n";
    return text;
}

std::string version_text(const std::string& program, const DosProgramAbout& about) {
    return program + " " + KT_PROJECT_VERSION + "\n" + about.title() + "\n";
}

}  // namespace kt
