# vorak_layer(NAME DEPS ...): declares the library of one layer. Its folders add their sources with
# target_sources(vorak_NAME PRIVATE ...) from their own CMakeLists.txt.
function(vorak_layer name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_library(vorak_${name} STATIC)
    target_include_directories(vorak_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    if(ARG_DEPS)
        target_link_libraries(vorak_${name} PUBLIC ${ARG_DEPS})
    endif()
    target_precompile_headers(vorak_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/precompiled.h)
endfunction()

# vorak_test(NAME SOURCES ... DEPS ...): one GoogleTest program, registered with CTest.
function(vorak_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/precompiled.h)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # Exhaustion tests ask for impossible sizes and expect the out-of-memory hook, not an abort.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
