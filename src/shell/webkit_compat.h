#pragma once
// Every WebKitGTK version check of the shell lives here. The shell needs the 4.1 API of
// WebKitGTK 2.40 or newer: request methods, headers and bodies of custom-scheme requests, scheme
// responses with status and headers, calls of page functions with arguments, and script message
// handlers with reply registered in a script world of their own.

#include <webkit2/webkit2.h>

#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "the shell needs WebKitGTK 2.40 or newer (4.1 API)"
#endif
