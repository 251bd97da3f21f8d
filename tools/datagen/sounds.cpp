// The game's sounds under "Media\\": the intro, menu and level music loops
// and the two machine noises of the menu hall. All are 16-bit PCM mono at 22050 Hz and loop
// without a click: every note and every hum holds a whole number of cycles
// and starts and ends at zero, and every file is a whole number of beats.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "datagen.h"
#include "levels.h"

namespace {

constexpr int sampleRate = 22050;  // samples per second
constexpr double twoPi = 6.283185307179586;

// A mono mix in floating point; one entry per sample.
using Mix = std::vector<double>;

// Equal-tempered frequency of a MIDI note (69 = A4 = 440 Hz), in Hz.
double noteFrequency(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

// The nearest frequency that fits a whole number of cycles in the given
// number of samples, so the wave ends exactly where it began.
double wholeCycles(double frequency, int samples) {
    const double seconds = static_cast<double>(samples) / sampleRate;
    const double cycles = std::max(1.0, std::round(frequency * seconds));
    return cycles / seconds;
}

// Harmonic weights of a voice: entry k is the weight of harmonic k + 1.
using Timbre = std::vector<double>;
const Timbre pluckTimbre = {1.0, 0.0, 0.35, 0.0, 0.2};  // hollow, square-like (intro)
const Timbre softTimbre = {1.0, 0.3, 0.08};             // rounded (menu)
const Timbre bassTimbre = {1.0, 0.5, 0.25, 0.12};
const Timbre leadTimbre = {1.0, 0.45, 0.3, 0.15, 0.1};

// Adds one note at sample `start`, `length` samples long. The envelope rises
// over 4 ms, decays by `decay` (1/s) and falls linearly to zero over the last
// 20 ms, so the note starts and ends at silence.
void addNote(Mix& mix, int start, int length, int midiNote, double amplitude, const Timbre& timbre, double decay) {
    if (start < 0 || length < 0 || static_cast<std::size_t>(start) + static_cast<std::size_t>(length) > mix.size())
        datagen::fail("a note at sample " + std::to_string(start) + " of " + std::to_string(length) +
                      " samples runs past a mix of " + std::to_string(mix.size()));
    const double frequency = wholeCycles(noteFrequency(midiNote), length);
    const int attack = sampleRate * 4 / 1000;
    const int release = sampleRate * 20 / 1000;
    for (int index = 0; index < length; ++index) {
        const double t = static_cast<double>(index) / sampleRate;
        double envelope = std::exp(-decay * t);
        if (index < attack) envelope *= static_cast<double>(index) / attack;
        if (index > length - release) envelope *= static_cast<double>(length - index) / release;
        double value = 0.0;
        for (std::size_t harmonic = 0; harmonic < timbre.size(); ++harmonic) {
            value += timbre[harmonic] * std::sin(twoPi * frequency * static_cast<double>(harmonic + 1) * t);
        }
        mix[static_cast<std::size_t>(start + index)] += amplitude * envelope * value;
    }
}

// A line of notes, one per step (a negative note is a rest).
void addLine(Mix& mix, const std::vector<int>& notes, int stepSamples, double amplitude, const Timbre& timbre,
             double decay) {
    for (std::size_t step = 0; step < notes.size(); ++step) {
        if (notes[step] >= 0) {
            addNote(mix, static_cast<int>(step) * stepSamples, stepSamples, notes[step], amplitude, timbre, decay);
        }
    }
}

// Deterministic noise in -1..1 (a linear congruential generator).
struct Noise {
    std::uint32_t state = 12345u;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// A short percussive tick at each listed step: noise under a fast decay that
// reaches zero well inside its step.
void addTicks(Mix& mix, int steps, int stepSamples, int every, double amplitude) {
    Noise noise;
    const int length = std::min(stepSamples, sampleRate / 20);  // 50 ms
    for (int step = 0; step < steps; step += every) {
        const std::size_t start = static_cast<std::size_t>(step) * static_cast<std::size_t>(stepSamples);
        if (start + static_cast<std::size_t>(length) > mix.size())
            datagen::fail("a tick at step " + std::to_string(step) + " runs past a mix of " +
                          std::to_string(mix.size()));
        for (int index = 0; index < length; ++index) {
            const double attack = std::min(1.0, index / (sampleRate * 0.001));  // 1 ms rise from silence
            const double fade = attack * (1.0 - static_cast<double>(index) / length);
            mix[start + static_cast<std::size_t>(index)] += amplitude * fade * fade * noise.next();
        }
    }
}

// Scales the mix so that its loudest sample is `peak` (1.0 = full scale) and
// converts it to 16-bit samples.
std::vector<std::int16_t> toSamples(const Mix& mix, double peak) {
    double loudest = 0.0;
    for (double value : mix) loudest = std::max(loudest, std::fabs(value));
    const double scale = loudest > 0.0 ? peak * 32767.0 / loudest : 0.0;
    std::vector<std::int16_t> samples(mix.size());
    for (std::size_t index = 0; index < mix.size(); ++index) {
        samples[index] = static_cast<std::int16_t>(std::lround(std::clamp(mix[index] * scale, -32767.0, 32767.0)));
    }
    return samples;
}

constexpr double musicPeak = 0.7;  // music leaves headroom; the game sets its gains
constexpr double fullScale = 1.0;  // effects: the distance model takes some 40 dB off

void writeMono(const std::string& gamePath, const Mix& mix, double peak) {
    datagen::writeWav(gamePath, sampleRate, 1, toSamples(mix, peak));
}

using namespace datagen;  // the note names

// Intro: a bright C-major arpeggio over a walking bass, 16 steps of 0.2 s.
void writeIntro() {
    const int step = sampleRate / 5;
    Mix mix(16 * step, 0.0);
    addLine(mix, {C5, E5, G5, C6, G5, E5, C5, E5, B4, D5, G5, D5, C5, E5, G5, E5}, step, 0.5, pluckTimbre, 6.0);
    addLine(mix, {C3, G3, A3, E3}, 4 * step, 0.6, bassTimbre, 1.5);
    writeMono("Media\\intro.wav", mix, musicPeak);
}

// Menu: a slow A-minor melody over an A drone, 8 notes of 0.4 s.
void writeMenu() {
    const int step = sampleRate * 2 / 5;
    Mix mix(8 * step, 0.0);
    addLine(mix, {A4, C5, E5, D5, C5, B4, A4, E4}, step, 0.5, softTimbre, 1.2);
    addNote(mix, 0, 8 * step, A2, 0.35, softTimbre, 0.0);
    writeMono("Media\\menu.wav", mix, musicPeak);
}

// A level's loop from its score in the generator's level table.
void writeLevelMusic(const LevelMusic& music) {
    const int steps = static_cast<int>(music.lead.size());
    const int bassNotes = static_cast<int>(music.bass.size());
    if (steps == 0 || bassNotes == 0 || steps % bassNotes != 0)
        datagen::fail(std::string(music.path) + ": " + std::to_string(bassNotes) + " bass notes do not share " +
                      std::to_string(steps) + " steps evenly");
    Mix mix(static_cast<std::size_t>(steps) * static_cast<std::size_t>(music.stepSamples), 0.0);
    addLine(mix, music.lead, music.stepSamples, music.leadAmplitude, music.softLead ? softTimbre : leadTimbre,
            music.leadDecay);
    addLine(mix, music.bass, steps / bassNotes * music.stepSamples, music.bassAmplitude, bassTimbre, music.bassDecay);
    addTicks(mix, steps, music.stepSamples, music.tickEvery, music.tickAmplitude);
    writeMono(music.path, mix, musicPeak);
}

constexpr int effectSamples = 2 * sampleRate;  // 2 s; hums are whole multiples of 0.5 Hz

// Machine: a low 55 Hz hum with a metal clank every half second.
void writeMachine() {
    Mix mix(effectSamples, 0.0);
    for (int index = 0; index < effectSamples; ++index) {
        const double t = static_cast<double>(index) / sampleRate;
        mix[static_cast<std::size_t>(index)] =
            0.5 * std::sin(twoPi * 55.0 * t) + 0.25 * std::sin(twoPi * 110.0 * t) + 0.12 * std::sin(twoPi * 165.0 * t);
    }
    Noise noise;
    const int period = sampleRate / 2;
    for (int start = 0; start < effectSamples; start += period) {
        for (int index = 0; index < period; ++index) {
            const double t = static_cast<double>(index) / sampleRate;
            const double attack = std::min(1.0, t / 0.002);  // 2 ms rise from silence
            const double envelope = attack * std::exp(-30.0 * t) * (1.0 - static_cast<double>(index) / period);
            const double ring = std::sin(twoPi * 620.0 * t) + 0.5 * std::sin(twoPi * 1460.0 * t);
            mix[static_cast<std::size_t>(start + index)] += envelope * (0.6 * ring + 0.5 * noise.next());
        }
    }
    writeMono("Media\\machine_1.wav", mix, fullScale);
}

// Transformer: a 100 Hz mains hum with a buzzing edge, swelling twice a second.
void writeTransformer() {
    Mix mix(effectSamples, 0.0);
    for (int index = 0; index < effectSamples; ++index) {
        const double t = static_cast<double>(index) / sampleRate;
        const double hum = std::sin(twoPi * 100.0 * t) + 0.5 * std::sin(twoPi * 200.0 * t) +
                           0.3 * std::sin(twoPi * 300.0 * t) + 0.2 * std::sin(twoPi * 400.0 * t);
        const double buzz = std::clamp(2.5 * hum, -1.0, 1.0);  // clipped: the edge of the hum
        const double swell = 0.8 + 0.2 * std::sin(twoPi * 2.0 * t);
        mix[static_cast<std::size_t>(index)] = swell * (0.6 * hum + 0.4 * buzz);
    }
    writeMono("Media\\transformer-1.wav", mix, fullScale);
}

}  // namespace

void generateSounds() {
    writeIntro();
    writeMenu();
    for (const GeneratedLevel& level : generatedLevels()) writeLevelMusic(level.music);
    writeMachine();
    writeTransformer();
}
