#pragma once
// The body of an asset response: a stream that decodes the asset as the engine reads it, so the
// first bytes go out at once and no buffer of the whole asset is ever built.

#include <gio/gio.h>

#include "context/assets/asset_request.h"

namespace shell::webview {

// A new stream (full reference) over the opened asset: its leading bytes, then the rest as it
// decodes; a stream that turns out damaged further on fails the read with G_IO_ERROR_INVALID_DATA.
// It is pollable and always readable, so the engine's reads (8 KiB each) are answered on the spot
// instead of each taking a trip through a worker thread, which measured slower; one read decodes
// at most a small step of input, so none holds up the main loop for long.
[[nodiscard]] GInputStream* new_asset_stream(context::assets::OpenedAsset asset);

}  // namespace shell::webview
