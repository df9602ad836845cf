/*
 * Takes one "dialog|open" call from its arguments to its answer. The arguments are read into a
 * request first, and a wrong one throws ArgError before anything shows. A scripted answer ends the
 * call at once; otherwise `prepare` decides when the dialog opens, and the dialog's finished
 * signal sends the answer.
 */
#include "shell/file_dialog.hpp"

#include <QFileDialog>
#include <algorithm>
#include <cctype>

#include "app/command_args.hpp"
#include "shell/dialog_script.hpp"

namespace halvicor::shell {
namespace {

using nlohmann::json;

constexpr std::string_view kOperation = "dialog|open";

struct OpenRequest {
  bool folder = false;
  QString title;
  QStringList filters;  // "Executable (*.exe)"
};

// An extension becomes part of a file pattern; only letters and digits keep
// it from widening the pattern (as "*" or "exe *" would).
bool is_plain_extension(const std::string& extension) {
  // The dot is refused too, so "tar.gz" fails. The cast is needed because std::isalnum is
  // undefined for a negative char.
  return !extension.empty() && std::all_of(extension.begin(), extension.end(),
                                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

QString filter_text(const json& filter) {
  if (!filter.is_object()) throw ArgError(invalid_args_text("filters", kOperation, "a filter must be an object"));
  auto name = read_arg<std::string>(filter, "name", kOperation);
  auto extensions = read_arg<std::vector<std::string>>(filter, "extensions", kOperation);
  if (extensions.empty()) throw ArgError(invalid_args_text("filters", kOperation, "a filter needs an extension"));
  QStringList patterns;
  for (const auto& extension : extensions) {
    if (!is_plain_extension(extension)) {
      throw ArgError(invalid_args_text("filters", kOperation, "not a plain extension: " + extension));
    }
    patterns << "*." + QString::fromStdString(extension);
  }
  // The name "Images" with "png" and "jpg" gives "Images (*.png *.jpg)", the form in which
  // QFileDialog takes a name filter.
  return QString::fromStdString(name) + " (" + patterns.join(' ') + ")";
}

OpenRequest read_request(const json& args) {
  if (read_optional_arg<bool>(args, "multiple", kOperation).value_or(false)) {
    throw ArgError(invalid_args_text("multiple", kOperation, "only one file or folder can be chosen"));
  }
  OpenRequest request;
  request.folder = read_optional_arg<bool>(args, "directory", kOperation).value_or(false);
  request.title = QString::fromStdString(read_optional_arg<std::string>(args, "title", kOperation).value_or(""));
  auto filters = args.find("filters");
  // Filters apply to files alone: for a folder they are not even read, and null counts as none
  // given.
  if (!request.folder && filters != args.end() && !filters->is_null()) {
    if (!filters->is_array()) throw ArgError(invalid_args_text("filters", kOperation, "expected a list of filters"));
    for (const auto& filter : *filters) request.filters << filter_text(filter);
  }
  return request;
}

CommandReply path_reply(const QString& path) {
  return path.isEmpty() ? CommandReply(json(nullptr)) : CommandReply(json(path.toStdString()));
}

void show_dialog(QWidget& parent, const OpenRequest& request, Responder respond) {
  auto* dialog = new QFileDialog(&parent, request.title);
  // Without this, each closed dialog would stay in memory until its parent goes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  if (request.folder) {
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!request.filters.isEmpty()) dialog->setNameFilters(request.filters);
  }
  // The dialog is the connection's context: while the answer runs, it is alive.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, respond = std::move(respond)](int result) {
    // value(0) gives an empty text for an empty list, where indexing would be out of range;
    // path_reply turns that into null, as for a cancel.
    respond(path_reply(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString()));
  });
  dialog->open();
}

}  // namespace

void register_file_dialog(facilities::FacilityHost& host, QWidget& parent, PrepareDialog prepare) {
  host.add(std::string(kOperation),
           [&parent, prepare = std::move(prepare)](const json& args, const Responder& respond) {
             // Read before the script is asked, so wrong arguments fail in a scripted run as well.
             auto request = read_request(args);
             const auto kind = request.folder ? DialogKind::folder : DialogKind::file;
             // This tests whether there is an answer, not whether it has text: a scripted cancel
             // is an empty text, enters here and answers null.
             if (auto scripted = scripted_dialog_answer(kind, request.filters.join(";;"))) {
               respond(path_reply(*scripted));
               return;
             }
             // The closure owns its request and a copy of the responder, because `prepare` may
             // call it after this handler has returned. Only `parent` is held by reference and
             // must still exist then.
             prepare([&parent, request = std::move(request), respond] { show_dialog(parent, request, respond); });
           });
}

}  // namespace halvicor::shell
