/*
 * Answers a dialog from a test's JSON file instead of a person. The file is read anew for each
 * dialog, and the entry for the dialog's kind is checked against the disk before it is used. Each
 * outcome is logged, and an answer that fails the check counts as a cancelled dialog.
 */
#include "shell/dialog_script.hpp"

#ifdef HALVICOR_TEST_HOOKS

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "log/core_log.hpp"

namespace halvicor::shell {
namespace {

const char* kind_name(DialogKind kind) {
  switch (kind) {
    case DialogKind::file:
      return "file";
    case DialogKind::folder:
      return "folder";
    case DialogKind::chooser:
      return "chooser";
    case DialogKind::save:
      return "save";
  }
  return "?";
}

// A scripted answer must be one a person could have given in the real dialog:
// an existing file, an existing folder, or a new name in an existing folder.
bool could_be_chosen(DialogKind kind, const QString& path) {
  const QFileInfo info(path);
  if (!info.isAbsolute()) return false;
  switch (kind) {
    case DialogKind::file:
    case DialogKind::chooser:
      return info.isFile();
    case DialogKind::folder:
      return info.isDir();
    case DialogKind::save:
      // To save, /tmp/new.txt passes when /tmp exists, whether or not the file does; /tmp itself
      // fails.
      return !info.isDir() && info.dir().exists();
  }
  return false;
}

}  // namespace

std::optional<QString> scripted_dialog_answer(DialogKind kind, const QString& asked) {
  const QString script_path = qEnvironmentVariable("HALVICOR_TEST_DIALOG_ANSWERS");
  // Only here does the real dialog get its turn; every later return is an answer.
  if (script_path.isEmpty()) return std::nullopt;
  const std::string what = std::string("dialog: scripted ") + kind_name(kind) + " (" + asked.toStdString() + ")";

  QFile file(script_path);
  QJsonObject answers;
  // A file that cannot be opened or parsed leaves no answers, which ends as a cancel below.
  if (file.open(QIODevice::ReadOnly)) answers = QJsonDocument::fromJson(file.readAll()).object();
  const QString path = answers.value(QString::fromLatin1(kind_name(kind))).toString();
  if (path.isEmpty()) {
    append_core_log(what + " cancelled");
    return QString();
  }
  if (!could_be_chosen(kind, path)) {
    append_core_log(what + " cancelled: " + path.toStdString() + " cannot be chosen");
    return QString();
  }
  append_core_log(what + " answered " + path.toStdString());
  return path;
}

}  // namespace halvicor::shell

#endif
