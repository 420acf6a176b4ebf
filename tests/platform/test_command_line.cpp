// The host's command line: each option as the setting it is, the drives as
// entries of the drive map, the words a program that takes arguments gets,
// and the settings' lookup, where an option wins over its variable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/startup/command_line.h"
#include "platform/startup/settings.h"

namespace {

using Args = std::vector<std::string>;

void set_variable(const std::string& name, const std::string& value) {
#ifdef _WIN32
    _putenv((name + "=" + value).c_str());
#else
    setenv(name.c_str(), value.c_str(), 1);
#endif
}

TEST(CommandLine, OptionsAreSettings) {
    const kt::CommandLine c = kt::parse_command_line(
        {"--headless", "--script=key Esc", "--report", "r.txt", "--country", "33", "--cd", "/media/cd", "--drive",
         "E=cd:/mnt/e", "--drive=C=/games"},
        false);
    EXPECT_EQ(c.action, kt::CommandLine::Action::Run);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"KT_BACKEND", "headless"}, {"KT_COUNTRY", "33"}, {"KT_REPORT", "r.txt"}, {"KT_SCRIPT", "key Esc"}, {"KT_SCRIPT_FILE", ""},  // the option's script, whatever the environment holds
    };
    ASSERT_EQ(c.settings.size(), expected.size());
    for (const auto& [name, value] : expected) EXPECT_EQ(c.settings.at(name).value, value) << name;
    EXPECT_EQ(c.settings.at("KT_COUNTRY").option, "--country");
    ASSERT_EQ(c.drives.size(), 3u);
    EXPECT_EQ(c.drives[0].option, "--cd");
    EXPECT_EQ(c.drives[0].entry, "D=cd:/media/cd");  // exactly the setting's entry
    EXPECT_EQ(c.drives[1].entry, "E=cd:/mnt/e");
    EXPECT_EQ(c.drives[2].entry, "C=/games");
    EXPECT_TRUE(c.dos_arguments.empty());
}

TEST(CommandLine, HelpVersionAndArguments) {
    struct Case {
        Args args;
        kt::CommandLine::Action action;
    } cases[] = {
        {{"--help"}, kt::CommandLine::Action::Help},
        {{"/?"}, kt::CommandLine::Action::Help},
        {{"--version", "--help"}, kt::CommandLine::Action::Help},
        {{"--version"}, kt::CommandLine::Action::Version},
    };
    for (const Case& c : cases) EXPECT_EQ(kt::parse_command_line(c.args, false).action, c.action) << c.args[0];
    // A program that takes arguments gets the words after the options.
    EXPECT_EQ(kt::parse_command_line({"--headless", "echo", "--x"}, true).dos_arguments, (Args{"echo", "--x"}));
    EXPECT_EQ(kt::parse_command_line({"--", "--headless"}, true).dos_arguments, Args{"--headless"});
    EXPECT_THROW(kt::parse_command_line({"echo"}, false), kt::CommandLineError);
}

TEST(CommandLine, TheOptionWinsOverItsVariable) {
    set_variable("KT_TEST_SETTING", "from the environment");
    set_variable("KT_TEST_OTHER", "kept");
    kt::set_setting_options({{"KT_TEST_SETTING", {"from the option", "--test"}}});
    EXPECT_STREQ(kt::setting("KT_TEST_SETTING"), "from the option");
    EXPECT_EQ(kt::setting_name("KT_TEST_SETTING"), "--test");
    EXPECT_STREQ(kt::setting("KT_TEST_OTHER"), "kept");
    EXPECT_EQ(kt::setting_name("KT_TEST_OTHER"), "KT_TEST_OTHER");
    EXPECT_EQ(kt::setting("KT_TEST_UNSET"), nullptr);
    kt::set_setting_options({});
    EXPECT_STREQ(kt::setting("KT_TEST_SETTING"), "from the environment");
}

}  // namespace
