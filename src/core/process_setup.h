// What the entry makes sure of about the process before start-up opens
// anything: the three standard descriptors open, writes that fail instead of
// ending the game, the signals the game relies on, and a console that drops
// a line it cannot write.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (for
// reading on 0, for writing on 1 and 2), so that no file the game opens later
// takes one of their numbers and receives the console's lines. False when a
// descriptor could be held by nothing.
bool openStandardDescriptors();

// A reader of the game's output that went away (SIGPIPE) and a file-size
// limit (SIGXFSZ) make the write fail with EPIPE or EFBIG instead of ending
// the game. Programs the game starts set their own signals.
void ignoreOutputSignals();

// What a launcher may leave that the game cannot work with: SIGCHLD
// ignored, under which the system reaps the game's children itself, so the
// game loses how its model reader ended and may hold the number of a reader
// that is gone (and handed on); and signals blocked, under which Ctrl-C,
// a closed terminal or kill would not end the game. SIGCHLD gets its default
// action and no signal is blocked; a signal the launcher ignored (nohup)
// stays ignored.
void takeSignalsAsTheGameNeeds();

// std::cout goes on writing through stdout (in order with printf), but a line
// that cannot be written (a closed pipe, a full disk, a size limit) is dropped
// and leaves neither the stream nor stdout in an error state, so the next line
// is tried afresh.
void dropUnwritableConsoleLines();

// All four, in this order, as the entry's first step.
bool prepareProcess();
