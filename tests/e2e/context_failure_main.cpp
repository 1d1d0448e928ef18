// The real start-up over a context builder with one fixed text that does not parse, named by the
// argument ("version" or "dev-url"). The process must end with status 101 and the builder's report
// before any plugin starts or any window opens.

#include <cstdio>
#include <string_view>
#include <utility>

#include "app_lib.h"
#include "startup/context_builder.h"

int main(int argc, char** argv) {
  context::FixedTexts texts = context::builtin_texts;
  const std::string_view broken = argc == 2 ? argv[1] : "";
  if (broken == "version") {
    texts.version = "4.0.021";
  } else if (broken == "dev-url") {
    texts.dev_url = "http://[::1";
  } else {
    std::fprintf(stderr, "usage: %s version|dev-url\n", argv[0]);
    return 2;
  }
  app_lib::RunOverrides overrides;
  overrides.build_context = [texts] { return context::build_application_context_from(texts); };
  app_lib::run(std::move(overrides));
  return 0;
}
