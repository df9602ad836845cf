#pragma once

#include "app/app_handle.hpp"
#include "tunnel/sdk_abi.hpp"

namespace halvicor::tunnel {

// Handed to the SDK with every handle. The SDK may call them on any thread,
// also while another thread holds SdkState inside an export call: they take no
// lock of the program, never wait for the main thread and never throw.
void sdk_log_callback(const char* text) noexcept;
void sdk_event_callback(const sdk_abi::SdkEventRecord* record) noexcept;

// What the callbacks do, given the application handle as it stands (null: log only).
void forward_sdk_log(AppHandle* app, const char* text) noexcept;
void forward_sdk_event(AppHandle* app, const sdk_abi::SdkEventRecord* record) noexcept;

}  // namespace halvicor::tunnel
