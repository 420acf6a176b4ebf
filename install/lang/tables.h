// The message tables and the language buttons' flags; a build's parameters
// name only those it carries, so a program links no other.
#pragma once

#include <cstdint>

#include "lang/lang.h"

extern const char* const english_messages[MESSAGE_COUNT];
extern const char* const french_messages[MESSAGE_COUNT];
extern const char* const spanish_messages[MESSAGE_COUNT];
extern const char* const italian_messages[MESSAGE_COUNT];
extern const char* const german_messages[MESSAGE_COUNT];
extern const char* const dutch_messages[MESSAGE_COUNT];

extern const uint8_t flag_english[];
extern const uint8_t flag_french[];
extern const uint8_t flag_spanish[];
extern const uint8_t flag_italian[];
