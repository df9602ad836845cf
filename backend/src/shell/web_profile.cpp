#include "shell/web_profile.hpp"

#include <QFile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "shell/app_scheme.hpp"

namespace halvicor::shell {
namespace {

// The web channel's client script ships inside Qt; it is put into the page at
// document creation so that the page never loads it from anywhere.
QWebEngineScript web_channel_script() {
  QFile file(":/qtwebchannel/qwebchannel.js");
  file.open(QIODevice::ReadOnly);
  QWebEngineScript script;
  script.setName("qwebchannel");
  script.setSourceCode(QString::fromUtf8(file.readAll()));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  return script;
}

QString folder_text(const std::filesystem::path& folder) { return QString::fromStdU16String(folder.u16string()); }

}  // namespace

std::unique_ptr<QWebEngineProfile> make_web_profile(const std::filesystem::path& data_folder,
                                                    AppSchemeHandler& scheme) {
  const auto folder = data_folder / kWebViewFolder;
  // A named profile is kept on disk; the engine's own default would place it
  // in the system's cache and data folders instead of beside the store file.
  auto profile = std::make_unique<QWebEngineProfile>(QString(kWebViewFolder));
  profile->setPersistentStoragePath(folder_text(folder));
  // Nothing the engine fetches is worth keeping: the page comes from the
  // program and the account service is reached through the http facility.
  // A cache on disk would only be made, at a cost, on the way to the first paint.
  profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile->installUrlSchemeHandler(kAppScheme, &scheme);
  profile->scripts()->insert(web_channel_script());
  return profile;
}

}  // namespace halvicor::shell
