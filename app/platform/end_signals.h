#pragma once

// SIGTERM, SIGHUP and SIGINT (logging off, a closed terminal, Ctrl+C) end the
// program the way closing its window does: the event loop ends and the usual
// clean-up runs. The signal handler only writes a byte; the event loop reads
// it and quits. A signal that the process was started ignoring (nohup, a
// background job of a shell) stays ignored. Call once, after the application
// object exists.
void endOnSignals();
