// A stop asked for from outside (SIGTERM, SIGINT). The handlers only note
// the signal; whoever writes looks at it between rows, so that a stopped
// run still leaves whole rows, and ends with status 128 + the signal.
#pragma once

namespace quimeral {

// Installs the handlers. A signal that comes while nothing is in a file yet
// (before DiferirParadas) ends the program at once, with its status and a
// line that says so.
void AtenderParadas();
// From here on a signal only asks for the stop: the files are open.
void DiferirParadas();
// The signal that asked for the stop; 0 while none did.
int SenalDeParada();
// A stop asked for by the process itself, as signal iSenal would (a caller
// in the same process that saw the signal first, such as an interpreter),
// and the end of it once the stopped work has returned, for the next.
void PedirParada(int iSenal);
void OlvidarParada();

}  // namespace quimeral
