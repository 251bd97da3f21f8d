// Sound: OpenAL start-up, WAV files into sources, and the calls on sources
// that the game's sound steps (core/game_sounds.cpp) make through the play
// services. Every function works (silently) without a device.
#pragma once

#include "platform/openal/openal_library.h"

class CWaves;
struct AudioEntryPoints;

// Longest sound path, terminator included ("Media\\" + name must be shorter).
constexpr int soundPathSize = 260;
// The path of the sound being loaded ("Media\\name"), written by loadSound.
extern char soundPath[soundPathSize];
// The game's one WAV reader; created by initAudio, null when sound start-up failed.
extern CWaves* waveLoader;

// Creates the WAV reader and opens the first OpenAL device of the library
// file (tests name a stand-in library); on failure prints
// "Failed to initialize OpenAL\n" and the game runs on in silence.
void initAudio(const char* libraryFile = openalLibraryFile);
// Opens the first device the device list names and makes a context on it
// current; true on success. The OpenAL calls of this folder then go to it.
bool initAudioDevice(const char* libraryFile = openalLibraryFile);
// The OpenAL calls sound uses, taken from the library once a device is open;
// null while no device is open.
const AudioEntryPoints* soundEntryPoints();
// A WAV file's whole sample data into an OpenAL buffer; true when it is there.
bool loadWaveIntoBuffer(const char* path, unsigned buffer);
// "Media\\" + name into a new buffer and source; returns the source (0 if none).
unsigned loadSound(const char* name);
// Looping on, then play.
void playLooped(unsigned source);

// Thin wrappers over the OpenAL calls the game makes on its sources; each
// does nothing for source 0 or without a device.
void pauseSource(unsigned source);
void playSource(unsigned source);
void setSourceLooping(unsigned source, bool looping);
void setSourceGain(unsigned source, float gain);
void setSourcePosition(unsigned source, float x, float y, float z);
