#pragma once

#include <memory>
#include <string_view>

#include "platform/child_process.hpp"
#include "proxy/recent_lines.hpp"

namespace halvicor::proxy {

// Starts a detached thread that logs each non-blank line of `pipe` as
// "[{tag}] {line}" and keeps it in `ring`, until the stream ends or fails.
// `tag` must outlive the thread (a literal).
void start_output_reader(platform::PipeEnd pipe, std::string_view tag, std::shared_ptr<RecentLines> ring);

}  // namespace halvicor::proxy
