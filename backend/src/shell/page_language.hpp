#pragma once

#include <QWebEnginePage>
#include <functional>

#include "shell/dialog_language.hpp"

namespace halvicor::shell {

// Reads the language the page is shown in (its document's `lang`, which the
// page sets whenever its language changes) and makes it the language of the
// desktop's dialogs; then runs `then`. Neither happens when the page cannot
// answer because it is going away.
void follow_page_language(QWebEnginePage& page, DialogLanguage& dialogs, std::function<void()> then = {});

}  // namespace halvicor::shell
