#pragma once

#include <QString>
#include <QTranslator>
#include <memory>

namespace halvicor::shell {

// The desktop's own dialogs (open, folder, save, the web view's file chooser)
// speak the page's language and run in its direction, so a Persian page does
// not open an English, left-to-right dialog. Qt's own translation of its
// dialogs is installed for the whole program, and the program's layout
// direction follows the language, for every dialog opened from then on.
class DialogLanguage {
 public:
  // `translations` is the folder of Qt's translation files; by default the
  // one Qt was installed with.
  explicit DialogLanguage(QString translations = {});
  ~DialogLanguage();
  DialogLanguage(const DialogLanguage&) = delete;
  DialogLanguage& operator=(const DialogLanguage&) = delete;

  // `language` is the page's language code ("fa", "en"). Applying the same
  // language again changes nothing; a language Qt has no translation for
  // leaves the dialogs in English, still in that language's direction.
  void apply(const QString& language);

  [[nodiscard]] const QString& language() const noexcept { return language_; }

 private:
  QString translations_;
  QString language_;
  std::unique_ptr<QTranslator> translator_;
};

}  // namespace halvicor::shell
