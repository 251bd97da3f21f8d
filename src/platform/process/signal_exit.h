// What the game undoes when it ends without running its own shutdown: the
// model reader's process group, which would outlive it, and a file it is
// half-way through writing, which would stay in the run-time tree for good.
// A game ended by a signal from outside (Ctrl-C, a closed terminal, kill, a
// CPU-time limit) runs no exit handlers and no destructors, so one signal
// handler does both, then lets the same signal end the game with its default
// action, as it would have ended without the handler (the launcher sees the
// same end, a core dump included). An exit handler does the same on exit().
//
// What a game killed outright (SIGKILL) or crashed leaves cannot be undone
// here: a later game removes such files (see the cooking stream).
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace signal_exit {

// Fills `set` with the signals the handler takes: those whose default action
// ends the process and that a user, a launcher or the system sends
// (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
// SIGPROF, SIGXCPU). A fault of the program's own (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGTRAP, SIGSYS) keeps its default action and whatever
// a sanitizer or debugger installs; SIGPIPE and SIGXFSZ are ignored at
// start.
void handledSignals(sigset_t& set);

// Takes each handled signal whose action is the default (at every call, so
// also one given its default back since); one ignored by the launcher
// (nohup) stays ignored, one another part of the process has taken over
// stays with it. Also registers the exit handler, once. The calls below
// install it themselves.
void install();

// The process group to kill (SIGKILL) on the way out; 0 for none.
void setGroupToStop(pid_t group);

// Notes a file to remove on the way out; the path is copied. Returns the
// note, to be forgotten once the file is gone or has its final name; -1 when
// every note is taken or the path is longer than PATH_MAX.
int noteFileToRemove(const char* path);
void forgetFileToRemove(int note);

// Does now what a signal would undo (the group killed, the noted files
// removed), for a way out that runs no exit handlers (_exit). Only
// async-signal-safe calls: any thread may make it, at any moment.
void undoNow();

// While one lives, the handled signals are held (blocked) in the calling
// thread, and one that another thread takes meanwhile waits for it: a few
// steps that must not be cut between (a process started and its group
// noted) run as one, and the signal ends the game when the last holder
// goes. Installs the handler.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t previous_;
};

}  // namespace signal_exit
