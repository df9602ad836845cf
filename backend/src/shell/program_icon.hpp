#pragma once

#include <QIcon>

namespace halvicor::shell {

// The program's own icon, for its windows and its tray.
QIcon program_icon();

}  // namespace halvicor::shell
