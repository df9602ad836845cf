#pragma once

#include <QWidget>

#include "facilities/facility_host.hpp"

namespace halvicor::shell {

// "dialog|open": the system's dialog for one existing file, offered through
// the named extension filters the page gives ({name, extensions}), or, with
// `directory`, for one folder. Answers the chosen path, or null when the
// dialog is cancelled. The dialog is modal to `parent` and does not block the
// event loop while it waits.
void register_file_dialog(facilities::FacilityHost& host, QWidget& parent);

}  // namespace halvicor::shell
