# Every third-party library comes from the distribution's packages.
find_package(Threads REQUIRED)
find_package(Boost 1.81.0 CONFIG REQUIRED COMPONENTS json)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(tomlplusplus CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(pugixml CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
# The desktop services talk to the session bus (notifications, the portal) through GDBus.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0 gio-unix-2.0)
if(LUDO_SDL)
  find_package(SDL2 CONFIG REQUIRED)
  find_package(SDL2_image CONFIG REQUIRED)
  find_package(SDL2_ttf CONFIG REQUIRED)
  find_package(SDL2_mixer CONFIG REQUIRED)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
endif()
if(LUDO_TESTS)
  find_package(GTest CONFIG REQUIRED)
  include(GoogleTest)
endif()
if(LUDO_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()

# Warnings and sanitizers for our own targets only.
add_library(ludo_options INTERFACE)
target_compile_options(ludo_options INTERFACE -Wall -Wextra $<$<BOOL:${LUDO_WERROR}>:-Werror>)
# GCC 12 reports std::string copies inlined from libstdc++ as overlapping memcpy at -O2 and above
# (a known false positive of -Wrestrict); optimised builds would otherwise fail under -Werror.
target_compile_options(ludo_options INTERFACE
                       $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-restrict>)
target_compile_definitions(ludo_options INTERFACE BOOST_ASIO_NO_DEPRECATED BOOST_JSON_NO_LIB)
if(LUDO_SANITIZE)
  target_compile_options(ludo_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                -fno-sanitize-recover=undefined)
  target_link_options(ludo_options INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(ludo_options INTERFACE LUDO_SANITIZED=1)
endif()
if(LUDO_FUZZ)
  # Instrument every library for coverage; the fuzz programs add the libFuzzer driver.
  # clang-14 cannot emit UBSan's function-type check in coroutine frames ("Cannot represent a
  # difference across sections"); the engine's routines are coroutines.
  # Undefined behaviour stops the run: a report the program survives would not count as a finding.
  target_compile_options(ludo_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                                                -fno-sanitize-recover=undefined)
  target_link_options(ludo_options INTERFACE -fsanitize=address,undefined)
endif()
