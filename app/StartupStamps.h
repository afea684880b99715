// Time stamps of the start-up for measuring it from outside: with the environment variable
// VANDRELOK_STARTUP_STAMPS set, the program writes one line "vandrelok-stamp EVENT MICROS"
// to standard error per event (MICROS: microseconds of the system clock since 1970), so
// that a program that started it can compare them with its own clock. Without the variable
// nothing is written. Every stamp the program writes is made here.
//
// Events: "map-painted" at the first finished paint of the map, "open-begin" and
// "open-end" around the open of the paths named on the command line, and "opened-painted"
// at the first finished map paint after that open.
#pragma once

namespace startupstamps {

void OpenBegin();
void OpenEnd();
// A paint of the view that drew the whole map has finished.
void MapPainted();

}  // namespace startupstamps
