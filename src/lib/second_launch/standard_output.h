#pragma once
// Writing to standard output from a thread that must survive a reader that went away.

#include <string_view>

namespace app_lib {

// Writes all the bytes, one caller at a time, so what one call writes is never mixed with what
// another writes. A closed output (EPIPE) drops the rest: SIGPIPE is held back on the calling
// thread for the write and taken there, so it never reaches the process.
void write_standard_output(std::string_view bytes);

}  // namespace app_lib
