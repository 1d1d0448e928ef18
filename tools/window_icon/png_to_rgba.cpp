// Build tool: decodes the product icon PNG into the raw 32x32 RGBA pixels the program embeds.
//   png_to_rgba <input.png> <output.rgba>

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "atomic_file/atomic_file.h"

namespace {

constexpr png_uint_32 side = 32;

int fail(const char* what, const char* path) {
  std::fprintf(stderr, "png_to_rgba: %s: %s\n", what, path);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: png_to_rgba <input.png> <output.rgba>\n");
    return 2;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) return fail(image.message, argv[1]);
  if (image.width != side || image.height != side) {
    png_image_free(&image);
    return fail("the icon must be 32x32 pixels", argv[1]);
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return fail(image.message, argv[1]);

  // Whole or not at all, so a failed run never leaves a short file behind.
  const std::string_view bytes(reinterpret_cast<const char*>(pixels.data()), pixels.size());
  if (auto written = shell::core::write_file_atomically(argv[2], bytes); !written)
    return fail(std::strerror(written.error()), argv[2]);
  return 0;
}
