/*
 * Keeps at most one Qt translator installed, swapping it when the page's language changes and
 * turning the layout direction with it.
 */
#include "shell/dialog_language.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>

#include "log/core_log.hpp"

namespace halvicor::shell {

DialogLanguage::DialogLanguage(QString translations)
    : translations_(translations.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                           : std::move(translations)) {}

DialogLanguage::~DialogLanguage() {
  // The application does not own an installed translator, so it is taken out before the member
  // frees it.
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

void DialogLanguage::apply(const QString& language) {
  if (language.isEmpty() || language == language_) return;
  // Recorded before loading, so a language without a translation is not loaded and logged again
  // when applied twice running.
  language_ = language;
  if (translator_) {
    QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
  }
  const QLocale locale(language);
  // English is what Qt's dialogs are written in: nothing to load.
  if (locale.language() != QLocale::English) {
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), translations_)) {
      QCoreApplication::installTranslator(translator.get());
      // Moving the pointer leaves the translator at the address Qt was given.
      translator_ = std::move(translator);
    } else {
      append_core_log("shell: no translation of the desktop's dialogs for " + language.toStdString());
    }
  }
  QGuiApplication::setLayoutDirection(locale.textDirection());
}

}  // namespace halvicor::shell
