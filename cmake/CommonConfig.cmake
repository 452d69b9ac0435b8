# One interface target that every target of the project links: warnings,
# defines and the optional sanitizers.
add_library(velmaro_common INTERFACE)
# Beyond -Wall -Wextra, the warnings that have caught real faults in code
# like ours: a name that hides another, a base class deleted through a
# pointer without a virtual destructor, a C cast that hides a conversion.
target_compile_options(velmaro_common INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-qual -Woverloaded-virtual
  -Wformat=2 -Wimplicit-fallthrough
  $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond -Wlogical-op>)
# GCC 12 at -O3 (the Release build) warns of overlapping copies and
# uninitialised members inside libstdc++'s own std::string, in code where
# neither can happen (GCC bugs 105329 and 107138). Those two warnings stay on
# in every other build, including the tests' -O2 builds, which see the same
# code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(velmaro_common INTERFACE
    $<$<CONFIG:Release>:-Wno-restrict -Wno-maybe-uninitialized>)
endif()
if(VELMARO_WERROR)
  target_compile_options(velmaro_common INTERFACE -Werror)
endif()
# Every project header is named by its layer from src/ ("model/renamelist.h").
target_include_directories(velmaro_common INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(velmaro_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_KEYWORDS
  VELMARO_VERSION="${PROJECT_VERSION}")
# A build for fuzzing (clang): every library records the coverage that
# libFuzzer steers by; the fuzz target links libFuzzer itself.
if(VELMARO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELMARO_FUZZ needs clang (CXX=clang++)")
  endif()
  target_compile_options(velmaro_common INTERFACE -fsanitize=fuzzer-no-link)
endif()
# The sanitizers: every report ends the program (nothing is recoverable), so a
# test cannot pass over one. A float converted to an integer that cannot hold
# it is undefined as well, but not in GCC's "undefined" group. The standard
# library checks its own preconditions too (an empty optional read, an index
# past a vector's end), which neither sanitizer sees; its ABI stays the same.
if(VELMARO_SANITIZE)
  target_compile_options(velmaro_common INTERFACE
    -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=all)
  target_compile_definitions(velmaro_common INTERFACE _GLIBCXX_ASSERTIONS)
  target_link_options(velmaro_common INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
