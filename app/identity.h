/*
 * Gives the window run time this program's title, version and desktop menu identifier.
 */
#pragma once

#include "run_time.h"

inline constexpr ProgramDescription Varnok{u"Varnok", u"" LERV_VERSION, u"" LERV_APP_ID};
