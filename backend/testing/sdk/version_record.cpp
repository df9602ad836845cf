// A fixed file-info record as a Windows version resource holds it, built into
// the stand-in so that the program's version reader finds the file version.
#include <cstdint>

#ifndef STANDIN_VERSION_MS
#error "STANDIN_VERSION_MS and STANDIN_VERSION_LS name the file version"
#endif

extern "C" __attribute__((used, visibility("default"), section(".halvicor_version"), aligned(4)))
const std::uint32_t halvicor_standin_version_record[13] = {
    0xFEEF04BDU,         // signature
    0x00010000U,         // structure version
    STANDIN_VERSION_MS,  // file version: major << 16 | minor
    STANDIN_VERSION_LS,  // file version: build << 16 | revision
    STANDIN_VERSION_MS,  // product version
    STANDIN_VERSION_LS,
    0x3FU,        // flags mask
    0U,           // flags
    0x00040004U,  // operating system: 32-bit Windows on NT
    0x2U,         // file type: dynamic-link library
    0U,           // subtype
    0U,           // date, high
    0U,           // date, low
};
