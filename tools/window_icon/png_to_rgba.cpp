// Build tool: decodes the product icon PNG into the raw 32x32 RGBA pixels the program embeds.
//   png_to_rgba <input.png> <output.rgba>

#include <png.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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

  // Write beside the target and rename, so a failed run never leaves a short file behind.
  const std::string temporary = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    if (!out.flush()) return fail("cannot write", temporary.c_str());
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) return fail("cannot rename into place", argv[2]);
  return 0;
}
