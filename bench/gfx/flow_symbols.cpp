// The one symbol of the installer's flow the toolkit refers to.
#include "flow/flow.h"

volatile int16_t screen_result = 0;
