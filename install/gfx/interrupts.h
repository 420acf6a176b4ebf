// The interrupt handlers graphics_open installs and graphics_close removes.
#pragma once

#include "platform/pc.h"

void timer_isr(IntFrame& frame);
void break_isr(IntFrame& frame);           // INT 23h and INT 1Bh
void critical_error_isr(IntFrame& frame);  // INT 24h

// The timer handler that was installed before ours; timer_isr continues there.
extern isr_t previous_timer_isr;
