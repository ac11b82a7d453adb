# Checks that the recording was made from the model sentences as they are now:
# data/Lerv6.wav.source, which tools/make-recording writes next to the
# recording, holds the SHA-256 of the sentence file and of the recording it made.
# A changed sentence file without a new recording, or a recording changed by
# hand, fails here.
#   cmake -DSOURCE_NOTE=... -DSENTENCES=... -DRECORDING=... -P check_recording_source.cmake
foreach(var SOURCE_NOTE SENTENCES RECORDING)
    if(NOT EXISTS "${${var}}")
        message(FATAL_ERROR "no file ${var}='${${var}}'")
    endif()
endforeach()

file(STRINGS "${SOURCE_NOTE}" note)
function(recorded key out)
    set(value "")
    foreach(line IN LISTS note)
        if(line MATCHES "^${key}: *([0-9a-f]+)$")
            set(value "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    string(LENGTH "${value}" length)
    if(NOT length EQUAL 64)
        message(FATAL_ERROR "${SOURCE_NOTE} has no SHA-256 under '${key}:'")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

recorded(sentences-sha256 made_from)
recorded(recording-sha256 made)
file(SHA256 "${SENTENCES}" sentences_now)
file(SHA256 "${RECORDING}" recording_now)

set(failures 0)
if(NOT sentences_now STREQUAL made_from)
    message(SEND_ERROR "${SENTENCES} is not the text the recording was made from "
        "(SHA-256 ${sentences_now}, recorded ${made_from}): "
        "regenerate the recording with tools/make-recording")
endif()
if(NOT recording_now STREQUAL made)
    message(SEND_ERROR "${RECORDING} is not the recording that ${SOURCE_NOTE} describes "
        "(SHA-256 ${recording_now}, recorded ${made})")
endif()
message(STATUS "recording source OK: made from ${SENTENCES}")
