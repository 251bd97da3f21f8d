// OpenAL, loaded by name at run time: the table of entry points, the library
// loader, and the list of output devices that sound start-up picks from.
// The game never links OpenAL: every call goes through an AudioEntryPoints
// table, so a machine without the library runs the game in silence.
#pragma once

#include <memory>
#include <string>
#include <vector>

// Types, constants and the LPAL* pointer types only; no prototypes, so no
// code of ours can call the library except through a table.
#ifndef AL_NO_PROTOTYPES
#define AL_NO_PROTOTYPES
#endif
#ifndef ALC_NO_PROTOTYPES
#define ALC_NO_PROTOTYPES
#endif
#include <AL/al.h>
#include <AL/alc.h>

#include "platform/openal/openal_library.h"

// The 65 entry points, in table order: X(name, pointer type).
#define QV_OPENAL_ENTRY_POINTS(X)                       \
    X(alEnable, LPALENABLE)                             \
    X(alDisable, LPALDISABLE)                           \
    X(alIsEnabled, LPALISENABLED)                       \
    X(alGetBoolean, LPALGETBOOLEAN)                     \
    X(alGetInteger, LPALGETINTEGER)                     \
    X(alGetFloat, LPALGETFLOAT)                         \
    X(alGetDouble, LPALGETDOUBLE)                       \
    X(alGetBooleanv, LPALGETBOOLEANV)                   \
    X(alGetIntegerv, LPALGETINTEGERV)                   \
    X(alGetFloatv, LPALGETFLOATV)                       \
    X(alGetDoublev, LPALGETDOUBLEV)                     \
    X(alGetString, LPALGETSTRING)                       \
    X(alGetError, LPALGETERROR)                         \
    X(alIsExtensionPresent, LPALISEXTENSIONPRESENT)     \
    X(alGetProcAddress, LPALGETPROCADDRESS)             \
    X(alGetEnumValue, LPALGETENUMVALUE)                 \
    X(alListeneri, LPALLISTENERI)                       \
    X(alListenerf, LPALLISTENERF)                       \
    X(alListener3f, LPALLISTENER3F)                     \
    X(alListenerfv, LPALLISTENERFV)                     \
    X(alGetListeneri, LPALGETLISTENERI)                 \
    X(alGetListenerf, LPALGETLISTENERF)                 \
    X(alGetListener3f, LPALGETLISTENER3F)               \
    X(alGetListenerfv, LPALGETLISTENERFV)               \
    X(alGenSources, LPALGENSOURCES)                     \
    X(alDeleteSources, LPALDELETESOURCES)               \
    X(alIsSource, LPALISSOURCE)                         \
    X(alSourcei, LPALSOURCEI)                           \
    X(alSourcef, LPALSOURCEF)                           \
    X(alSource3f, LPALSOURCE3F)                         \
    X(alSourcefv, LPALSOURCEFV)                         \
    X(alGetSourcei, LPALGETSOURCEI)                     \
    X(alGetSourcef, LPALGETSOURCEF)                     \
    X(alGetSourcefv, LPALGETSOURCEFV)                   \
    X(alSourcePlayv, LPALSOURCEPLAYV)                   \
    X(alSourceStopv, LPALSOURCESTOPV)                   \
    X(alSourcePlay, LPALSOURCEPLAY)                     \
    X(alSourcePause, LPALSOURCEPAUSE)                   \
    X(alSourceStop, LPALSOURCESTOP)                     \
    X(alGenBuffers, LPALGENBUFFERS)                     \
    X(alDeleteBuffers, LPALDELETEBUFFERS)               \
    X(alIsBuffer, LPALISBUFFER)                         \
    X(alBufferData, LPALBUFFERDATA)                     \
    X(alGetBufferi, LPALGETBUFFERI)                     \
    X(alGetBufferf, LPALGETBUFFERF)                     \
    X(alSourceQueueBuffers, LPALSOURCEQUEUEBUFFERS)     \
    X(alSourceUnqueueBuffers, LPALSOURCEUNQUEUEBUFFERS) \
    X(alDistanceModel, LPALDISTANCEMODEL)               \
    X(alDopplerFactor, LPALDOPPLERFACTOR)               \
    X(alDopplerVelocity, LPALDOPPLERVELOCITY)           \
    X(alcGetString, LPALCGETSTRING)                     \
    X(alcGetIntegerv, LPALCGETINTEGERV)                 \
    X(alcOpenDevice, LPALCOPENDEVICE)                   \
    X(alcCloseDevice, LPALCCLOSEDEVICE)                 \
    X(alcCreateContext, LPALCCREATECONTEXT)             \
    X(alcMakeContextCurrent, LPALCMAKECONTEXTCURRENT)   \
    X(alcProcessContext, LPALCPROCESSCONTEXT)           \
    X(alcGetCurrentContext, LPALCGETCURRENTCONTEXT)     \
    X(alcGetContextsDevice, LPALCGETCONTEXTSDEVICE)     \
    X(alcSuspendContext, LPALCSUSPENDCONTEXT)           \
    X(alcDestroyContext, LPALCDESTROYCONTEXT)           \
    X(alcGetError, LPALCGETERROR)                       \
    X(alcIsExtensionPresent, LPALCISEXTENSIONPRESENT)   \
    X(alcGetProcAddress, LPALCGETPROCADDRESS)           \
    X(alcGetEnumValue, LPALCGETENUMVALUE)

// One pointer per OpenAL 1.1 function above; all null until looked up.
struct AudioEntryPoints {
#define QV_OPENAL_DECLARE_ENTRY(name, type) type name = nullptr;
    QV_OPENAL_ENTRY_POINTS(QV_OPENAL_DECLARE_ENTRY)
#undef QV_OPENAL_DECLARE_ENTRY
};

// Number of entries in AudioEntryPoints (65).
constexpr int audioEntryPointCount = 0
#define QV_OPENAL_COUNT_ENTRY(name, type) +1
    QV_OPENAL_ENTRY_POINTS(QV_OPENAL_COUNT_ENTRY)
#undef QV_OPENAL_COUNT_ENTRY
    ;

// Handle of the loaded OpenAL library (dlopen); null when none is loaded.
// The library is opened with RTLD_NODELETE, so releasing the handle never
// unmaps it: entry points taken from it stay valid for the whole process.
extern void* openalModule;

// Loads the library file (tests name a stand-in library) and looks up all 65
// entries by name; false when the table or the file name is null, the library
// is missing, or an entry is missing (then "Failed to retrieve 'NAME' function
// address\n" goes to standard error and the entries after it stay null).
bool loadAudioEntryPoints(AudioEntryPoints* table, const char* libraryFile = openalLibraryFile);

// What one output device reported while the list was built.
struct ALDEVICEINFO {
    std::string name;  // the opened device's own name
    int majorVersion = 0;
    int minorVersion = 0;
    unsigned int maxSources = 0;                           // sources one context could create, at most 256
    std::unique_ptr<std::vector<std::string>> extensions;  // offered extensions, in probe order
    bool usable = false;
};

// The output devices, enumerated once by the constructor: each listed name is
// opened, given a context, probed and closed again. Owns its records; holds
// the library (openalModule) until it is destroyed.
class AudioDeviceList {
public:
    // Loads the library file and enumerates; the list may end up empty.
    explicit AudioDeviceList(const char* libraryFile = openalLibraryFile);
    ~AudioDeviceList();
    AudioDeviceList(const AudioDeviceList&) = delete;
    AudioDeviceList& operator=(const AudioDeviceList&) = delete;

    // Sets usable on every record and selectionIndex to 0.
    void markAllUsable();
    // Sources the current context can create, at most 256; deletes them again.
    unsigned int countMaxSources();

    AudioEntryPoints entryPoints;
    std::vector<ALDEVICEINFO> devices;  // one per distinct device name, in enumeration order
    int defaultIndex = 0;               // position of the default device in the enumerated names
    int selectionIndex = 0;

private:
    void enumerate(const char* libraryFile);
};
