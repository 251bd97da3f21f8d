// A stand-in OpenAL library for the device-list tests: it exports the 65
// entry points the game looks up, plus qvStubControl(), through which a test
// sets up the devices it pretends to have and reads back what was done.
#pragma once

constexpr int stubMaxDevices = 8;
constexpr int stubNameSize = 64;

struct StubDevice {
    char listName[stubNameSize];      // the name the enumeration lists
    char reportedName[stubNameSize];  // the name the opened device reports ("" = none)
    bool opens;                       // alcOpenDevice succeeds
    bool contextWorks;                // alcCreateContext succeeds
    int contextsAllowed;              // contexts it still gives before refusing (-1: no limit)
    int sourceLimit;                  // sources a context on it can hold
    bool offersCapture;               // ALC_EXT_CAPTURE
    bool offersOffset;                // AL_EXT_OFFSET
    int openCalls;                    // alcOpenDevice calls that opened it
    int openNow;                      // opened and not yet closed
    int liveSources;
};

struct StubControl {
    bool enumeration;                // ALC_ENUMERATION_EXT present
    char defaultName[stubNameSize];  // "" = no default device
    StubDevice devices[stubMaxDevices];
    int deviceCount;
    bool groupDeleteFails;  // alDeleteSources with more than one name raises an error
    int contextsNow;        // created and not yet destroyed
    int deleteCalls;        // alDeleteSources calls that deleted
    int currentDevice;      // device of the current context, -1 none
};

extern "C" StubControl* qvStubControl();
