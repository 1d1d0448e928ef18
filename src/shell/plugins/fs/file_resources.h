#pragma once
// What the fs commands keep for the page by resource id: an open file handle and a line reader.
// Closing the resource closes the file.

#include <string>

#include "core/resource_table.h"
#include "plugins/fs/file_operations.h"
#include "plugins/fs/line_reader.h"

namespace shell::fs {

struct FileHandleResource final : core::Resource {
  FileHandleResource(OpenFile opened, std::string sent) : file(std::move(opened)), path(std::move(sent)) {}
  OpenFile file;
  std::string path;  // as the page sent it, for the sentences
};

struct LineReaderResource final : core::Resource {
  explicit LineReaderResource(LineReader opened) : reader(std::move(opened)) {}
  LineReader reader;
};

}  // namespace shell::fs
