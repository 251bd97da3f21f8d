// The physics world: engine and scene start-up for the current level,
// stepping once per play frame, the balls, the contact handler, shutdown.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "platform/physics/nx.h"

// Creates the engine and scene, the level mesh actor, the balls and the
// level's own actors; leaves the first step pending. physicsScene stays null
// (with a console line) when no scene can be made.
void initPhysics();
// Fetches the pending step (contact and trigger reports run here).
void waitForResults();
// Measures the time since the last step into frameTime (at most the
// scene's longestStep) and starts the next.
void stepPhysics();
// Fetches the pending step and releases scene and engine; safe to call twice.
void shutdownPhysics();
// Seconds since the previous call (steady clock).
float elapsedSeconds();
// Test hook: time the steps on this clock (seconds) in place of the steady
// counter; nullptr restores the counter. The next reading starts it afresh.
void setStepClockForTesting(std::function<double()> source);
// Restarts the frame clock, so that the next step measures from now: for
// when play starts or resumes after time in which no step ran (the menu).
void restartFrameClock();
// The longest time one step of the scene simulates, in seconds: its fixed
// sub-step times the most sub-steps one step runs (0 without a scene). The
// frame time is capped there: a longer gap (a stall) would otherwise scale
// the next pushes by all of it.
float longestStep(const NxScene* scene);

NxActor* createGforceBall();
NxActor* createGlowBall();
NxActor* createStickyBall();
NxActor* createLevelMeshActor();

// Adds direction * scale * frameTime to the actor as a plain force, waking it;
// returns the force applied. A non-finite force is not applied.
glm::vec3& pushActor(glm::vec3& direction, NxActor* actor, glm::vec3& out, float scale);

// NxStream over a standard file (a game path, opened through platform/paths).
// A transfer that moves less than its one item fails: reads then return 0
// (blocks are zero-filled), the stream stays failed, and the first failure
// prints one console line. A file that failed to open fails every transfer.
// Mode "wb" writes a new file beside the named one, which takes the name
// when the stream closes whole: a reader of the name finds the old file or
// the new one, never a part, and a hard link to the old file keeps it.
// The new file goes also when a signal from outside ends the game; one left
// by a game killed outright (a name of the new file's pattern,
// "<name>.<process>-<n>.part", whose process is gone) is removed by the next
// writing stream of that name. Reading takes regular files only, at once.
class UserStream : public NxStream {
public:
    UserStream(const char* fileName, const char* mode);
    // Closes the file if it is still open.
    ~UserStream() override;
    // Closes the file. A writing stream that moved all it was asked to and
    // could be written out then takes its name (a folder of that name
    // cannot be replaced); otherwise the new file is removed and the named
    // one stays as it was. True when all that worked; no console line
    // (closeFailure says why).
    bool close();
    // Why opening a writing stream or close() failed, in a few words ("" if
    // a transfer failed: it printed its own line, unless its lines are left
    // to the owner).
    const std::string& closeFailure() const { return closeFailure_; }
    // A failed transfer prints no line of its own: close() then fails and
    // closeFailure() says why, for the owner's one line.
    void leaveFailureLinesToOwner() { quiet_ = true; }
    // This stream reads the very file that `writer` closed into its name
    // (not one put in its place since).
    bool readsFileWrittenBy(const UserStream& writer) const;
    UserStream(const UserStream&) = delete;
    UserStream& operator=(const UserStream&) = delete;

    std::uint8_t readU8() const override;
    std::uint16_t readU16() const override;
    std::uint32_t readU32() const override;
    float readF32() const override;
    double readF64() const override;
    void readBlock(void* buffer, std::uint32_t size) const override;
    NxStream& writeU8(std::uint8_t value) override;
    NxStream& writeU16(std::uint16_t value) override;
    NxStream& writeU32(std::uint32_t value) override;
    NxStream& writeF32(float value) override;
    NxStream& writeF64(double value) override;
    NxStream& writeBlock(const void* buffer, std::uint32_t size) override;
    bool failed() const override { return failedCheck_ != nullptr; }

    // The check text of the first failed transfer ("r", "w" or "ww"), or null.
    const char* failedCheck() const { return failedCheck_; }
    // The system's reason for the first failed transfer ("No space left on
    // device"), or "" when it had none (a short file, a closed stream).
    const std::string& failureCause() const { return failureCause_; }
    bool isOpen() const { return file != nullptr; }

    std::FILE* file = nullptr;  // owned; null when the file failed to open

private:
    bool read(void* buffer, std::size_t size, const char* check) const;
    bool write(const void* buffer, std::size_t size, const char* check);
    // `error`: the errno of the failed transfer, 0 when the system gave none.
    void fail(const char* check, int error = 0) const;
    std::string name_;
    mutable const char* failedCheck_ = nullptr;
    mutable std::string failureCause_;
    bool quiet_ = false;
    std::string partName_;  // the new file of a writing stream, until close()
    int partNote_ = -1;     // its note for the game's signal exit
    std::string closeFailure_;
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
    } writtenFile_;  // what close() put in place
};

// The file the level mesh is cooked into and read back from, in the working directory.
constexpr const char* cookedMeshFile = "cooked.bin";

class MyContactReport : public NxUserContactReport {
public:
    void handleContact(NxContactPair& pair, unsigned events) override;
};
extern MyContactReport contactReport;
