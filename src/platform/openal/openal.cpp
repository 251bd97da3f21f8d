// Loading OpenAL at run time (openal.h): each entry point looked up by name
// with dlsym, and the device list that opens every output device once to
// learn how many sources it can give.
#include "platform/openal/openal.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

static_assert(audioEntryPointCount == 65, "the OpenAL table holds 65 entry points");

void* openalModule = nullptr;

namespace {

// Extensions probed on each device, in probe order: the first two are asked
// of the device, the rest of its current context.
const char* const deviceExtensions[] = {"ALC_EXT_CAPTURE", "ALC_EXT_EFX"};
const char* const contextExtensions[] = {
    "AL_EXT_OFFSET", "AL_EXT_LINEAR_DISTANCE", "AL_EXT_EXPONENT_DISTANCE", "EAX2.0", "EAX3.0", "EAX4.0", "EAX5.0",
    "EAX-RAM"};

// The most sources countMaxSources ever creates.
constexpr unsigned int sourceProbeLimit = 256;

// dlsym into a typed pointer; null when the library lacks the name.
template <typename Pointer>
bool lookUp(void* library, const char* name, Pointer& entry) {
    entry = reinterpret_cast<Pointer>(dlsym(library, name));
    return entry != nullptr;
}

}  // namespace

bool loadAudioEntryPoints(AudioEntryPoints* table, const char* libraryFile) {
    if (table == nullptr || libraryFile == nullptr) {
        return false;
    }
    // RTLD_NODELETE: OpenAL Soft's mixer thread runs on inside the library
    // while a device is open; unmapping it under that thread crashes.
    void* library = dlopen(libraryFile, RTLD_NOW | RTLD_NODELETE);
    if (library == nullptr) {
        return false;
    }
    // One dlopen per handle we hold, so every release below stays balanced.
    if (openalModule != nullptr) {
        dlclose(openalModule);
    }
    openalModule = library;

    *table = AudioEntryPoints{};
#define QV_OPENAL_LOOK_UP(name, type)                                            \
    if (!lookUp(library, #name, table->name)) {                                  \
        std::fputs("Failed to retrieve '" #name "' function address\n", stderr); \
        return false;                                                            \
    }
    QV_OPENAL_ENTRY_POINTS(QV_OPENAL_LOOK_UP)
#undef QV_OPENAL_LOOK_UP
    return true;
}

AudioDeviceList::AudioDeviceList(const char* libraryFile) { enumerate(libraryFile); }

// Runs once, from the constructor: devices starts empty, defaultIndex at 0.
void AudioDeviceList::enumerate(const char* libraryFile) {
    const AudioEntryPoints& al = entryPoints;
    if (!loadAudioEntryPoints(&entryPoints, libraryFile) || !al.alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT")) {
        markAllUsable();
        return;
    }

    // Both are lists owned by the library; the name list is a run of
    // zero-terminated names closed by an empty one.
    const ALCchar* names = al.alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    const ALCchar* defaultName = al.alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    int position = 0;
    for (const ALCchar* name = names; name != nullptr && *name != '\0'; name += std::strlen(name) + 1, ++position) {
        if (defaultName != nullptr && std::strcmp(defaultName, name) == 0) {
            defaultIndex = position;
        }
        ALCdevice* device = al.alcOpenDevice(name);
        if (device == nullptr) {
            continue;  // still counted in the positions
        }
        ALCcontext* context = al.alcCreateContext(device, nullptr);
        if (context == nullptr) {
            al.alcCloseDevice(device);
            continue;
        }
        al.alcMakeContextCurrent(context);

        const ALCchar* ownName = al.alcGetString(device, ALC_DEVICE_SPECIFIER);
        bool known = ownName == nullptr || *ownName == '\0';
        for (const ALDEVICEINFO& record : devices) {
            known = known || record.name == ownName;
        }
        if (!known) {
            ALDEVICEINFO record;
            record.name = ownName;
            al.alcGetIntegerv(device, ALC_MAJOR_VERSION, sizeof(ALCint), &record.majorVersion);
            al.alcGetIntegerv(device, ALC_MINOR_VERSION, sizeof(ALCint), &record.minorVersion);
            record.extensions = std::make_unique<std::vector<std::string>>();
            for (const char* extension : deviceExtensions) {
                if (al.alcIsExtensionPresent(device, extension) == ALC_TRUE) {
                    record.extensions->push_back(extension);
                }
            }
            for (const char* extension : contextExtensions) {
                if (al.alIsExtensionPresent(extension) == AL_TRUE) {
                    record.extensions->push_back(extension);
                }
            }
            record.maxSources = countMaxSources();
            devices.push_back(std::move(record));
        }

        al.alcMakeContextCurrent(nullptr);
        al.alcDestroyContext(context);
        al.alcCloseDevice(device);
    }
    markAllUsable();
}

AudioDeviceList::~AudioDeviceList() {
    // The library was opened RTLD_NODELETE: this drops our hold on it, the
    // code stays mapped (and any device opened through it keeps running).
    if (openalModule != nullptr) {
        dlclose(openalModule);
        openalModule = nullptr;
    }
}

void AudioDeviceList::markAllUsable() {
    for (ALDEVICEINFO& record : devices) {
        record.usable = true;
    }
    selectionIndex = 0;
}

unsigned int AudioDeviceList::countMaxSources() {
    const AudioEntryPoints& al = entryPoints;
    ALuint sources[sourceProbeLimit] = {};
    unsigned int count = 0;
    al.alGetError();
    while (count < sourceProbeLimit) {
        al.alGenSources(1, &sources[count]);
        if (al.alGetError() != AL_NO_ERROR) {
            break;
        }
        ++count;
    }
    if (count > 0) {
        al.alDeleteSources(static_cast<ALsizei>(count), sources);
        if (al.alGetError() != AL_NO_ERROR) {
            for (unsigned int index = 0; index < count; ++index) {
                al.alDeleteSources(1, &sources[index]);
            }
        }
    }
    return count;
}
