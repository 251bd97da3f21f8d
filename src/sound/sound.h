// Sound: OpenAL start-up, WAV files into sources, and the game's music and
// machine-sound steps. Every function works (silently) without a device.
#pragma once

// Creates the WAV reader and opens the first OpenAL device; on failure prints
// "Failed to initialize OpenAL\n" and the game runs on in silence.
void initAudio();
// "Media\\" + name into a new buffer and source; returns the source (0 if none).
unsigned loadSound(const char* name);
// Looping on, then play.
void playLooped(unsigned source);

// Thin wrappers over the OpenAL calls the game core makes on its sources;
// each does nothing for source 0 or without a device.
void pauseSource(unsigned source);
void playSource(unsigned source);
void setSourceLooping(unsigned source, bool looping);
void setSourceGain(unsigned source, float gain);
void setSourcePosition(unsigned source, float x, float y, float z);

// The game's own sound steps.
void startUpMusic();         // start-up: the five music sources and the level musics' gain 0.3 (no play)
void pauseMenuSounds();      // level start: machine and transformer sounds, menu and intro music paused
void startLevelMusic(int level);
void pauseLevelMusic();      // the three level musics paused
void resumeMenuSounds();     // change to the menu: machine, transformer sounds and menu music looping
void enterMenuSounds();      // the enter-menu frame's sounds (menu music at gain 0, the eight machines)
void menuCrossFade();        // one frame of the intro-to-menu music cross-fade
