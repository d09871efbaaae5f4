// Processor access for the engine's host information: the CPUID
// instruction and the segment registers.
#pragma once

#include <cstdint>

namespace platform {

struct CpuidResult {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Runs CPUID with the leaf (and sub-leaf in ECX). False, with zeros, on a
// processor without the instruction or when the leaf is beyond the
// highest one it reports.
bool Cpuid(std::uint32_t leaf, CpuidResult& out, std::uint32_t subLeaf = 0);

enum class SegmentRegister { Ds, Cs, Ss, Es };

// The selector the segment register holds; 0 on a processor without
// segment registers.
std::uint16_t SegmentSelector(SegmentRegister which);

}  // namespace platform
