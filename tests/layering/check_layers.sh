#!/usr/bin/env bash
# Lower layers never include higher ones: the pure modules (context, start-up helpers, save transaction, dispatcher,
# access control, globs, IPC records, runtime scope) include no GTK, GDK, WebKit or libsoup header,
# and the built-in context includes nothing of the host library. Headers of ours that reach GTK cannot
# slip in either: the pure libraries link no GTK target, so its headers are not on their path.
set -euo pipefail
src="${1:?usage: check_layers.sh <src dir>}"
cd "$src"
status=0
pure=(context lib/pdf_save_transaction lib/dispatcher lib/startup shell/acl shell/glob shell/app_handle.h shell/file_descriptor.h shell/ipc shell/main_loop shell/plugins/fs shell/plugins/store shell/plugins/opener shell/gate shell/bridge/memory_file.h shell/bridge/memory_file.cpp shell/bridge/texts.h shell/bridge/answer_encoding.h shell/bridge/answer_encoding.cpp shell/bridge/call_intake.h shell/bridge/call_intake.cpp shell/web_extension/byte_message.h shell/window/dropped_paths.h shell/window/dropped_paths.cpp shell/core/arguments.cpp shell/core/arguments.h shell/core/atomic_file.cpp shell/core/atomic_file.h shell/core/base_directories.cpp shell/core/base_directories.h shell/core/geometry.cpp shell/core/geometry.h shell/core/path_text.cpp shell/core/path_text.h shell/core/resource_table.cpp shell/core/resource_table.h shell/plugins/dialog/dialog_requests.h shell/plugins/dialog/dialog_requests.cpp shell/plugins/dialog/portal_options.h shell/plugins/dialog/portal_options.cpp lib/second_launch/handover_text.cpp lib/second_launch/handover_text.h lib/second_launch/standard_output.cpp lib/second_launch/standard_output.h shell/plugins/single_instance/bus_identity.cpp shell/plugins/single_instance/bus_identity.h)
existing=()
for path in "${pure[@]}"; do [[ -e "$path" ]] && existing+=("$path"); done
if [[ ${#existing[@]} -gt 0 ]]; then
  if hits=$(grep -rnE '#\s*include\s*[<"](gtk/|gdk/|webkit|libsoup/|JavaScriptCore/|jsc/)' "${existing[@]}"); then
    echo "pure modules include GUI headers:"; echo "$hits"; status=1
  fi
fi
if [[ -d context ]] && hits=$(grep -rnE '#\s*include\s*"lib/' context); then
  echo "the built-in context includes the host library:"; echo "$hits"; status=1
fi
exit $status
