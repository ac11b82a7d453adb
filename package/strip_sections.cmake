# Run by CPack on the staged files before it packs them. CPack strips the
# program's symbols; this also drops the sections that Debian's own packages
# drop (dh_strip): the compilers' notes, useless at run time.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
    execute_process(COMMAND "${CPACK_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cannot strip ${program}")
    endif()
endforeach()
