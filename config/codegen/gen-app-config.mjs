// Writes the application configuration record, the Windows application
// manifest and the version resource from config/app.json and
// config/permissions.json, with the update addresses of the brand file.
//   node gen-app-config.mjs <config dir> <output dir> <brand.json>
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { updaterEndpoints } from './brand-hosts.mjs';
import { writeIfChanged } from './write-if-changed.mjs';

const [, , configDir, outDir, brandFile] = process.argv;
const app = JSON.parse(readFileSync(join(configDir, 'app.json'), 'utf8'));
const permissions = JSON.parse(readFileSync(join(configDir, 'permissions.json'), 'utf8'));
const brand = JSON.parse(readFileSync(brandFile, 'utf8'));

const str = (text) => JSON.stringify(String(text));
const list = (items) => `{${items.map(str).join(', ')}}`;
const num = (n) => {
  if (typeof n !== 'number' || !Number.isFinite(n)) throw new Error(`not a number: ${n}`);
  return Number.isInteger(n) ? `${n}.0` : String(n);
};
const bool = (b) => {
  if (typeof b !== 'boolean') throw new Error(`not a boolean: ${b}`);
  return String(b);
};

const { identity, window: w, updater, bundle, build, manifest } = app;
if (updater.endpoints !== undefined) {
  throw new Error('config/app.json: the update addresses come from frontend/brand.json; remove updater.endpoints');
}
const endpoints = updaterEndpoints(brand);
if (!/^\d+\.\d+\.\d+$/.test(identity.version)) throw new Error('version must be major.minor.patch');

const windowFields = [
  ['label', str(w.label)], ['url', str(w.url)], ['title', str(w.title)],
  ['width', num(w.width)], ['height', num(w.height)], ['min_width', num(w.minWidth)], ['min_height', num(w.minHeight)],
  ['decorations', bool(w.decorations)], ['resizable', bool(w.resizable)], ['maximizable', bool(w.maximizable)],
  ['minimizable', bool(w.minimizable)], ['closable', bool(w.closable)], ['focus', bool(w.focus)],
  ['visible', bool(w.visible)], ['fullscreen', bool(w.fullscreen)], ['maximized', bool(w.maximized)],
  ['transparent', bool(w.transparent)], ['always_on_top', bool(w.alwaysOnTop)],
  ['always_on_bottom', bool(w.alwaysOnBottom)], ['visible_on_all_workspaces', bool(w.visibleOnAllWorkspaces)],
  ['content_protected', bool(w.contentProtected)], ['skip_taskbar', bool(w.skipTaskbar)],
  ['drag_drop_enabled', bool(w.dragDropEnabled)],
];

const grants = Object.entries(permissions.grants)
  .map(([facility, ops]) => `      {${str(facility)}, ${list(ops)}},`)
  .join('\n');
const scopes = Object.entries(permissions.scopes)
  .map(([facility, patterns]) => `      {${str(facility)}, ${list(patterns)}},`)
  .join('\n');

const source = `// Generated from config/app.json, config/permissions.json and the update
// addresses of frontend/brand.json by config/codegen/gen-app-config.mjs. Do not edit.
#include "app/app_config.hpp"

namespace halvicor {

AppConfig build_app_config() {
  AppConfig config;
  config.identifier = ${str(identity.identifier)};
  config.product_name = ${str(identity.productName)};
  config.version = ${str(identity.version)};
  config.description = ${str(identity.description)};
  config.company = ${str(identity.company)};
${windowFields.map(([k, v]) => `  config.window.${k} = ${v};`).join('\n')}
  config.dev_url = ${str(build.devUrl)};
  config.bundle_icons = ${list(bundle.icons)};
  config.external_bin = ${list(bundle.externalBin)};
  config.updater_endpoints = ${list(endpoints)};
  config.updater_pubkey = ${str(updater.pubkey)};
  config.permissions.windows = ${list(permissions.windows)};
  config.permissions.grants = {
${grants}
  };
  config.permissions.scopes = {
${scopes}
  };
  return config;
}

}  // namespace halvicor
`;

const exeName = `${identity.productName}.exe`;
const manifestXml = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="${identity.identifier}" version="${identity.version}.0" processorArchitecture="amd64"/>
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="${manifest.commonControlsVersion}" processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">
    <security>
      <requestedPrivileges>
        <requestedExecutionLevel level="${manifest.executionLevel}" uiAccess="${manifest.uiAccess}"/>
      </requestedPrivileges>
    </security>
  </trustInfo>
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">${manifest.dpiAware}</dpiAware>
      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">${manifest.dpiAwareness}</dpiAwareness>
    </windowsSettings>
  </application>
</assembly>
`;

const [major, minor, patch] = identity.version.split('.');
const versionRc = `// Generated from config/app.json by config/codegen/gen-app-config.mjs. Do not edit.
#include <winver.h>

1 ICON "icon.ico"
1 24 "${exeName}.manifest"

VS_VERSION_INFO VERSIONINFO
FILEVERSION ${major},${minor},${patch},0
PRODUCTVERSION ${major},${minor},${patch},0
FILEFLAGSMASK 0x3fL
FILEFLAGS 0x0L
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
FILESUBTYPE 0x0L
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904b0"
    BEGIN
      VALUE "CompanyName", ${str(identity.company)}
      VALUE "FileDescription", ${str(identity.productName)}
      VALUE "FileVersion", ${str(identity.version)}
      VALUE "InternalName", ${str(identity.productName)}
      VALUE "OriginalFilename", ${str(exeName)}
      VALUE "ProductName", ${str(identity.productName)}
      VALUE "ProductVersion", ${str(identity.version)}
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
`;

writeIfChanged(join(outDir, 'app', 'app_config.gen.cpp'), source);
writeIfChanged(join(outDir, 'windows', `${exeName}.manifest`), manifestXml);
writeIfChanged(join(outDir, 'windows', 'version.rc'), versionRc);
