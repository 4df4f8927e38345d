# Writes the header that embeds the helpers of binding/sorvik_native/js/ into the module:
# each script as a string constant named after its file (token_reader.js
# gives TOKEN_READER_JS), the shared constants as C++ constants and as the
# object literal SHARED_CONSTANTS_JS handed to every helper's factory.
# Run at build time: cmake -DOUTPUT=<header> -DSCRIPTS=<a.js;b.js> -DCONSTANTS=<file> -P embed_scripts.cmake
include(${CONSTANTS})

set(text "// Generated at build time from binding/sorvik_native/js/ by embed_scripts.cmake; do not edit.\n")
string(APPEND text "#pragma once\n\n#include <cstdint>\n#include <string_view>\n\nnamespace sorvik::binding {\n\n")
set(object "({")
foreach(entry IN LISTS SORVIK_SHARED_CONSTANTS)
  string(REGEX MATCH "^([A-Z0-9_]+)=(-?[0-9]+)$" matched "${entry}")
  if(NOT matched)
    message(FATAL_ERROR "bad shared constant: ${entry}")
  endif()
  string(APPEND text "constexpr std::int32_t ${CMAKE_MATCH_1} = ${CMAKE_MATCH_2};\n")
  string(APPEND object " ${CMAKE_MATCH_1}: ${CMAKE_MATCH_2},")
endforeach()
string(APPEND object " })")
string(APPEND text "\nconstexpr std::string_view SHARED_CONSTANTS_JS = \"${object}\";\n")

foreach(script IN LISTS SCRIPTS)
  get_filename_component(name "${script}" NAME_WE)
  string(TOUPPER "${name}_JS" constant)
  file(READ "${script}" source)
  if(source MATCHES "\\)sorvik_js\"")
    message(FATAL_ERROR "${script} holds the raw-string delimiter")
  endif()
  # Pieces of at most 8000 bytes: some compilers limit one string literal.
  string(LENGTH "${source}" length)
  string(APPEND text "\nconstexpr std::string_view ${constant} =\n")
  set(offset 0)
  while(offset LESS length)
    string(SUBSTRING "${source}" ${offset} 8000 piece)
    string(APPEND text "    R\"sorvik_js(${piece})sorvik_js\"\n")
    math(EXPR offset "${offset} + 8000")
  endwhile()
  string(APPEND text "    ;\n")
endforeach()
string(APPEND text "\n}  // namespace sorvik::binding\n")

# Rewritten only when it changes, so that a build without script changes
# recompiles nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
