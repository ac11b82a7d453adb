# Installs the build into a fresh prefix, then checks that the program, its
# menu entry, software-centre metadata, icons, manual pages, licence and
# changelog are there, that the entry and the metadata are valid and that
# they name the program, the icon and each other by the one id.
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

set(entry "${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop")
require_file("${entry}")

find_program(validate desktop-file-validate REQUIRED)
execute_process(COMMAND "${validate}" "${entry}"
    RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT result EQUAL 0 OR NOT report STREQUAL "")
    message(FATAL_ERROR "desktop entry not valid:\n${report}")
endif()

# Learners find it by searching in any of their languages, and the desktop
# shows that it is starting.
file(READ "${entry}" entry_text)
string(REGEX MATCH "\nKeywords=[^\n]*" keywords "${entry_text}")
foreach(word Diktat dictée dictation)
    if(NOT keywords MATCHES "[=;]${word};")
        message(FATAL_ERROR "the entry's keywords lack '${word}': ${keywords}")
    endif()
endforeach()
if(NOT entry_text MATCHES "\nStartupNotify=true\n")
    message(FATAL_ERROR "the entry does not ask for start-up notification")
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
if(NOT icon STREQUAL APP_ID)
    message(FATAL_ERROR "the entry's icon is '${icon}', not ${APP_ID}")
endif()
set(hicolor "${PREFIX}/${DATADIR}/icons/hicolor")
function(require_same installed original)
    require_file("${installed}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${installed}" "${original}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${installed} is not ${original}")
    endif()
endfunction()
# The sixteen-colour images of the window's icon at their sizes, the larger
# images and the scalable one.
foreach(side 32 16)
    require_same("${hicolor}/${side}x${side}/apps/${icon}.xpm" "${ICONS}/lerv4a-${side}.xpm")
endforeach()
foreach(side 48 64 128)
    require_same("${hicolor}/${side}x${side}/apps/${icon}.png" "${ICONS}/lerv4a-${side}.png")
endforeach()
require_same("${hicolor}/scalable/apps/${icon}.svg" "${ICONS}/lerv4a.svg")

# The metadata is valid offline (its web addresses are not fetched), bears
# the id and launches the entry.
set(metainfo "${PREFIX}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml")
require_file("${metainfo}")
find_program(appstreamcli appstreamcli REQUIRED)
execute_process(COMMAND "${appstreamcli}" validate --no-net --strict "${metainfo}"
    RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "metainfo not valid:\n${report}")
endif()
file(READ "${metainfo}" metadata)
foreach(needed "<id>${APP_ID}</id>" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
               "<binary>${exec}</binary>")
    string(FIND "${metadata}" "${needed}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "metainfo lacks ${needed}")
    endif()
endforeach()

foreach(page "${MANDIR}/man1/${exec}.1.gz" "${MANDIR}/de/man1/${exec}.1.gz"
             "${DATADIR}/doc/lerv4a/copyright" "${DATADIR}/doc/lerv4a/changelog.gz")
    require_file("${PREFIX}/${page}")
endforeach()
