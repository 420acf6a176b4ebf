// Program state shared by every part of the installer.
#include "flow/flow.h"

volatile int16_t screen_result;
int16_t current_screen;
char start_dir[PATH_SIZE];
char source_dir[PATH_SIZE];
char dest_dir[PATH_SIZE];
char panel_text[4096];
int16_t install_size;

void set_result(int16_t value) { screen_result = value; }
