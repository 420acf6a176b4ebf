// What a CPU access to video memory needs, worked out once per register
// write (the accesses themselves are inline in vga.h), and the planes handed
// out one by one.
#include "platform/vga/vga.h"

namespace kt {

void Vga::derive_access() {
    using F = vga::GraphicsController::Function;
    const bool logic = gc_.function != F::REPLACE;
    switch (gc_.write_mode) {
    case 0: write_op_ = logic ? WriteOp::MODE0_LOGIC : WriteOp::MODE0; break;
    case 1: write_op_ = WriteOp::MODE1; break;
    case 2: write_op_ = WriteOp::MODE2; break;
    default: write_op_ = logic ? WriteOp::MODE3_LOGIC : WriteOp::MODE3; break;
    }
    shown_start_ = crtc_.start_address();
    // 350 rows of 80 bytes.
    shown_span_ = mode_ == 0x10 && seq_.write_planes ? 28000 : 0;
}

const uint8_t* Vga::plane(int index) const {
    if (index < 0 || index > 3) return nullptr;
    if (!plane_copy_) plane_copy_ = std::make_unique<std::array<std::array<uint8_t, 65536>, 4>>();
    if (plane_copy_stale_) {
        auto& copy = *plane_copy_;
        for (size_t i = 0; i < memory_.size(); ++i)
            for (int p = 0; p < 4; ++p) copy[p][i] = vga::lane(memory_[i], p);
        plane_copy_stale_ = false;
    }
    return (*plane_copy_)[index].data();
}

}  // namespace kt
