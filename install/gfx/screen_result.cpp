// The current screen's answer, apart from the event loop: the extraction's
// harnesses stand in for the loop and still share this.
#include "gfx/input.h"

volatile int16_t screen_result;

void set_result(int16_t value) { screen_result = value; }
