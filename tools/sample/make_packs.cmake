# Writes the sample's packs. Run with -P and SOURCE (the sample/ folder), STAGE (a scratch folder),
# LOOSE (another), GENERATOR (vorak-sample), LIGHTVOL (vorak-lightvol), PACKER (vorak-pack) and OUT
# (the program's bin/res/ folder): each folder of SOURCE is copied to STAGE, the generated files are
# written beside them, every scene of lights "<name>.lights" gets its lighting volume "<name>.lvol"
# beside it, and each staged folder becomes OUT/<folder>.pak. The names of the folders packed are kept
# in STAGE.packs, so that a pack of a folder that no longer exists is removed; other packs in OUT are
# left alone. The generated files of no pack (the videos) are written into LOOSE and copied into OUT as
# they lie.
foreach(var SOURCE STAGE LOOSE GENERATOR LIGHTVOL PACKER OUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "make_packs.cmake needs ${var}")
    endif()
endforeach()

file(REMOVE_RECURSE "${STAGE}" "${LOOSE}")
file(COPY "${SOURCE}/" DESTINATION "${STAGE}")
file(MAKE_DIRECTORY "${LOOSE}")
execute_process(COMMAND "${GENERATOR}" "${STAGE}" "${LOOSE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the sample's generators failed")
endif()

file(GLOB_RECURSE light_scenes "${STAGE}/*.lights")
foreach(scene ${light_scenes})
    string(REGEX REPLACE "\\.lights$" ".lvol" volume "${scene}")
    execute_process(COMMAND "${LIGHTVOL}" "${scene}" "${volume}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot write the lighting volume of ${scene}")
    endif()
endforeach()

file(MAKE_DIRECTORY "${OUT}")
set(names)
file(GLOB folders LIST_DIRECTORIES true "${STAGE}/*")
foreach(folder ${folders})
    if(IS_DIRECTORY "${folder}")
        get_filename_component(name "${folder}" NAME)
        list(APPEND names "${name}")
    endif()
endforeach()

set(manifest "${STAGE}.packs")
if(EXISTS "${manifest}")
    file(STRINGS "${manifest}" before)
    foreach(name ${before})
        list(FIND names "${name}" at)
        if(at EQUAL -1)
            file(REMOVE "${OUT}/${name}.pak")
        endif()
    endforeach()
endif()

foreach(name ${names})
    file(REMOVE "${OUT}/${name}.pak")
    execute_process(COMMAND "${PACKER}" "${STAGE}/${name}" "${OUT}/${name}.pak" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot write the pack ${name}.pak")
    endif()
endforeach()
file(COPY "${LOOSE}/" DESTINATION "${OUT}")
list(JOIN names "\n" lines)
file(WRITE "${manifest}" "${lines}\n")
