# MODE=clear empties the folder REPORTS; MODE=check prints every report in it
# and fails when there is one.
if(MODE STREQUAL "clear")
    file(REMOVE_RECURSE ${REPORTS})
    file(MAKE_DIRECTORY ${REPORTS})
    return()
endif()

file(GLOB reports ${REPORTS}/*)
foreach(report IN LISTS reports)
    file(READ ${report} text)
    message("${report}:\n${text}")
endforeach()
list(LENGTH reports count)
if(count GREATER 0)
    message(FATAL_ERROR "${count} sanitizer report(s) in ${REPORTS}")
endif()
message("no sanitizer reports")
