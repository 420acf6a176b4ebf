// Every toolkit test starts from a machine just powered on and a display
// just opened, with the start-up colours.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "fake_machine.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/input.h"
#include "gfx/widgets.h"

namespace gfx_test {

// Ends whatever press an earlier test left captured, before its widgets go.
void forget_press();

void open_display(bool mouse = true);

// All 640x350 colour indexes of a page.
std::vector<uint8_t> page_pixels(uint16_t page);

// Gives every pixel of the draw page a colour of its own pattern (vertical
// stripes of all 16 colours), so latch faults show.
void stripe_page();
uint8_t stripe_colour(int x);

class GfxTest : public ::testing::Test {
protected:
    void SetUp() override { open_display(); }
};

class GfxNoMouseTest : public ::testing::Test {
protected:
    void SetUp() override { open_display(false); }
};

}  // namespace gfx_test
