#include "shell/page_language.hpp"

#include <QVariant>
#include <QWebEngineScript>

namespace halvicor::shell {

void follow_page_language(QWebEnginePage& page, DialogLanguage& dialogs, std::function<void()> then) {
  // The script's own world: the page's scripts cannot stand in for the answer.
  page.runJavaScript(QStringLiteral("document.documentElement.lang"), QWebEngineScript::ApplicationWorld,
                     [&dialogs, then = std::move(then)](const QVariant& answer) {
                       // An invalid answer comes while the page is being destroyed.
                       if (!answer.isValid()) return;
                       dialogs.apply(answer.toString());
                       if (then) then();
                     });
}

}  // namespace halvicor::shell
