# Compiler, linker and cache settings shared by every target.

find_program(VORAK_CCACHE ccache)
if(VORAK_CCACHE)
    # Precompiled headers are only cached when ccache may ignore their time stamps.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        ${VORAK_CCACHE})
endif()

find_program(VORAK_MOLD mold)
if(VORAK_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

add_compile_options(
    -Wall -Wextra -Wpedantic -Werror
    -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual -Wimplicit-fallthrough
    # Floating-point results must not depend on how the optimiser fuses operations.
    -ffp-contract=off -fno-fast-math
    -fno-strict-aliasing)

# A local that hides another local; clang names the same check differently.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wshadow=local)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-Wshadow-uncaptured-local)
endif()

# g++ 12 reports out-of-bounds accesses inside the standard library's own string code at -O2 that cannot
# happen (its known false positives of these three checks); later versions no longer do.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-array-bounds -Wno-stringop-overflow -Wno-restrict)
endif()

if(VORAK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz targets link libFuzzer's driver; everything else is instrumented for its coverage.
if(VORAK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The fuzz targets need clang (the clang preset)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(VORAK_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
