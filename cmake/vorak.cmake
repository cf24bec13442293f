# vorak_shared_pch(TARGET HEADER): one precompiled header for many targets. Libraries share one and
# test programs another: the headers are the same for all of them, and a copy per target would be
# dozens of identical files of a hundred megabytes each.
function(vorak_shared_pch target header)
    if(NOT TARGET ${target})
        add_library(${target} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
        target_precompile_headers(${target} PRIVATE ${header})
    endif()
endfunction()

# vorak_layer(NAME DEPS ...): declares the library of one layer. Its folders add their sources with
# target_sources(vorak_NAME PRIVATE ...) from their own CMakeLists.txt.
function(vorak_layer name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_library(vorak_${name} STATIC)
    target_include_directories(vorak_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    if(ARG_DEPS)
        target_link_libraries(vorak_${name} PUBLIC ${ARG_DEPS})
    endif()
    vorak_shared_pch(vorak_pch ${PROJECT_SOURCE_DIR}/src/precompiled.h)
    target_precompile_headers(vorak_${name} REUSE_FROM vorak_pch)
endfunction()

# vorak_test(NAME [SHARDS N [APART SUITE ...]] SOURCES ... DEPS ...): one GoogleTest program, registered
# with CTest. With SHARDS it is N tests that each run a share of its cases, and each suite named APART a
# test of its own beside them.
function(vorak_test name)
    cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPS;APART" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(NOT TARGET vorak_test_pch)
        vorak_shared_pch(vorak_test_pch ${PROJECT_SOURCE_DIR}/tests/precompiled.h)
        target_link_libraries(vorak_test_pch PRIVATE GTest::gtest)
    endif()
    target_precompile_headers(${name} REUSE_FROM vorak_test_pch)
    # Exhaustion tests ask for impossible sizes and expect the out-of-memory hook, not an abort. The
    # leak check does not follow the thread-local blocks of libraries loaded at run time: the sanitizer
    # runtime misreads their bounds when one starts 16 bytes past a page, and its tracer then faults at
    # exit (see tests/app/sample_damage_test.cpp).
    set(environment
        "ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    if(NOT ARG_SHARDS)
        add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
        return()
    endif()
    # A long program runs as shards side by side, each a share of its cases in a folder of its own, and
    # starts before the short ones so that it does not finish last. A suite that alone takes as long as a
    # shard runs apart, first of all.
    set(others "")
    foreach(suite ${ARG_APART})
        # A parameterised suite is named with its instantiation's prefix ("Prefix/Suite").
        string(REPLACE "/" "_" apart ${suite})
        set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name}_${apart})
        file(MAKE_DIRECTORY ${folder})
        add_test(NAME ${name}_${apart} COMMAND ${name} --gtest_brief=1 --gtest_filter=${suite}.*
                 WORKING_DIRECTORY ${folder})
        set_tests_properties(${name}_${apart} PROPERTIES COST 2000 ENVIRONMENT "${environment}")
        string(APPEND others ":${suite}.*")
    endforeach()
    if(others)
        string(SUBSTRING "${others}" 1 -1 others)
        set(others --gtest_filter=-${others})
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
        set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name}_shard${shard})
        file(MAKE_DIRECTORY ${folder})
        add_test(NAME ${name}_${shard} COMMAND ${name} --gtest_brief=1 ${others} WORKING_DIRECTORY ${folder})
        set_tests_properties(${name}_${shard} PROPERTIES COST 1000 ENVIRONMENT
            "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
endfunction()
