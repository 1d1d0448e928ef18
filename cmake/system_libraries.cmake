# The system libraries, each found once for every module, test, tool and benchmark.
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET GLOBAL glib-2.0)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET GLOBAL gio-2.0)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET GLOBAL libbrotlidec)
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET GLOBAL libbrotlienc)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET GLOBAL libcrypto)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
# The desktop shell's GUI: GTK, the web view and its HTTP types; the web process extension has its own.
pkg_check_modules(SHELL_GUI REQUIRED IMPORTED_TARGET GLOBAL gtk+-3.0 webkit2gtk-4.1 libsoup-3.0)
pkg_check_modules(WEB_EXTENSION REQUIRED IMPORTED_TARGET GLOBAL webkit2gtk-web-extension-4.1)
