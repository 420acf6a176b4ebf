// The installer's main routine: start-up, the screen sequence, and the exit
// that leaves the user in the right directory.
#include "extract/extract.h"
#include "flow/language.h"
#include "flow/screens.h"
#include "flow/start_paths.h"
#include "flow/survey.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/widgets.h"
#include "lang/lang.h"
#include "platform/pc.h"
#include "spine/fatal_error.h"
#include "spine/state.h"

namespace {

void run_screens() {
    do {
        screen_result = RESULT_PENDING;
        install_keys(global_keys);
        enter_screen(current_screen);
        refresh_screen();
        // At least one turn, even when entering the screen already answered
        // it: a key pressed during the installation is handled here.
        do {
            event_turn();
        } while (screen_result == RESULT_PENDING);
        if (screen_result == RESULT_FORWARD) report_answer();
        if (screen_result == RESULT_BACK_TO_DRIVES)
            current_screen = SCREEN_DRIVES;
        else
            ++current_screen;
        idle_hooks = nullptr;
    } while (screen_result > 0 && current_screen < SCREEN_COUNT);
}

}  // namespace

int dos_main(int argc, char** argv) {
    current_build = &build_parameters;
    read_start_dir();
    read_source_dir(argc > 0 ? argv[0] : dos_program_path());
    graphics_open();
    // From here on a fatal error has a display to show itself on and to
    // close, and a start directory to go back to.
    fatal_exit_steps = {message_dialog, enter_dir, graphics_close};
    tile_background();
    flip_page();
    tile_background();

    if (offers_language_choice(*current_build))
        detect_language();
    else
        use_build_language();

    screen_layer.next = nullptr;
    screen_layer.paint = paint_screen;
    layers = &screen_layer;
    set_toolkit_colours();

    survey_drives();
    if (drive_count == 0) fatal_error(errNoDrive, nullptr);

    current_screen = SCREEN_DRIVES;
    layout_widgets();
    if (drive_count == 1) {
        drop_drives_button();
        // With nothing to choose, the fixed-language builds skip the drive
        // screen; the international build keeps it for the language.
        if (!offers_language_choice(*current_build)) current_screen = SCREEN_DIRECTORY;
    }
    if (offers_language_choice(*current_build)) layout_language_buttons();
    play_opening();
    run_screens();
    graphics_close();
    enter_dir(current_screen >= SCREEN_COUNT ? dest_dir : start_dir);
    return 0;
}
