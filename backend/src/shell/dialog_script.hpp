#pragma once

#include <QString>
#include <optional>

namespace halvicor::shell {

// The program's dialogs that a person answers: the file and folder dialogs of
// the page's file dialog facility, the web view's own file chooser and the
// save dialog of a download.
enum class DialogKind { file, folder, chooser, save };

// A test of the real program has no person to answer a dialog. Builds with
// test hooks read the answer from the JSON file that HALVICOR_TEST_DIALOG_ANSWERS
// names, looked up by the dialog's kind ("file", "folder", "chooser", "save")
// each time a dialog would open. Nothing: show the real dialog. An empty text:
// the dialog was cancelled. Otherwise the chosen path.
// A Release build has no such hook: the real dialog always shows.
#ifdef HALVICOR_TEST_HOOKS
std::optional<QString> scripted_dialog_answer(DialogKind kind, const QString& asked);
#else
inline std::optional<QString> scripted_dialog_answer(DialogKind /*kind*/, const QString& /*asked*/) {
  return std::nullopt;
}
#endif

}  // namespace halvicor::shell
