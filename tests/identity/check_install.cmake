# Installs the build into a fresh prefix, then checks that the program, its
# menu entry and its icons are there and that the entry names them.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()

function(require_file path)
    if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endfunction()

set(entry "${PREFIX}/${DATADIR}/applications/lerv4a.desktop")
require_file("${entry}")

find_program(validate desktop-file-validate REQUIRED)
execute_process(COMMAND "${validate}" "${entry}"
    RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT result EQUAL 0 OR NOT report STREQUAL "")
    message(FATAL_ERROR "desktop entry not valid:\n${report}")
endif()

# The entry's program and icon are the installed ones.
file(STRINGS "${entry}" exec REGEX "^Exec=")
string(REGEX REPLACE "^Exec=([^ ]*).*" "\\1" exec "${exec}")
set(program "${PREFIX}/${BINDIR}/${exec}")
require_file("${program}")
execute_process(COMMAND test -x "${program}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "not executable: ${program}")
endif()

file(STRINGS "${entry}" icon REGEX "^Icon=")
string(REGEX REPLACE "^Icon=" "" icon "${icon}")
foreach(side 32 16)
    set(installed "${PREFIX}/${DATADIR}/icons/hicolor/${side}x${side}/apps/${icon}.xpm")
    require_file("${installed}")
    # The sixteen-colour image of that size.
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${installed}" "${ICONS}/lerv4a-${side}.xpm"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${installed} is not the ${side} x ${side} sixteen-colour image")
    endif()
endforeach()
