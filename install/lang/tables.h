// The message tables each build links; a build names only its own.
#pragma once

#include "lang/lang.h"

extern const char* const english_messages[MESSAGE_COUNT];
extern const char* const french_messages[MESSAGE_COUNT];
extern const char* const spanish_messages[MESSAGE_COUNT];
extern const char* const italian_messages[MESSAGE_COUNT];
extern const char* const german_messages[MESSAGE_COUNT];
extern const char* const dutch_messages[MESSAGE_COUNT];
