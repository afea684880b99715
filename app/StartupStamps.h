// Time stamps of the start-up for measuring it from outside: with the environment variable
// VANDRELOK_STARTUP_STAMPS set, the program writes one line "vandrelok-stamp EVENT MICROS"
// to standard error per event (MICROS: microseconds of the system clock since 1970), so
// that a program that started it can compare them with its own clock. Without the variable
// nothing is written. Every stamp the program writes is made here.
//
// Events: "map-painted" at the first finished paint of the map, "open-begin" and
// "open-end" around the open of the paths named on the command line, and "opened-painted"
// at the first finished map paint after that open. On the way there "main" (the program's
// own code begins: what came before was loading and linking the libraries and their static
// initialisers), "toolkit" (the application object of the toolkit is made) and one
// "step:NAME" at the end of every start-up step of the application, the step's name with
// its spaces as hyphens, say where the time went.
#pragma once

namespace startupstamps {

// The event named, once per call.
void Mark(const char* event);
// The end of the application's start-up step name.
void Step(const char* name);

void OpenBegin();
void OpenEnd();
// A paint of the view that drew the whole map has finished.
void MapPainted();

}  // namespace startupstamps
