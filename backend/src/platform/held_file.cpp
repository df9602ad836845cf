/*
 * Moving a held file leaves kNone behind, so one object owns the handle; assignment first closes
 * the file held until then.
 */
#include "platform/held_file.hpp"

#include <utility>

namespace halvicor::platform {

HeldFile::HeldFile(HeldFile&& other) noexcept
    : path_(std::move(other.path_)), native_(std::exchange(other.native_, kNone)) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    close();
    path_ = std::move(other.path_);
    native_ = std::exchange(other.native_, kNone);
  }
  return *this;
}

}  // namespace halvicor::platform
