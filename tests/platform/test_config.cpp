// Settings from the environment: the drive map and its errors, defaults,
// DOS argv[0], the version, country, mouse and disk limits.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/startup/config.h"
#include "test_support.h"

using namespace kt_test;

namespace {

std::map<std::string, std::string> env_values;
const char* fake_env(const char* name) {
    auto it = env_values.find(name);
    return it == env_values.end() ? nullptr : it->second.c_str();
}

class Config : public ::testing::Test {
protected:
    void SetUp() override {
        env_values.clear();
        fs::create_directories(dir / "home/games");
        fs::create_directories(dir / "cd/bin");
        fs::create_directories(dir / "other");
        write_file(dir / "cd/bin/install", "");
        program = dir / "cd/bin/install";
        char buf[4096];
        old_cwd = getcwd(buf, sizeof buf);
    }
    void TearDown() override {
        if (chdir(old_cwd.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd;
    }
    kt::MachineConfig load() { return kt::config_from_environment(program, fake_env); }
    std::string error_of() {
        try {
            load();
        } catch (const kt::ConfigError& e) {
            return e.what();
        }
        return "";
    }
    TempDir dir;
    std::string program, old_cwd;
};

TEST_F(Config, DefaultsAreHomeAndTheProgramsFolderAsCd) {
    KT_POSIX_HOST_ONLY("the Windows host's defaults are its own drive letters (the CD test under Wine)");
    env_values["HOME"] = dir / "home";
    ASSERT_EQ(chdir((dir / "home/games").c_str()), 0);
    kt::MachineConfig c = load();
    ASSERT_TRUE(c.drives.mapped(2));
    ASSERT_TRUE(c.drives.mapped(3));
    EXPECT_FALSE(c.drives.drive(2)->cdrom);
    EXPECT_TRUE(c.drives.drive(3)->cdrom);
    EXPECT_EQ(c.drives.drive(3)->root, fs::canonical(dir / "cd/bin").string());
    EXPECT_EQ(c.program_path, "D:\\INSTALL.EXE");
    EXPECT_EQ(c.drives.current_directory(), "C:\\GAMES");  // started in the host's folder
    EXPECT_EQ(c.dos_major, 6);
    EXPECT_EQ(c.dos_minor, 22);
    EXPECT_TRUE(c.mouse);
    EXPECT_TRUE(c.report_path.empty());
}

TEST_F(Config, ProgramPathFollowsTheDriveMap) {
    struct Case {
        std::string map;
        const char* path;
    } cases[] = {
        {"C=" + dir / "home" + ";E=cd:" + dir / "cd", "E:\\BIN\\INSTALL.EXE"},
        {"C=" + dir / "home" + ";E=cd:" + dir / "cd" + ";D=cd:" + dir / "cd/bin", "D:\\INSTALL.EXE"},  // the most specific drive
        {"C=" + dir / "home" + ";F=cd:" + dir / "other", "F:\\INSTALL.EXE"},                           // on no drive: first CD's root
        {"C=" + dir / "home", "C:\\INSTALL.EXE"},
    };
    for (const Case& c : cases) {
        env_values["KT_DRIVES"] = c.map;
        EXPECT_EQ(load().program_path, c.path) << c.map;
    }
    program = dir / "cd/bin/setup.exe";
    env_values["KT_DRIVES"] = "D=cd:" + dir / "cd";
    EXPECT_EQ(load().program_path, "D:\\BIN\\SETUP.EXE");
}

TEST_F(Config, BadSettingsAreNamed) {
    struct Case {
        const char* variable;
        std::string value;
        const char* message;
    } cases[] = {
        {"KT_DRIVES", "C:" + dir / "home", "KT_DRIVES: \""},
        {"KT_DRIVES", "B=" + dir / "home", "does not start with a drive letter C to Z"},
        {"KT_DRIVES", "C=" + dir / "missing", "is not an existing folder"},
        {"KT_DRIVES", "C=" + dir / "home;c=" + dir / "cd", "drive C: is given twice"},
        {"KT_DRIVES", "C=cd:", "names no folder"},
        {"KT_DRIVES", ";;", "KT_DRIVES: no drive given"},
        {"KT_DOS_VERSION", "six", "KT_DOS_VERSION: \"six\""},
        {"KT_DOS_VERSION", "6.222", "KT_DOS_VERSION"},
        {"KT_COUNTRY", "1000", "KT_COUNTRY"},
        {"KT_COUNTRY", "fr", "KT_COUNTRY: \"fr\" is not a number"},
        {"KT_MOUSE", "maybe", "KT_MOUSE"},
        {"KT_DISK_LIMIT", "C=100", "KT_DISK_LIMIT"},
        {"KT_DISK_LIMIT", "C:lots", "KT_DISK_LIMIT"},
    };
    for (const Case& c : cases) {
        env_values.clear();
        env_values["KT_DRIVES"] = "C=" + dir / "home";
        env_values[c.variable] = c.value;
        std::string error = error_of();
        EXPECT_NE(error.find(c.message), std::string::npos) << c.variable << "=" << c.value << " gave: " << error;
    }
}

// A hard disk that is, holds or lies inside a CD-ROM drive's folder would
// let an install write over the CD; folders that only share the start of
// their names are apart.
TEST_F(Config, HardDisksAndCdsLieApart) {
    fs::create_directories(dir / "cd2");
    struct Case {
        std::string map;
        const char* error;  // the relation named; null: accepted
    } cases[] = {
        {"C=" + dir / "cd" + ";D=cd:" + dir / "cd", "is the same folder as the CD-ROM drive D:"},
        {"C=" + dir / "cd" + ";D=cd:" + dir / "cd/bin", "holds the CD-ROM drive D:"},
        {"E=cd:" + dir / "home" + ";C=" + dir / "home/games", "lies inside the CD-ROM drive E:"},
        {"C=" + dir / "home" + ";D=" + dir / "home/games", nullptr},  // two hard disks
        {"C=" + dir / "cd2" + ";D=cd:" + dir / "cd", nullptr},
        {"C=" + dir / "cd" + ";D=cd:" + dir / "cd2", nullptr},
        {"C=" + dir / "home" + ";D=cd:" + dir / "cd" + ";E=cd:" + dir / "cd/bin", nullptr},  // two CD-ROMs
    };
    for (const Case& c : cases) {
        env_values["KT_DRIVES"] = c.map;
        const std::string error = error_of();
        if (c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << c.map << " gave: " << error;
        else
            EXPECT_EQ(error, "") << c.map;
    }
    // A drive given on the command line is checked the same way.
    env_values["KT_DRIVES"] = "C=" + dir / "home";
    EXPECT_THROW(kt::config_from_environment(program, fake_env, {{"--cd", "D=cd:" + dir / "home"}}), kt::ConfigError);
}

// A drive from the command line takes the place of the same letter in
// KT_DRIVES, or in the default drives; the others stay.
TEST_F(Config, DriveOptionsReplaceTheirLetters) {
    // Drive roots are canonical, with '/' on every host.
    const std::string home = fs::canonical(dir / "home").generic_string(),
                      cd = fs::canonical(dir / "cd").generic_string(),
                      other = fs::canonical(dir / "other").generic_string();
    env_values["KT_DRIVES"] = "C=" + dir / "home" + ";D=cd:" + dir / "cd";
    kt::MachineConfig c = kt::config_from_environment(program, fake_env, {{"--cd", "D=cd:" + dir / "other"}});
    EXPECT_EQ(c.drives.drive(2)->root, home);
    EXPECT_EQ(c.drives.drive(3)->root, other);
    const kt::MachineConfig with_e = kt::config_from_environment(program, fake_env, {{"--drive", "E=" + dir / "other"}});
    EXPECT_EQ(with_e.drives.drive(3)->root, cd);
    EXPECT_FALSE(with_e.drives.drive(4)->cdrom);
    // The setting's own folder need not exist where an option replaces it.
    env_values["KT_DRIVES"] = "C=" + dir / "missing";
    EXPECT_EQ(kt::config_from_environment(program, fake_env, {{"--drive", "C=" + dir / "home"}}).drives.drive(2)->root,
              home);
    env_values["KT_DRIVES"] = "C=" + dir / "home";
    const struct {
        std::vector<kt::DriveOption> options;
        const char* error;
    } bad[] = {
        {{{"--cd", "D=cd:" + dir / "missing"}}, "--cd: \""},
        {{{"--cd", "D=cd:" + dir / "cd"}, {"--drive", "D=" + dir / "other"}}, "--drive: drive D: is given twice"},
    };
    for (const auto& b : bad) {
        try {
            kt::config_from_environment(program, fake_env, b.options);
            ADD_FAILURE() << b.error;
        } catch (const kt::ConfigError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(b.error, 0), 0u) << e.what();
        }
    }
#ifndef _WIN32
    env_values.erase("KT_DRIVES");  // the defaults: C: = HOME stays
    env_values["HOME"] = dir / "home";
    const kt::MachineConfig d = kt::config_from_environment(program, fake_env, {{"--cd", "D=cd:" + dir / "other"}});
    EXPECT_EQ(d.drives.drive(2)->root, home);
    EXPECT_EQ(d.drives.drive(3)->root, other);
#endif
}

// The default map puts the CD over the program's own folder, which may lie
// in the home folder: it is left as it is.
TEST_F(Config, TheDefaultMapIsNotChecked) {
    KT_POSIX_HOST_ONLY("the Windows host's defaults are its own drive letters");
    env_values["HOME"] = dir.path();
    kt::MachineConfig c = load();
    EXPECT_EQ(c.drives.drive(2)->root, fs::canonical(dir.path()).string());
    EXPECT_EQ(c.drives.drive(3)->root, fs::canonical(dir / "cd/bin").string());
}

TEST_F(Config, VersionCountryMouseLimitsReport) {
    env_values["KT_DRIVES"] = "C=" + dir / "home" + "; D = CD:" + dir / "cd";
    env_values["KT_DOS_VERSION"] = "3.2";
    env_values["KT_COUNTRY"] = "41";
    env_values["KT_MOUSE"] = "none";
    env_values["KT_DISK_LIMIT"] = "C:100000;d:5";
    env_values["KT_REPORT"] = dir / "r.txt";
    env_values["LANG"] = "fr_FR.UTF-8";
    kt::MachineConfig c = load();
    EXPECT_TRUE(c.drives.drive(3)->cdrom);
    EXPECT_EQ(c.dos_major, 3);
    EXPECT_EQ(c.dos_minor, 20);
    EXPECT_EQ(c.country, 41);  // the setting wins over the locale
    EXPECT_FALSE(c.mouse);
    EXPECT_EQ(c.write_limits[2], 100000);
    EXPECT_EQ(c.write_limits[3], 5);
    EXPECT_EQ(c.write_limits[4], -1);
    EXPECT_EQ(c.report_path, dir / "r.txt");
    env_values.erase("KT_COUNTRY");
#ifndef _WIN32
    EXPECT_EQ(load().country, 33);  // Windows takes the user's locale, not the variables
#endif
    env_values["KT_DOS_VERSION"] = "5";
    EXPECT_EQ(load().dos_minor, 0);
}

}  // namespace
