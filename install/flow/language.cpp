/*
 * Chooses the language and keeps what depends on it in step: language_index, the message table,
 * the Quit and Continue labels and the pressed flag button. set_language changes that state
 * without painting; select_language adds the repaint, and cycle_language skips to the next
 * language the build carries before calling it. layout_language_buttons has to run after the first
 * choice, because it marks the button that matches language_index.
 */
#include "flow/language.h"

#include "flow/screens.h"
#include "gfx/widgets.h"
#include "platform/pc.h"
#include "spine/state.h"

namespace {

enum : int16_t { COUNTRY_FRANCE = 33,
                 COUNTRY_SWITZERLAND = 41,
                 COUNTRY_SPAIN = 34,
                 COUNTRY_ITALY = 39 };

bool dos_knows_country() {
    Regs r;
    r.ax = 0x3000;
    int86(0x21, r);
    uint8_t major = reg_lo(r.ax);
    uint8_t minor = reg_hi(r.ax);
    // DOS returns the major version in AL and the minor in AH; call 65h came with 3.30, so 3.20
    // fails and 5.0 passes.
    return major > 3 || (major == 3 && minor >= 30);
}

void set_labels() {
    quit_button.data = messages[MSG_QUIT];
    continue_button.data = messages[MSG_CONTINUE];
}

}  // namespace

void detect_language() {
    int16_t language = LANG_ENGLISH;
    if (dos_knows_country()) {
        uint8_t info[5] = {};
        Regs r;
        r.ax = 0x6501;
        r.bx = 0xFFFF;
        r.dx = 0xFFFF;
        r.cx = sizeof info;
        int86x(0x21, r, info);
        if (!(r.flags & FLAG_CARRY)) {
            // The reply is an id byte, a length word, then the country as a little-endian word:
            // bytes 33 and 0 give 33.
            int16_t country = static_cast<int16_t>(info[3] | info[4] << 8);
            if (country == COUNTRY_FRANCE || country == COUNTRY_SWITZERLAND)
                language = LANG_FRENCH;
            else if (country == COUNTRY_SPAIN)
                language = LANG_SPANISH;
            else if (country == COUNTRY_ITALY)
                language = LANG_ITALIAN;
        }
    }
    set_language(language);
}

void set_language(int16_t n) {
    language_index = n;
    messages = current_build->language_tables[n];
    set_labels();
    for (Widget& button : language_buttons) {
        if (button.arg == n)
            button.flags |= WF_DOWN;
        else
            button.flags &= static_cast<uint16_t>(~WF_DOWN);
    }
}

void select_language(int16_t n) {
    set_language(n);
    screen_changed();
    refresh_screen();
}

void cycle_language(int16_t delta) {
    do {
        // Adding LANGUAGE_COUNT keeps a step of -1 from 0 non-negative, and a build with one
        // language comes round to it again.
        language_index = static_cast<int16_t>((language_index + delta + LANGUAGE_COUNT) % LANGUAGE_COUNT);
    } while (!carries_language(*current_build, language_index));
    select_language(language_index);
}

void layout_language_buttons() {
    int16_t i = 0;
    Widget* previous = nullptr;
    for (int16_t language = 0; language < LANGUAGE_COUNT && i < LANGUAGE_BUTTONS; ++language) {
        if (!carries_language(*current_build, language)) continue;
        Widget& button = language_buttons[i];
        button.x = static_cast<int16_t>(72 + 144 * i);
        button.arg = language;
        if (language == language_index)
            button.flags |= WF_DOWN;
        else
            button.flags &= static_cast<uint16_t>(~WF_DOWN);
        if (previous) previous->next = &button;
        previous = &button;
        ++i;
    }
    language_button_count = i;
    if (previous) previous->next = &drive_list_widget;
}

void use_build_language() {
    language_index = first_language(*current_build);
    messages = current_build->language_tables[language_index];
    set_labels();
}
