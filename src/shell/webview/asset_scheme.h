#pragma once
// Serves the page's requests under the app scheme: IPC posts go to the bridge, everything else
// to the embedded assets, found and started off the main thread and decoded in small steps as the
// engine reads them, so a large asset never stalls the window.

#include "context/assets/asset_table.h"
#include "webkit_compat.h"

namespace shell::webview {

// Answers from the table through the request resolution, with the asset's content type and no
// content-security policy; a request the table cannot serve fails as not found.
void serve_asset(WebKitURISchemeRequest* request, const context::assets::AssetTable& table);

}  // namespace shell::webview
