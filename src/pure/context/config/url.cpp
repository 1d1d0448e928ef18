/*
 * Wraps GLib's URI parser and copies the parsed pieces into a Url. Each GLib resource is owned by
 * a unique_ptr with its matching release function, so it is freed on both the error and the
 * success path.
 */
#include <glib.h>

#include <memory>

#include "context/config/app_configuration.h"

namespace context {
namespace {

struct UriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GFree {
  void operator()(char* text) const { g_free(text); }
};

}  // namespace

std::expected<Url, std::string> parse_url(std::string_view text) {
  // g_uri_parse reads a NUL-terminated C string, which a string_view need not end with.
  const std::string terminated(text);
  GError* raw_error = nullptr;
  const std::unique_ptr<GUri, UriUnref> uri(g_uri_parse(terminated.c_str(), G_URI_FLAGS_NONE, &raw_error));
  const std::unique_ptr<GError, ErrorFree> error(raw_error);
  if (!uri) return std::unexpected(std::string(error ? error->message : "invalid URL"));

  const std::unique_ptr<char, GFree> whole(g_uri_to_string(uri.get()));
  // A URL without an authority has no host, so an empty string is stored rather than building a
  // string from null.
  const char* host = g_uri_get_host(uri.get());
  return Url{whole.get(), g_uri_get_scheme(uri.get()), host ? host : "", g_uri_get_port(uri.get()),
             g_uri_get_path(uri.get())};
}

}  // namespace context
