// Sound (sound.h): OpenAL start-up on the device list's first device, WAV files
// from "Media\\" into buffers and sources, and the source calls the game's
// sound steps make; without a device every call does nothing.
#include "sound/sound.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/openal/openal.h"
#include "platform/paths/paths.h"
#include "sound/waves.h"

char soundPath[soundPathSize];
CWaves* waveLoader = nullptr;

namespace {

// The entry points of the library that holds the open device. The library is
// loaded RTLD_NODELETE, so these stay valid after the device list that looked
// them up has released its handle.
AudioEntryPoints openDeviceCalls;
// &openDeviceCalls while a device is open; null while sound is silent.
const AudioEntryPoints* deviceCalls = nullptr;

const char* const soundFolder = "Media\\";

// Why the last initAudioDevice found no device, for the one line that says
// the game plays in silence.
const char* deviceFailure = "";

// Why the last loadWaveIntoBuffer failed, when the file could not be opened
// for another reason than that it is not there; empty otherwise.
std::string openFailure;

}  // namespace

const AudioEntryPoints* soundEntryPoints() { return deviceCalls; }

void initAudio(const char* libraryFile) {
    delete waveLoader;
    waveLoader = new CWaves;
    if (!initAudioDevice(libraryFile)) {
        // The first line is the one this game has always printed; the second
        // says what it means, so that the sound files are not blamed after it.
        std::printf("Failed to initialize OpenAL\n");
        std::printf("No sound: %s; the game plays in silence.\n", deviceFailure);
        delete waveLoader;
        waveLoader = nullptr;
    }
}

bool initAudioDevice(const char* libraryFile) {
    deviceCalls = nullptr;
    AudioDeviceList deviceList(libraryFile);
    if (deviceList.devices.empty()) {
        deviceFailure = deviceList.entryPoints.alcOpenDevice == nullptr ? "the OpenAL library cannot be loaded"
                                                                        : "OpenAL finds no sound device";
        return false;
    }
    const AudioEntryPoints& al = deviceList.entryPoints;
    bool opened = false;
    ALCdevice* device = al.alcOpenDevice(deviceList.devices[0].name.c_str());
    if (device != nullptr) {
        ALCcontext* context = al.alcCreateContext(device, nullptr);
        if (context != nullptr) {
            al.alcMakeContextCurrent(context);
            opened = true;
        } else {
            al.alcCloseDevice(device);
        }
    }
    // The device and context stay open, current, for the rest of the run.
    if (opened) {
        openDeviceCalls = al;
        deviceCalls = &openDeviceCalls;
    } else {
        deviceFailure = "the sound device does not open";
    }
    return opened;
}

bool loadWaveIntoBuffer(const char* path, unsigned buffer) {
    openFailure.clear();
    // Without a device nothing could hold the data: do not read the file.
    const AudioEntryPoints* al = soundEntryPoints();
    if (al == nullptr || waveLoader == nullptr) {
        return false;
    }
    int waveId = -1;
    if (const int result = waveLoader->loadWave(path, &waveId); result != WaveOk) {
        if (result == WaveErrorOpen && !gameFileMissing()) openFailure = gameFileFailure();
        return false;
    }
    const WaveRecord* wave = waveLoader->getWave(waveId);
    if (wave == nullptr) {
        return false;
    }
    int format = 0;
    bool loaded = waveLoader->getBufferFormat(waveId, al->alGetEnumValue, &format) == WaveOk &&
                  wave->dataSize <= static_cast<std::uint32_t>(INT_MAX) &&
                  wave->format.samplesPerSecond <= static_cast<std::uint32_t>(INT_MAX);
    if (loaded) {
        al->alGetError();
        al->alBufferData(buffer, format, wave->data.get(), static_cast<ALsizei>(wave->dataSize),
                         static_cast<ALsizei>(wave->format.samplesPerSecond));
        loaded = al->alGetError() == AL_NO_ERROR;
    }
    waveLoader->deleteWave(waveId);
    return loaded;
}

unsigned loadSound(const char* name) {
    const AudioEntryPoints* al = soundEntryPoints();
    // Without a device start-up has said once that the game plays in
    // silence: a line per sound would blame files that are fine.
    if (al == nullptr) {
        return 0;
    }
    if (name == nullptr) {
        name = "";
    }
    // Names start at 0: a generate that fails (no room) leaves 0,
    // which every call here treats as "no buffer" / "no source".
    ALuint buffer = 0;
    al->alGenBuffers(1, &buffer);
    const int length = std::snprintf(soundPath, sizeof(soundPath), "%s%s", soundFolder, name);
    const bool pathFits = length >= 0 && length < soundPathSize;
    if (!pathFits) {
        soundPath[0] = '\0';  // never load a cut-off name: it could name another file
    }
    if (!pathFits || !loadWaveIntoBuffer(soundPath, buffer)) {
        // No line end: the source line below finishes this console line. A
        // file that is there but cannot be opened says why.
        std::printf("Failed to load %s%s", soundFolder, name);
        if (pathFits && !openFailure.empty()) std::printf(" (%s) ", openFailure.c_str());
    }
    ALuint source = 0;
    al->alGenSources(1, &source);
    if (source != 0) {
        al->alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    }
    std::printf("SOURCE IN GETSOURCE !!%u\n", source);
    return source;
}

void playLooped(unsigned source) {
    setSourceLooping(source, true);
    playSource(source);
}

void pauseSource(unsigned source) {
    if (const AudioEntryPoints* al = soundEntryPoints(); al != nullptr && source != 0) {
        al->alSourcePause(source);
    }
}

void playSource(unsigned source) {
    if (const AudioEntryPoints* al = soundEntryPoints(); al != nullptr && source != 0) {
        al->alSourcePlay(source);
    }
}

void setSourceLooping(unsigned source, bool looping) {
    if (const AudioEntryPoints* al = soundEntryPoints(); al != nullptr && source != 0) {
        al->alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    }
}

void setSourceGain(unsigned source, float gain) {
    // OpenAL rejects a negative gain and keeps the old one: clamp instead, so
    // a fade that overshoots zero ends silent.
    if (!(gain > 0.0f)) {
        gain = 0.0f;
    }
    if (const AudioEntryPoints* al = soundEntryPoints(); al != nullptr && source != 0) {
        al->alSourcef(source, AL_GAIN, gain);
    }
}

void setSourcePosition(unsigned source, float x, float y, float z) {
    if (const AudioEntryPoints* al = soundEntryPoints(); al != nullptr && source != 0) {
        al->alSource3f(source, AL_POSITION, x, y, z);
    }
}
