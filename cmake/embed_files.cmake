# parchmint_embed_files(<target> HEADER <include path> NAMESPACE <ns> FILES <name> <file> [<name> <file> ...])
#
# Puts each file's bytes into .rodata of a static library <target> with an assembler .incbin, so the
# data is mapped from the program image, never copied, and costs no compile time however large.
# The generated header declares `std::span<const std::uint8_t> <ns>::<name>()` for every file.
function(parchmint_embed_files target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HEADER;NAMESPACE" "FILES")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded_${target}")
  set(asm "${out}/${target}.S")
  set(header "${out}/include/${arg_HEADER}")
  set(asm_text "    .section .note.GNU-stack,\"\",@progbits\n    .section .rodata\n")
  set(decls "")
  set(defs "")
  set(files "")
  list(LENGTH arg_FILES count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET arg_FILES ${i} name)
    list(GET arg_FILES ${j} file)
    get_filename_component(file "${file}" ABSOLUTE)
    list(APPEND files "${file}")
    set(sym "parchmint_embedded_${target}_${name}")
    string(APPEND asm_text "    .balign 16\n    .globl ${sym}_begin\n    .globl ${sym}_end\n${sym}_begin:\n    .incbin \"${file}\"\n${sym}_end:\n")
    string(APPEND decls "extern const std::uint8_t ${sym}_begin[];\nextern const std::uint8_t ${sym}_end[];\n")
    string(APPEND defs "inline std::span<const std::uint8_t> ${name}() {\n  return {${sym}_begin, static_cast<std::size_t>(${sym}_end - ${sym}_begin)};\n}\n")
  endforeach()
  file(CONFIGURE OUTPUT "${asm}" CONTENT "${asm_text}" @ONLY)
  file(CONFIGURE OUTPUT "${header}" CONTENT
"#pragma once
// Generated at configure time: constant data embedded into the program image.
#include <cstddef>
#include <cstdint>
#include <span>

extern \"C\" {
${decls}}

namespace ${arg_NAMESPACE} {
${defs}}
" @ONLY)
  add_library(${target} STATIC "${asm}")
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${files}" LANGUAGE ASM)
  target_include_directories(${target} PUBLIC "${out}/include")
endfunction()

# parchmint_incbin_source(<asm file> <symbol> <file>)
#
# Writes an assembler source that puts <file>, typically one generated at build time, into .rodata
# between the symbols <symbol>_begin and <symbol>_end, and makes it reassemble when the file changes.
# List both the assembler source and <file> among the sources of the target that embeds it.
function(parchmint_incbin_source asm symbol file)
  file(CONFIGURE OUTPUT "${asm}" CONTENT "    .section .note.GNU-stack,\"\",@progbits
    .section .rodata.${symbol},\"a\",@progbits
    .balign 16
    .globl ${symbol}_begin
    .globl ${symbol}_end
${symbol}_begin:
    .incbin \"${file}\"
${symbol}_end:
")
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}" LANGUAGE ASM)
endfunction()
