// The installation screen's progress display, drawing on each page only what
// changed there since it last drew on it, shows after every pass the very
// picture a whole redraw gives.
#include <cstring>
#include <string>
#include <vector>

#include "extract/extract.h"
#include "flow/console.h"
#include "flow/screens.h"
#include "gfx_fixture.h"
#include "spine/state.h"

// What the progress display reads, kept by the extraction in the installer.
char output_path[80];
uint32_t progress_file_done, progress_file_size = 0x7FFFFFFF;
uint32_t progress_read, progress_total = 0x7FFFFFFF;

void console_write(const char*) {}
void console_line(const char*) {}

namespace {

using gfx_test::GfxNoMouseTest;
using Frame = std::vector<uint8_t>;

struct File {
    const char* name;
    uint32_t size;
};

// The passes of a whole install, as the file loop makes them: 32 KiB
// windows cut at file ends, 8192-byte reads of a stream packing to half,
// empty files, a name too long for the bar, and passes that change nothing.
std::vector<Frame> install_frames(bool whole_redraw) {
    const File files[] = {{"C:\\KESTRANE\\README.TXT", 3000},
                          {"C:\\KESTRANE\\DATA\\LEVEL1.MAP", 300000},
                          {"C:\\KESTRANE\\DATA\\EMPTY.PAL", 0},
                          {"C:\\KESTRANE\\SOUND\\A_RATHER_LONG_FOLDER_NAME\\WITH_A_LONG_SOUND_FILE_NAME_01.VOC", 90000},
                          {"C:\\KESTRANE\\MOVIES\\INTRO.ANM", 2000000},
                          {"C:\\KESTRANE\\DATA\\LEVEL1.MAP", 40000},
                          // 75 characters fit inside the bar, 76 reach its frame.
                          {"C:\\KESTRANE\\DATA\\FIVE_AND_SEVENTY_CHARACTERS_FILL_THE_INSIDE_OF_THE_BAR.DAT", 70000},
                          {"C:\\KESTRANE\\DATA\\SIX_AND_SEVENTY_CHARACTERS_REACH_THE_FRAME_OF_THE_BAR__.DAT", 70000},
                          {"C:\\KESTRANE\\B.TXT", 100},
                          {"C:\\KESTRANE\\DATA\\FIVE_AND_SEVENTY_CHARACTERS_FILL_THE_INSIDE_OF_THE_BAR.DAT", 70000}};
    uint64_t total = 0;
    for (const File& f : files)
        total += f.size;
    std::strcpy(output_path, "");
    progress_file_done = 0;
    progress_file_size = 0x7FFFFFFF;
    progress_read = 0;
    progress_total = static_cast<uint32_t>(total / 2);
    std::vector<Frame> frames;
    auto pass = [&] {
        if (whole_redraw)
            forget_progress_picture();
        draw_progress();
        frames.push_back(gfx_test::page_pixels(draw_page));
        flip_page();
    };
    forget_progress_picture();
    pass();  // the screen's first picture, before any file
    pass();
    uint64_t unpacked = 0;
    uint32_t window_left = 32768;
    for (const File& f : files) {
        std::strcpy(output_path, f.name);
        progress_file_size = f.size;
        progress_file_done = 0;
        uint32_t left = f.size;
        do {
            uint32_t n = left < window_left ? left : window_left;
            progress_file_done += n;
            left -= n;
            window_left -= n;
            unpacked += n;
            if (window_left == 0)
                window_left = 32768;
            while (progress_read < unpacked / 2 && progress_read < progress_total)
                progress_read += 8192;
            pass();
        } while (left > 0);
    }
    pass();  // nothing changed since the last pass
    return frames;
}

TEST_F(GfxNoMouseTest, ProgressShowsTheWholeRedrawsPictureAfterEveryPass) {
    std::vector<Frame> whole = install_frames(true);
    gfx_test::open_display(false);
    std::vector<Frame> changed_only = install_frames(false);
    ASSERT_EQ(whole.size(), changed_only.size());
    for (size_t i = 0; i < whole.size(); ++i)
        ASSERT_TRUE(whole[i] == changed_only[i]) << "frame " << i << " of " << whole.size();
}

}  // namespace
