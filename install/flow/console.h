// A plain-text account of what the screens show, written to DOS's standard
// output, so that runs without a monitor (unattended installs, tests) can be
// followed. Texts are code page 437; the panel's "/n" marks become line ends.
#pragma once

void console_write(const char* text);
void console_line(const char* text);
void console_panel(const char* text);
