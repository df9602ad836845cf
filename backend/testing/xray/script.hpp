#pragma once

#include <string_view>

namespace standin {

// Plays what a test scripted for one command ("RUN", "API" or "VERSION")
// through HALVICOR_XRAY_{COMMAND}_*, in this order:
//   DELAY_MS  wait this many milliseconds
//   STDOUT    write these bytes to standard output, as given
//   STDERR    write these bytes to standard error, as given
//   EXIT      exit at once with this code
//   HANG      (any value) do nothing more until killed
// Returns only when neither EXIT nor HANG is set: the command then does its work.
void play_script(std::string_view command);

}  // namespace standin
