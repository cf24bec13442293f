# The sample's pack step run twice on a scratch folder, with "touch" for the packer and the lighting
# volume writer and "true" for the generators: it writes a pack for each folder, puts a volume beside
# each scene of lights, removes the pack of a folder that went away, and leaves every other pack in
# the output folder alone. Then once with two bundles, for which a stand-in bundler writes its
# arguments into the bundle's file: each is made in the staged folder, models named there. Run with -P
# and SCRIPT (make_packs.cmake), WORK (a scratch folder).
foreach(var SCRIPT WORK)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "make_packs_test.cmake needs ${var}")
    endif()
endforeach()
find_program(touch_program touch REQUIRED)
find_program(true_program true REQUIRED)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/source/common" "${WORK}/source/init" "${WORK}/source/extra" "${WORK}/out")
file(WRITE "${WORK}/out/patch_1.pak" "not the sample's")
file(WRITE "${WORK}/source/init/data/world/yard.lights" "depth 0")

function(make_packs)
    execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE=${WORK}/source -DSTAGE=${WORK}/stage -DLOOSE=${WORK}/loose -DGENERATOR=${true_program}
                            -DLIGHTVOL=${touch_program} -DPACKER=${touch_program} -DOUT=${WORK}/out -P "${SCRIPT}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "make_packs.cmake failed: ${rc}")
    endif()
endfunction()

function(expect_packs)
    file(GLOB found RELATIVE "${WORK}/out" "${WORK}/out/*.pak")
    list(SORT found)
    set(wanted ${ARGN})
    list(SORT wanted)
    if(NOT found STREQUAL wanted)
        message(FATAL_ERROR "packs: [${found}], wanted [${wanted}]")
    endif()
endfunction()

make_packs()
expect_packs(common.pak extra.pak init.pak patch_1.pak)
if(NOT EXISTS "${WORK}/stage/init/data/world/yard.lvol")
    message(FATAL_ERROR "the scene of lights has no volume beside it in the stage")
endif()
file(REMOVE_RECURSE "${WORK}/source/extra")
make_packs()
expect_packs(common.pak init.pak patch_1.pak)
file(READ "${WORK}/out/patch_1.pak" kept)
if(NOT kept STREQUAL "not the sample's")
    message(FATAL_ERROR "another pack was written over")
endif()

file(WRITE "${WORK}/bundler.sh" "#!/bin/sh\nout=$3\necho \"$@\" > \"$out\"\n")
file(CHMOD "${WORK}/bundler.sh" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE=${WORK}/source -DSTAGE=${WORK}/stage -DLOOSE=${WORK}/loose -DGENERATOR=${true_program}
                        -DLIGHTVOL=${touch_program} -DPACKER=${touch_program} -DOUT=${WORK}/out -DBUNDLER=${WORK}/bundler.sh
                        "-DBUNDLES=init/a.bundle tex/ a_mr=init/a.smr|common/b.bundle p/ b_mr=init/b.smr c_mr=common/c.smr"
                        -P "${SCRIPT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make_packs.cmake with bundles failed: ${rc}")
endif()
file(STRINGS "${WORK}/stage/init/a.bundle" a)
file(STRINGS "${WORK}/stage/common/b.bundle" b)
if(NOT a STREQUAL "--tex-prefix tex/ ${WORK}/stage/init/a.bundle a_mr=${WORK}/stage/init/a.smr")
    message(FATAL_ERROR "the first bundle: ${a}")
endif()
if(NOT b STREQUAL "--tex-prefix p/ ${WORK}/stage/common/b.bundle b_mr=${WORK}/stage/init/b.smr c_mr=${WORK}/stage/common/c.smr")
    message(FATAL_ERROR "the second bundle: ${b}")
endif()
file(REMOVE_RECURSE "${WORK}")
