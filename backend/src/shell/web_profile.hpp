#pragma once

#include <QWebEngineProfile>
#include <filesystem>
#include <memory>

namespace halvicor::shell {

class AppSchemeHandler;

// The web view's own folder inside the per-user data folder, beside the page's
// store file.
inline constexpr char kWebViewFolder[] = "webview";

// The web view's profile, kept on disk under `data_folder` so that the page's
// local storage, cache and cookies outlive a run. It serves the embedded page
// through `scheme` and puts the web channel's client script into every
// document. Every page made on it must be deleted before it is.
std::unique_ptr<QWebEngineProfile> make_web_profile(const std::filesystem::path& data_folder, AppSchemeHandler& scheme);

}  // namespace halvicor::shell
