/*
 * Builds a deterministic front-end tree in memory from one fixed-seed 64-bit Mersenne twister, so
 * equal arguments always give equal keys and bytes. Text files come from script_text, and binary
 * and compressed kinds come from random_bytes with given leading bytes. Names with eight random
 * characters come from hashed. synthetic_tree draws every value from the single generator in a
 * fixed order, so adding or reordering a file changes all later contents and names. write_tree
 * mirrors the keys as paths below a root directory.
 */
#include "synthetic_tree.h"

#include <array>
#include <fstream>
#include <random>
#include <string_view>

namespace assets_bench {
namespace {

// There are 40 tokens, and vocabulary.size() serves as the modulus when a token is picked.
constexpr std::array<std::string_view, 40> vocabulary{
    "function", "return", "const", "let", "this", "await", "async", "export", "import", "from", "new", "if", "else",
    "for", "of", "null", "undefined", "true", "false", "page", "document", "width", "height", "transform", "render",
    "(", ")", "{", "}", "[", "]", ";", ",", ".", "=", "=>", "===", "+", "&&", "\n"};

// Appends tokens until the output holds at least size bytes, then trims it to exactly size. The
// extra 16 reserved bytes absorb the last token's overrun without a reallocation.
std::vector<std::uint8_t> script_text(std::mt19937_64& random, std::size_t size) {
  std::vector<std::uint8_t> out;
  out.reserve(size + 16);
  while (out.size() < size) {
    const std::uint64_t r = random();
    if (r % 9 == 0) {
      // Minified names: short random identifiers.
      const std::size_t length = 1 + r % 3;
      for (std::size_t i = 0; i < length; ++i) out.push_back(static_cast<std::uint8_t>('a' + (random() % 26)));
    } else {
      // The token index comes from the bits above the low eight, which also feed the r % 9 and r %
      // 5 choices.
      const std::string_view word = vocabulary[(r >> 8) % vocabulary.size()];
      out.insert(out.end(), word.begin(), word.end());
    }
    // A space follows roughly one token in five.
    if (r % 5 == 0) out.push_back(' ');
  }
  out.resize(size);
  return out;
}

// Starts from the given leading bytes and appends the low byte of one draw per position until size
// is reached. With no leading bytes the result is exactly size bytes; if the leading bytes are
// already longer than size, they are returned untrimmed.
std::vector<std::uint8_t> random_bytes(std::mt19937_64& random, std::size_t size, std::vector<std::uint8_t> magic) {
  std::vector<std::uint8_t> out = std::move(magic);
  while (out.size() < size) out.push_back(static_cast<std::uint8_t>(random()));
  return out;
}

// Produces names of the form "/assets/<base>-" followed by eight characters from the 64-character
// alphabet and then the extension.
std::string hashed(std::mt19937_64& random, const std::string& base, std::string_view extension) {
  static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
  std::string name = "/assets/" + base + "-";
  for (int i = 0; i < 8; ++i) name += alphabet[random() % alphabet.size()];
  return name + std::string(extension);
}

}  // namespace

std::map<std::string, std::vector<std::uint8_t>> synthetic_tree(std::size_t total, Contents contents) {
  // The fixed seed is what makes every tree reproducible.
  std::mt19937_64 random(72408982);
  std::map<std::string, std::vector<std::uint8_t>> files;
  const bool all_random = contents == Contents::random;
  // With Contents::random even the text files become random bytes. Fonts, wasm, PNG and gz files
  // are random bytes either way.
  auto text = [&](std::size_t size) { return all_random ? random_bytes(random, size, {}) : script_text(random, size); };
  // Shares of the whole, as in the real build: scripts 40 %, OCR engines 20 %, trained data 34 %, the rest 6 %.
  const std::size_t script_each = total * 40 / 100 / 464;
  // In C++17 the right side of the assignment is evaluated before the key, so each file's contents
  // are drawn before its name.
  for (int i = 0; i < 463; ++i) files[hashed(random, "chunk" + std::to_string(i), ".js")] = text(script_each / 2 + random() % script_each);
  files[hashed(random, "pdf.worker.min", ".mjs")] = text(script_each);
  files[hashed(random, "index", ".css")] = text(total / 1000);
  for (const char* font : {"LiberationSans-Regular", "LiberationSans-Bold", "LiberationSans-Italic", "LiberationSans-BoldItalic"}) {
    // Each font is total/250 bytes, so the four fonts together make 1.6 % of the total.
    files[hashed(random, font, ".ttf")] = random_bytes(random, total / 250, {0, 1, 0, 0, 0, 0x10});
  }
  // The wasm file is 2 % of the total.
  files["/assets/qpdf-C3Giu3T4.wasm"] = random_bytes(random, total / 50, {0, 'a', 's', 'm', 1, 0, 0, 0});
  for (int i = 0; i < 25; ++i) files["/icons/tools/tool" + std::to_string(i) + ".png"] = random_bytes(random, 2000, {0x89, 'P', 'N', 'G', 13, 10, 26, 10});
  for (int i = 0; i < 6; ++i) files["/icons/tools/tool" + std::to_string(i) + ".svg"] = text(1500);
  for (const char* core : {"tesseract-core", "tesseract-core-simd", "tesseract-core-relaxedsimd", "tesseract-core-lstm",
                           "tesseract-core-simd-lstm", "tesseract-core-relaxedsimd-lstm"}) {
    // The six cores share 20 % of the total; at 100,000,000 each is 3,333,333 bytes.
    files[std::string("/tesseract/core/7.0.0/") + core + ".wasm.js"] = text(total * 20 / 100 / 6);
  }
  for (const char* lang : {"deu", "fra", "ita", "nld", "osd", "pol", "spa"}) {
    // The seven language files share 30 %, or 4,285,714 bytes each at 100,000,000. Together with
    // the 4 % eng file they reach 34 %.
    files[std::string("/tesseract/lang/4.0.0/") + lang + ".traineddata.gz"] = random_bytes(random, total * 30 / 100 / 7, {0x1f, 0x8b, 8, 0});
  }
  files["/tesseract/lang/4.0.0_best_int/eng.traineddata.gz"] = random_bytes(random, total * 4 / 100, {0x1f, 0x8b, 8, 0});
  files["/.vite/manifest.json"] = text(total / 2000);
  const std::string page = "<!DOCTYPE html><html><body><div id=\"root\"></div></body></html>\n";
  // The page is fixed, whatever the total.
  files["/index.html"] = {page.begin(), page.end()};
  for (const char* png : {"/favicon-16x16.png", "/favicon-32x32.png", "/apple-touch-icon.png", "/logo-header.png"}) {
    files[png] = random_bytes(random, 5000, {0x89, 'P', 'N', 'G', 13, 10, 26, 10});
  }
  files["/robots.txt"] = text(30);
  files["/tools.json"] = text(4000);
  files["/locales.json"] = text(2000);
  return files;
}

// Existing files at the same paths are truncated and overwritten.
void write_tree(const std::filesystem::path& root, const std::map<std::string, std::vector<std::uint8_t>>& files) {
  for (const auto& [key, bytes] : files) {
    // Dropping the key's leading "/" is required: joining root with an absolute path would replace
    // root entirely.
    const std::filesystem::path path = root / key.substr(1);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  }
}

}  // namespace assets_bench
