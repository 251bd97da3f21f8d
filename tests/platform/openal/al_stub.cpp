// The stand-in OpenAL library (see al_stub.h). Built twice: complete, and
// with QV_STUB_OMIT_ALC_GET_ENUM_VALUE lacking one entry point.
#include "al_stub.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstring>

namespace {

// Zero-initialized, so currentDevice starts at 0 rather than -1 until a test resets the block
// through qvStubControl; every call below reads its device setup here and writes its counters back
// here.
StubControl control = {};
// Holds only the first error raised since the last alGetError; later errors are dropped until it
// is read.
ALenum pendingError = AL_NO_ERROR;
// Source names count up from 1 and are never reused, even after alDeleteSources, so 0 is never
// handed out.
ALuint nextSourceName = 1;

// Contexts are slots that remember their device.
constexpr int contextSlots = 64;
// A context handle is the address of its slot's entry here, and that entry holds the index of the
// device it was created on.
int contextDevice[contextSlots];
// Marks live slots; a slot freed by alcDestroyContext keeps its address but no longer counts as a
// context.
bool contextUsed[contextSlots];

// A device handle is the address of its StubDevice in control.devices, so lookup compares
// addresses over the first deviceCount entries and gives -1 for null or an unknown handle.
int deviceIndex(ALCdevice* device) {
    for (int index = 0; index < control.deviceCount; ++index) {
        if (reinterpret_cast<ALCdevice*>(&control.devices[index]) == device) return index;
    }
    return -1;
}

// Matches the handle to a slot address and also requires the slot to be live, so the handle of a
// destroyed context gives -1.
int contextIndex(ALCcontext* context) {
    for (int index = 0; index < contextSlots; ++index) {
        if (reinterpret_cast<ALCcontext*>(&contextDevice[index]) == context && contextUsed[index]) return index;
    }
    return -1;
}

// Keeps the earliest error: with AL_OUT_OF_MEMORY pending, a later AL_INVALID_OPERATION is not
// recorded.
void raise(ALenum error) {
    if (pendingError == AL_NO_ERROR) pendingError = error;
}

}  // namespace

// Exported with C linkage so a test can find it with dlsym under this plain name.
extern "C" StubControl* qvStubControl() { return &control; }

// ---- The device and context calls the enumeration uses.
ALCboolean alcIsExtensionPresent(ALCdevice* device, const ALCchar* name) {
    // With no device, only ALC_ENUMERATION_EXT is reported, and only while control.enumeration is
    // set.
    if (device == nullptr) return std::strcmp(name, "ALC_ENUMERATION_EXT") == 0 && control.enumeration;
    const int index = deviceIndex(device);
    // With an opened device, only ALC_EXT_CAPTURE is reported, per the device's offersCapture.
    return index >= 0 && std::strcmp(name, "ALC_EXT_CAPTURE") == 0 && control.devices[index].offersCapture;
}

const ALCchar* alcGetString(ALCdevice* device, ALCenum param) {
    // Room for every device name at full size with its terminator, plus the final terminator: 8 *
    // 64 + 1 = 513 bytes.
    static char nameList[stubMaxDevices * stubNameSize + 1];
    if (device == nullptr && param == ALC_DEVICE_SPECIFIER) {
        std::size_t at = 0;
        for (int index = 0; index < control.deviceCount; ++index) {
            const std::size_t length = std::strlen(control.devices[index].listName);
            // Names are laid end to end, each with its terminator: "Speakers" then "Headphones"
            // fills 9 + 11 = 20 bytes, and the extra terminator at 20 ends the list; with no
            // devices the list is a lone terminator.
            std::memcpy(nameList + at, control.devices[index].listName, length + 1);
            at += length + 1;
        }
        nameList[at] = '\0';
        return nameList;
    }
    if (device == nullptr && param == ALC_DEFAULT_DEVICE_SPECIFIER) {
        // An empty defaultName reports no default device at all, as null.
        return control.defaultName[0] != '\0' ? control.defaultName : nullptr;
    }
    const int index = deviceIndex(device);
    // An opened device reports reportedName, which may be empty.
    if (index >= 0 && param == ALC_DEVICE_SPECIFIER) return control.devices[index].reportedName;
    return nullptr;
}

// A null name takes the first device; otherwise a name matches either the listed or the reported
// name.
ALCdevice* alcOpenDevice(const ALCchar* name) {
    for (int index = 0; index < control.deviceCount; ++index) {
        StubDevice& device = control.devices[index];
        if (name != nullptr && std::strcmp(name, device.listName) != 0 && std::strcmp(name, device.reportedName) != 0)
            continue;
        // The first matching device that refuses to open ends the search; later matches are not
        // tried.
        if (!device.opens) return nullptr;
        // openCalls counts successful opens only; openNow rises here and falls on close, so a
        // balanced probe leaves it at 0.
        ++device.openCalls;
        ++device.openNow;
        return reinterpret_cast<ALCdevice*>(&device);
    }
    return nullptr;
}

ALCboolean alcCloseDevice(ALCdevice* device) {
    const int index = deviceIndex(device);
    if (index < 0) return ALC_FALSE;
    --control.devices[index].openNow;
    return ALC_TRUE;
}

ALCcontext* alcCreateContext(ALCdevice* device, const ALCint*) {
    const int index = deviceIndex(device);
    // Refused for an unknown device, for contextWorks false, or once contextsAllowed has reached
    // 0.
    if (index < 0 || !control.devices[index].contextWorks || control.devices[index].contextsAllowed == 0)
        return nullptr;
    // Only positive limits count down, so -1 never runs out; with 1, the first context takes it to
    // 0 and the second is refused.
    if (control.devices[index].contextsAllowed > 0) --control.devices[index].contextsAllowed;
    // Takes the lowest free slot; with all 64 live it returns null.
    for (int slot = 0; slot < contextSlots; ++slot) {
        if (!contextUsed[slot]) {
            contextUsed[slot] = true;
            contextDevice[slot] = index;
            ++control.contextsNow;
            return reinterpret_cast<ALCcontext*>(&contextDevice[slot]);
        }
    }
    return nullptr;
}

ALCboolean alcMakeContextCurrent(ALCcontext* context) {
    // Making no context current sets currentDevice to -1 and succeeds.
    if (context == nullptr) {
        control.currentDevice = -1;
        return ALC_TRUE;
    }
    const int slot = contextIndex(context);
    // An unknown or destroyed context fails and leaves the current device as it was.
    if (slot < 0) return ALC_FALSE;
    control.currentDevice = contextDevice[slot];
    return ALC_TRUE;
}

void alcDestroyContext(ALCcontext* context) {
    const int slot = contextIndex(context);
    if (slot < 0) return;
    // currentDevice is left alone, so a caller must make null current itself for it to read -1.
    contextUsed[slot] = false;
    --control.contextsNow;
}

// The device is ignored: both version queries report 1 (version 1.1), and any other query leaves
// values unchanged.
void alcGetIntegerv(ALCdevice*, ALCenum param, ALCsizei size, ALCint* values) {
    if (size < 1 || values == nullptr) return;
    if (param == ALC_MAJOR_VERSION) values[0] = 1;
    if (param == ALC_MINOR_VERSION) values[0] = 1;
}

ALboolean alIsExtensionPresent(const ALchar* name) {
    // AL extensions follow the current context's device; with none current, none are present.
    if (control.currentDevice < 0) return AL_FALSE;
    return std::strcmp(name, "AL_EXT_OFFSET") == 0 && control.devices[control.currentDevice].offersOffset;
}

// Reading the error clears it, as the AL error state does.
ALenum alGetError(void) {
    const ALenum error = pendingError;
    pendingError = AL_NO_ERROR;
    return error;
}

// With no current context this raises AL_INVALID_OPERATION; over the device's limit it raises
// AL_OUT_OF_MEMORY and hands out nothing, so with a limit of 32 and 30 live, 4 fail and 2 succeed.
void alGenSources(ALsizei count, ALuint* sources) {
    if (control.currentDevice < 0) {
        raise(AL_INVALID_OPERATION);
        return;
    }
    StubDevice& device = control.devices[control.currentDevice];
    if (device.liveSources + count > device.sourceLimit) {
        raise(AL_OUT_OF_MEMORY);
        return;
    }
    for (ALsizei index = 0; index < count; ++index) sources[index] = nextSourceName++;
    device.liveSources += count;
}

// The names are ignored and only the count is taken off liveSources; with groupDeleteFails a
// delete of more than one name fails, so only one-at-a-time deletes succeed and count in
// deleteCalls.
void alDeleteSources(ALsizei count, const ALuint*) {
    if (control.currentDevice < 0 || (control.groupDeleteFails && count > 1)) {
        raise(AL_INVALID_OPERATION);
        return;
    }
    control.devices[control.currentDevice].liveSources -= count;
    ++control.deleteCalls;
}

// ---- The rest of the table: present, inert.
void alEnable(ALenum) {}
void alDisable(ALenum) {}
ALboolean alIsEnabled(ALenum) { return AL_FALSE; }
ALboolean alGetBoolean(ALenum) { return AL_FALSE; }
ALint alGetInteger(ALenum) { return 0; }
ALfloat alGetFloat(ALenum) { return 0.0f; }
ALdouble alGetDouble(ALenum) { return 0.0; }
void alGetBooleanv(ALenum, ALboolean*) {}
void alGetIntegerv(ALenum, ALint*) {}
void alGetFloatv(ALenum, ALfloat*) {}
void alGetDoublev(ALenum, ALdouble*) {}
const ALchar* alGetString(ALenum) { return ""; }
void* alGetProcAddress(const ALchar*) { return nullptr; }
ALenum alGetEnumValue(const ALchar*) { return 0; }
void alListeneri(ALenum, ALint) {}
void alListenerf(ALenum, ALfloat) {}
void alListener3f(ALenum, ALfloat, ALfloat, ALfloat) {}
void alListenerfv(ALenum, const ALfloat*) {}
void alGetListeneri(ALenum, ALint*) {}
void alGetListenerf(ALenum, ALfloat*) {}
void alGetListener3f(ALenum, ALfloat*, ALfloat*, ALfloat*) {}
void alGetListenerfv(ALenum, ALfloat*) {}
ALboolean alIsSource(ALuint) { return AL_FALSE; }
void alSourcei(ALuint, ALenum, ALint) {}
void alSourcef(ALuint, ALenum, ALfloat) {}
void alSource3f(ALuint, ALenum, ALfloat, ALfloat, ALfloat) {}
void alSourcefv(ALuint, ALenum, const ALfloat*) {}
void alGetSourcei(ALuint, ALenum, ALint*) {}
void alGetSourcef(ALuint, ALenum, ALfloat*) {}
void alGetSourcefv(ALuint, ALenum, ALfloat*) {}
void alSourcePlayv(ALsizei, const ALuint*) {}
void alSourceStopv(ALsizei, const ALuint*) {}
void alSourcePlay(ALuint) {}
void alSourcePause(ALuint) {}
void alSourceStop(ALuint) {}
void alGenBuffers(ALsizei, ALuint*) {}
void alDeleteBuffers(ALsizei, const ALuint*) {}
ALboolean alIsBuffer(ALuint) { return AL_FALSE; }
void alBufferData(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei) {}
void alGetBufferi(ALuint, ALenum, ALint*) {}
void alGetBufferf(ALuint, ALenum, ALfloat*) {}
void alSourceQueueBuffers(ALuint, ALsizei, const ALuint*) {}
void alSourceUnqueueBuffers(ALuint, ALsizei, ALuint*) {}
void alDistanceModel(ALenum) {}
void alDopplerFactor(ALfloat) {}
void alDopplerVelocity(ALfloat) {}
void alcProcessContext(ALCcontext*) {}
// Always null, whatever alcMakeContextCurrent was given.
ALCcontext* alcGetCurrentContext(void) { return nullptr; }
ALCdevice* alcGetContextsDevice(ALCcontext*) { return nullptr; }
void alcSuspendContext(ALCcontext*) {}
ALCenum alcGetError(ALCdevice*) { return ALC_NO_ERROR; }
void* alcGetProcAddress(ALCdevice*, const ALCchar*) { return nullptr; }
#ifndef QV_STUB_OMIT_ALC_GET_ENUM_VALUE
// Left out of the build with QV_STUB_OMIT_ALC_GET_ENUM_VALUE, so that library lacks exactly this
// export.
ALCenum alcGetEnumValue(ALCdevice*, const ALCchar*) { return 0; }
#endif
