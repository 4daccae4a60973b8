#include "pc/render/present_kernels.h"

namespace pc {

// In present_kernels_x86.cpp on x86; elsewhere there are none.
#if defined(__x86_64__) || defined(__i386__)
const PresentKernels* ssse3_present_kernels();
const PresentKernels* avx2_present_kernels();
#else
static const PresentKernels* ssse3_present_kernels() { return nullptr; }
static const PresentKernels* avx2_present_kernels() { return nullptr; }
#endif

void ColourTable::set(int index, uint32_t value)
{
    pixel[index] = value;
    for (int b = 0; b < 4; ++b) plane[b][index] = static_cast<uint8_t>(value >> (8 * b));  // little-endian bytes
}

std::vector<const PresentKernels*> available_present_kernels()
{
    std::vector<const PresentKernels*> all;
    for (const PresentKernels* k : {ssse3_present_kernels(), avx2_present_kernels()})
        if (k != nullptr) all.push_back(k);
    return all;
}

const PresentKernels* best_present_kernels()
{
    static const PresentKernels* best = [] {
        const auto all = available_present_kernels();
        return all.empty() ? nullptr : all.back();
    }();
    return best;
}

}  // namespace pc
