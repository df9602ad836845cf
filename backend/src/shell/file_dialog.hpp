#pragma once

#include <QWidget>
#include <functional>

#include "facilities/facility_host.hpp"

namespace halvicor::shell {

// "dialog|open": the system's dialog for one existing file, offered through
// the named extension filters the page gives ({name, extensions}), or, with
// `directory`, for one folder. Answers the chosen path, or null when the
// dialog is cancelled. The dialog is modal to `parent` and does not block the
// event loop while it waits. `prepare` runs before each dialog shows and
// calls its argument once the dialogs speak the page's language.
using PrepareDialog = std::function<void(std::function<void()> show)>;
void register_file_dialog(facilities::FacilityHost& host, QWidget& parent, PrepareDialog prepare);

}  // namespace halvicor::shell
