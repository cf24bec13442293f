# Writes the sample's packs. Run with -P and SOURCE (the sample/ folder), STAGE (a scratch folder),
# GENERATOR (vorak-sample), PACKER (vorak-pack) and OUT (the program's bin/res/ folder): each folder of
# SOURCE is copied to STAGE, the generated files are written beside them, and each staged folder
# becomes OUT/<folder>.pak. Packs of folders that no longer exist are removed.
foreach(var SOURCE STAGE GENERATOR PACKER OUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "make_packs.cmake needs ${var}")
    endif()
endforeach()

file(REMOVE_RECURSE "${STAGE}")
file(COPY "${SOURCE}/" DESTINATION "${STAGE}")
execute_process(COMMAND "${GENERATOR}" "${STAGE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the sample's generators failed")
endif()

file(MAKE_DIRECTORY "${OUT}")
file(GLOB old_packs "${OUT}/*.pak")
if(old_packs)
    file(REMOVE ${old_packs})
endif()
file(GLOB folders LIST_DIRECTORIES true "${STAGE}/*")
foreach(folder ${folders})
    if(IS_DIRECTORY "${folder}")
        get_filename_component(name "${folder}" NAME)
        execute_process(COMMAND "${PACKER}" "${folder}" "${OUT}/${name}.pak" RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "cannot write the pack ${name}.pak")
        endif()
    endif()
endforeach()
