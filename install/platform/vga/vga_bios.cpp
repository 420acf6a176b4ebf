// Power-on state and the video BIOS services: mode set loads each register
// block with the values of the mode, the palette services go straight to the
// attribute controller and the DAC.
#include <algorithm>

#include "platform/vga/vga.h"

namespace kt {

namespace {

struct ModeRegisters {
    uint8_t mode;
    uint8_t misc;
    std::array<uint8_t, vga::Sequencer::COUNT> seq;
    std::array<uint8_t, vga::GraphicsController::COUNT> gc;
    std::array<uint8_t, vga::Crtc::COUNT> crtc;
    std::array<uint8_t, vga::AttributeController::COUNT> attr;
};

// The two modes the machine offers: 640x350 16-colour graphics and 80x25 text.
constexpr ModeRegisters MODES[] = {
    {0x10, 0xA3, {0x03, 0x01, 0x0F, 0x00, 0x06}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF}, {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x83, 0x85, 0x5D, 0x28, 0x0F, 0x63, 0xBA, 0xE3, 0xFF}, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x01, 0x00, 0x0F, 0x00, 0x00}},
    {0x03, 0x67, {0x03, 0x00, 0x03, 0x00, 0x02}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF}, {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF}, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00}},
};

const ModeRegisters* find_mode(uint8_t mode) {
    for (const ModeRegisters& m : MODES)
        if (m.mode == mode) return &m;
    return nullptr;
}

}  // namespace

Vga::Vga() {
    load_mode_registers(0x03);
    dac_.load_default();
}

void Vga::load_mode_registers(uint8_t mode) {
    const ModeRegisters* m = find_mode(mode);
    mode_ = m->mode;
    misc_ = m->misc;
    seq_.load(m->seq);
    seq_.index = 0;
    gc_.load(m->gc);
    gc_.index = 0;
    crtc_.load(m->crtc);
    crtc_.index = 0;
    attr_.load(m->attr);
    derive_access();
}

// AL bit 7 asks the BIOS to keep video memory; a mode the machine lacks
// changes nothing.
void Vga::set_mode(uint8_t mode) {
    const uint8_t number = mode & 0x7F;
    if (!find_mode(number)) return;
    load_mode_registers(number);
    dac_.load_default();
    if (!(mode & 0x80))
        memory_.fill(0);
}

void Vga::set_palette_registers(const uint8_t table[17]) {
    if (!table) return;
    for (int i = 0; i < 16; ++i) attr_.regs[i] = table[i] & 0x3F;
    attr_.regs[vga::AttributeController::OVERSCAN] = table[16];
}

void Vga::set_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb) {
    if (!rgb || first >= 256) return;
    const int n = std::min<int>(count, 256 - first);
    for (int i = 0; i < n * 3; ++i) dac_.rgb[first * 3 + i] = rgb[i] & 0x3F;
}

uint8_t Vga::dac(int reg, int component) const {
    if (reg < 0 || reg > 255 || component < 0 || component > 2) return 0;
    return dac_.rgb[reg * 3 + component];
}

uint8_t Vga::palette_register(int index) const {
    if (index < 0 || index > 16) return 0;
    return attr_.regs[index == 16 ? vga::AttributeController::OVERSCAN : index];
}

}  // namespace kt
