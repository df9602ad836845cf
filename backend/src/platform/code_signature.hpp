#pragma once

#include "platform/held_file.hpp"

namespace halvicor::platform {

// Whether the file carries a valid Authenticode signature that chains to a
// trusted root, checked without any user interface or network fetch.
//
// Windows asks the system's trust check. Linux has none, so the file is checked
// with osslsigncode against the certificates named by the environment variable
// HALVICOR_CODE_SIGNING_ROOTS (a PEM file; the system's CA bundle when unset).
bool code_signature_trusted(const HeldFile& file);

}  // namespace halvicor::platform
