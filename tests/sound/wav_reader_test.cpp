// The WAV reader: chunk parsing, buffer formats, slots and ids.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "sound/waves.h"
#include "wav_fixture.h"

using namespace wavfixture;

namespace {

class WaveFiles : public ::testing::Test {
protected:
    // SetUpTestSuite runs once before the suite's first test, so every test writes into the same
    // temporary folder; TearDownTestSuite removes that folder with everything written in it, then
    // frees the string.
    static void SetUpTestSuite() { folder = new std::string(makeTempFolder("qv_wav_")); }
    static void TearDownTestSuite() {
        std::system(("rm -rf " + *folder).c_str());
        delete folder;
    }
    // Writes the bytes under a fresh name and returns the path.
    std::string file(const Bytes& bytes) {
        // The counter is static and never reset, so names run f0.wav, f1.wav and so on across the
        // whole suite; no test can open a file that another test wrote.
        const std::string path = *folder + "/f" + std::to_string(counter++) + ".wav";
        writeFile(path, bytes);
        return path;
    }
    static std::string* folder;
    static int counter;
    // A fresh fixture object is built for each test, so each test starts with an empty CWaves;
    // this is why heldCount can be expected to be 0.
    CWaves waves;
};
std::string* WaveFiles::folder = nullptr;
int WaveFiles::counter = 0;

// ---- Parsing.

struct ParseCase {
    // Only expected is checked on a failing case; dataSize, channels, bits and type are compared
    // only when expected is WaveOk.
    const char* what;
    Bytes file;
    int expected;
    std::uint32_t dataSize = 0;  // on success
    std::uint16_t channels = 0;
    std::uint16_t bits = 0;
    int type = WaveTypeNone;
};

// The success check compares the loaded bytes with pattern(dataSize) at seed 1, so every data
// chunk that should be kept must be exactly that pattern. In "later data overrides", pattern(10)
// comes first and pattern(100) second, so a size of 100 with matching bytes shows the later chunk
// won. The 41-byte format body is odd, so riff pads it; skipping it leaves no format, hence the
// expected bad file.
std::vector<ParseCase> parseCases() {
    const Bytes data = pattern(100);
    const Bytes fmt = pcm16Format();
    std::vector<ParseCase> cases = {
        {"plain PCM", riff({chunk("fmt ", fmt), chunk("data", data)}), WaveOk, 100, 1, 16, WaveTypePcm},
        {"identifiers in mixed case", riff({chunk("FmT ", fmt), chunk("DaTa", data)}, "rIfF", "WavE"), WaveOk, 100, 1,
         16, WaveTypePcm},
        {"odd chunk with its pad byte",
         riff({chunk("junk", pattern(3)), chunk("fmt ", fmt), chunk("list", pattern(5)), chunk("data", data)}), WaveOk,
         100, 1, 16, WaveTypePcm},
        {"odd data size", riff({chunk("fmt ", fmt), chunk("data", pattern(7))}), WaveOk, 7, 1, 16, WaveTypePcm},
        {"format chunk over 40 bytes is skipped",
         riff({chunk("fmt ", formatBody(1, 1, 22050, 16, 0, 41)), chunk("data", data)}), WaveErrorBadFile},
        {"a good format after a skipped big one",
         riff({chunk("fmt ", formatBody(1, 2, 22050, 8, 0, 42)), chunk("fmt ", fmt), chunk("data", data)}), WaveOk, 100,
         1, 16, WaveTypePcm},
        {"extensible format", riff({chunk("fmt ", formatBody(0xFFFE, 2, 44100, 16, 3, 40)), chunk("data", data)}),
         WaveOk, 100, 2, 16, WaveTypeExtensible},
        {"floating-point tag 3", riff({chunk("fmt ", formatBody(3, 1, 22050, 32)), chunk("data", data)}),
         WaveErrorBadFile},
        {"no data chunk", riff({chunk("fmt ", fmt)}), WaveErrorBadFile},
        {"no format chunk", riff({chunk("data", data)}), WaveErrorBadFile},
        {"data of size 0", riff({chunk("fmt ", fmt), chunk("data", {})}), WaveErrorBadFile},
        {"data size 0xFFFFFFFF", riff({chunk("fmt ", fmt), chunkWithSize("data", pattern(10), 0xFFFFFFFFu)}),
         WaveErrorBadFile},
        {"data runs past the end", riff({chunk("fmt ", fmt), chunkWithSize("data", pattern(10), 1000)}),
         WaveErrorBadFile},
        // A 32-bit signed skip would seek back 8 bytes onto this header again.
        {"chunk size 0xFFFFFFF8 after the data",
         riff({chunk("fmt ", fmt), chunk("data", data), chunkWithSize("junk", {}, 0xFFFFFFF8u)}), WaveOk, 100, 1, 16,
         WaveTypePcm},
        {"chunk size 0xFFFFFFF8 before the data",
         riff({chunk("fmt ", fmt), chunkWithSize("junk", {}, 0xFFFFFFF8u), chunk("data", data)}), WaveErrorBadFile},
        {"later format overrides",
         riff({chunk("fmt ", formatBody(0xFFFE, 2, 44100, 8, 3, 40)), chunk("fmt ", formatBody(1, 1, 22050, 16)),
               chunk("data", data)}),
         WaveOk, 100, 1, 16, WaveTypePcm},
        {"later unusable format changes nothing",
         riff({chunk("fmt ", fmt), chunk("fmt ", formatBody(3, 2, 8000, 32)), chunk("data", data)}), WaveOk, 100, 1, 16,
         WaveTypePcm},
        {"later data overrides", riff({chunk("fmt ", fmt), chunk("data", pattern(10)), chunk("data", data)}), WaveOk,
         100, 1, 16, WaveTypePcm},
        {"format chunk cut by the end of the file", riff({chunkWithSize("fmt ", {1, 0, 1}, 16)}), WaveErrorBadFile},
        {"not RIFF", riff({chunk("fmt ", fmt), chunk("data", data)}, "RIFX"), WaveErrorBadFile},
        {"not WAVE", riff({chunk("fmt ", fmt), chunk("data", data)}, "RIFF", "AVI "), WaveErrorBadFile},
        {"under 12 bytes", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}, WaveErrorBadFile},
        {"empty file", Bytes{}, WaveErrorBadFile},
    };
    return cases;
}

// ASSERT_EQ on the return code stops the whole test at the first case that parses wrongly. On
// success, deleteWave frees the slot so that the next failing case can still expect heldCount 0.
TEST_F(WaveFiles, ParsesEveryChunkLayoutAndLeavesNoFileOpen) {
    const int filesBefore = openFileCount();
    for (const ParseCase& each : parseCases()) {
        SCOPED_TRACE(each.what);
        const std::string path = file(each.file);
        int id = -1;
        ASSERT_EQ(waves.loadWave(path.c_str(), &id), each.expected);
        // openFileCount also counts the descriptor that opendir holds while counting. That extra
        // descriptor is present in both counts, so any difference is a descriptor loadWave left
        // open, whether it succeeded or failed.
        EXPECT_EQ(openFileCount(), filesBefore);
        if (each.expected != WaveOk) {
            EXPECT_EQ(waves.heldCount(), 0);
            continue;
        }
        const WaveRecord* wave = waves.getWave(id);
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(wave->type, each.type);
        EXPECT_EQ(wave->dataSize, each.dataSize);
        EXPECT_EQ(wave->format.channels, each.channels);
        EXPECT_EQ(wave->format.bitsPerSample, each.bits);
        // After loadWave the record no longer holds the file; its samples are in data.
        EXPECT_EQ(wave->file, nullptr);
        const Bytes expectedData = pattern(each.dataSize);
        EXPECT_EQ(std::memcmp(wave->data.get(), expectedData.data(), each.dataSize), 0);
        EXPECT_EQ(waves.deleteWave(id), WaveOk);
    }
}

TEST_F(WaveFiles, MissingFileIsAnOpenError) {
    int id = -1;
    EXPECT_EQ(waves.loadWave("/nonexistent/qv/nope.wav", &id), WaveErrorOpen);
    // A null path is refused as an argument error before any open is tried. A null record is
    // refused the same way even for a valid file.
    EXPECT_EQ(waves.loadWave(nullptr, &id), WaveErrorBadArgument);
    EXPECT_EQ(waves.parseWaveFile(file(pcm16Wave({1, 2})).c_str(), nullptr), WaveErrorBadArgument);
    EXPECT_EQ(waves.heldCount(), 0);
}

TEST_F(WaveFiles, GamePathsWithBackslashesOpen) {
    const std::string path = file(pcm16Wave({1, 2, 3}));
    std::string gamePath = path;
    // For example, "/tmp/qv_wav_X/f3.wav" becomes "\tmp\qv_wav_X\f3.wav". loadWave must turn these
    // back into separators for the open to succeed.
    for (char& letter : gamePath) letter = letter == '/' ? '\\' : letter;
    int id = -1;
    EXPECT_EQ(waves.loadWave(gamePath.c_str(), &id), WaveOk);
}

TEST_F(WaveFiles, PcmKeepsOnlyTheFirst16FormatBytes) {
    // A 40-byte PCM chunk: the extension part stays zero.
    int id = -1;
    // formatBody writes an extension size of 22 and a mask of 0x3F into the 40 bytes. Because the
    // tag is 1, the record must come back with both of them 0.
    ASSERT_EQ(
        waves.loadWave(
            file(riff({chunk("fmt ", formatBody(1, 2, 8000, 16, 0x3F, 40)), chunk("data", pattern(4))})).c_str(), &id),
        WaveOk);
    const WaveFormat& format = waves.getWave(id)->format;
    EXPECT_EQ(format.samplesPerSecond, 8000u);
    EXPECT_EQ(format.channelMask, 0u);
    EXPECT_EQ(format.extensionSize, 0u);
}

TEST_F(WaveFiles, ParseLeavesTheFileOpenOnlyOnSuccess) {
    WaveRecord record;
    ASSERT_EQ(waves.parseWaveFile(file(pcm16Wave({5, 6})).c_str(), &record), WaveOk);
    ASSERT_NE(record.file, nullptr);
    // 44 = 12 bytes of RIFF header, plus 8 for the "fmt " header, plus 16 for its body, plus 8 for
    // the "data" header.
    EXPECT_EQ(record.dataOffset, 44);
    // The caller owns the file handle on success, so the test closes it and clears the field. That
    // way a failing parse can be seen to leave it null rather than keep the old value.
    std::fclose(record.file);
    record.file = nullptr;
    EXPECT_EQ(waves.parseWaveFile(file(riff({chunk("fmt ", pcm16Format())})).c_str(), &record), WaveErrorBadFile);
    EXPECT_EQ(record.file, nullptr);
}

// ---- Buffer formats.

const char* lastLookup = nullptr;
// A fake alGetEnumValue: knows every format name except AL_FORMAT_REAR16.
int fakeEnumValue(const char* name) {
    static const std::map<std::string, int> known = {{"AL_FORMAT_MONO_IMA4", 0x1300}, {"AL_FORMAT_MONO8", 0x1100},
                                                     {"AL_FORMAT_MONO16", 0x1101},    {"AL_FORMAT_STEREO_IMA4", 0x1301},
                                                     {"AL_FORMAT_STEREO8", 0x1102},   {"AL_FORMAT_STEREO16", 0x1103},
                                                     {"AL_FORMAT_QUAD16", 0x1205},    {"AL_FORMAT_51CHN16", 0x120B},
                                                     {"AL_FORMAT_61CHN16", 0x120E},   {"AL_FORMAT_71CHN16", 0x1211}};
    // The name is kept so the test can tell whether getBufferFormat asked at all (the value stays
    // null) and which name it asked for.
    lastLookup = name;
    const auto found = known.find(name);
    // An unknown name yields 0. For example, AL_FORMAT_REAR16 is not in the map, so it gives 0 and
    // getBufferFormat reports WaveErrorUnsupported.
    return found == known.end() ? 0 : found->second;
}

struct FormatCase {
    std::uint16_t tag;
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint32_t mask;
    const char* name;  // the name asked of OpenAL; null = none fits
    int expected;
};

// Each row gives a tag, channels, bits and mask, and the single name that lookup must be asked, if
// any. Rows with a null name check that an unsupported layout is refused without consulting
// OpenAL.
const FormatCase formatCases[] = {
    {1, 1, 4, 0, "AL_FORMAT_MONO_IMA4", WaveOk},
    {1, 1, 8, 0, "AL_FORMAT_MONO8", WaveOk},
    {1, 1, 16, 0, "AL_FORMAT_MONO16", WaveOk},
    {1, 2, 4, 0, "AL_FORMAT_STEREO_IMA4", WaveOk},
    {1, 2, 8, 0, "AL_FORMAT_STEREO8", WaveOk},
    {1, 2, 16, 0, "AL_FORMAT_STEREO16", WaveOk},
    {1, 4, 16, 0, "AL_FORMAT_QUAD16", WaveOk},
    {1, 2, 24, 0, nullptr, WaveErrorUnsupported},
    {1, 1, 32, 0, nullptr, WaveErrorUnsupported},
    {1, 4, 8, 0, nullptr, WaveErrorUnsupported},
    {1, 6, 16, 0x3F, nullptr, WaveErrorUnsupported},  // PCM ignores the mask
    {0xFFFE, 1, 16, 4, "AL_FORMAT_MONO16", WaveOk},
    {0xFFFE, 1, 8, 3, "AL_FORMAT_MONO8", WaveOk},
    {0xFFFE, 1, 16, 0, "AL_FORMAT_MONO16", WaveOk},
    {0xFFFE, 1, 16, 1, nullptr, WaveErrorUnsupported},
    {0xFFFE, 1, 24, 4, nullptr, WaveErrorUnsupported},
    {0xFFFE, 2, 16, 3, "AL_FORMAT_STEREO16", WaveOk},
    {0xFFFE, 2, 4, 3, "AL_FORMAT_STEREO_IMA4", WaveOk},
    {0xFFFE, 2, 16, 0, nullptr, WaveErrorUnsupported},
    {0xFFFE, 2, 16, 0x30, "AL_FORMAT_REAR16", WaveErrorUnsupported},  // a name OpenAL does not know
    {0xFFFE, 2, 8, 0x30, nullptr, WaveErrorUnsupported},
    {0xFFFE, 4, 16, 0x33, "AL_FORMAT_QUAD16", WaveOk},
    {0xFFFE, 6, 16, 0x3F, "AL_FORMAT_51CHN16", WaveOk},
    {0xFFFE, 6, 16, 0x3E, nullptr, WaveErrorUnsupported},
    {0xFFFE, 6, 8, 0x3F, nullptr, WaveErrorUnsupported},
    {0xFFFE, 7, 16, 0x13F, "AL_FORMAT_61CHN16", WaveOk},
    {0xFFFE, 8, 16, 0x63F, "AL_FORMAT_71CHN16", WaveOk},
    {0xFFFE, 8, 16, 0x3F, nullptr, WaveErrorUnsupported},
};

TEST_F(WaveFiles, BufferFormatByChannelsBitsAndMask) {
    for (const FormatCase& each : formatCases) {
        SCOPED_TRACE(::testing::Message() << "tag " << each.tag << " channels " << each.channels << " bits "
                                          << each.bits << " mask " << each.mask);
        // PCM rows get a 16-byte format. Extensible rows get 40 bytes so that the channel mask is
        // actually in the file.
        const std::size_t fmtSize = each.tag == 1 ? 16 : 40;
        int id = -1;
        ASSERT_EQ(
            waves.loadWave(
                file(riff({chunk("fmt ", formatBody(each.tag, each.channels, 22050, each.bits, each.mask, fmtSize)),
                           chunk("data", pattern(64))}))
                    .c_str(),
                &id),
            WaveOk);
        // The name is reset per row so that an earlier row's lookup cannot pass for this one.
        lastLookup = nullptr;
        int format = -1;
        EXPECT_EQ(waves.getBufferFormat(id, fakeEnumValue, &format), each.expected);
        if (each.name == nullptr) {
            EXPECT_EQ(lastLookup, nullptr);
        } else {
            ASSERT_NE(lastLookup, nullptr);
            EXPECT_STREQ(lastLookup, each.name);
        }
        // This call to fakeEnumValue overwrites lastLookup, so it must come after the name checks
        // above. On failure the output must be 0, even after a lookup was made, as in the REAR16
        // row.
        EXPECT_EQ(format, each.expected == WaveOk ? fakeEnumValue(each.name) : 0);
        // Freeing the slot lets the next row load into slot 0 again; the return value is not
        // checked here.
        waves.deleteWave(id);
    }
}

TEST_F(WaveFiles, BufferFormatArgumentErrors) {
    int id = -1;
    ASSERT_EQ(waves.loadWave(file(pcm16Wave({1, 2})).c_str(), &id), WaveOk);
    int format = 0;
    EXPECT_EQ(waves.getBufferFormat(id, nullptr, &format), WaveErrorBadArgument);
    EXPECT_EQ(waves.getBufferFormat(id, fakeEnumValue, nullptr), WaveErrorBadArgument);
    // In a fresh fixture the only wave loaded sits in slot id, so id + 1 is an empty slot. -1 and
    // slotCount lie outside the slots.
    EXPECT_EQ(waves.getBufferFormat(id + 1, fakeEnumValue, &format), WaveErrorBadId);
    EXPECT_EQ(waves.getBufferFormat(-1, fakeEnumValue, &format), WaveErrorBadId);
    EXPECT_EQ(waves.getBufferFormat(CWaves::slotCount, fakeEnumValue, &format), WaveErrorBadId);
}

// ---- Memory.

// A data chunk may state up to 4 GiB, and a sparse file holds that much
// without using the disk: more than 256 MiB of samples is memory a wave
// cannot have, refused before any of it is allocated or read.
TEST_F(WaveFiles, DataOverTheLimitIsNoRoomEvenWhenTheFileHoldsIt) {
    // The first size is 2 bytes over 256 MiB; the second is close to the 32-bit maximum. The data
    // body is empty, so riff adds no pad byte.
    for (std::uint32_t stated : {(std::uint32_t{256} << 20) + 2, std::uint32_t{0xFFFFFFF0}}) {
        SCOPED_TRACE(stated);
        const Bytes start = riff({chunk("fmt ", pcm16Format()), chunkWithSize("data", {}, stated)});
        const std::string path = file(start);
        // The file is stretched sparsely to hold every stated byte, so "runs past the end" cannot
        // be the reason for refusal; only the size limit can be.
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(start.size() + stated)), 0);
        const int filesBefore = openFileCount();
        int id = 12345;
        EXPECT_EQ(waves.loadWave(path.c_str(), &id), WaveErrorNoRoom);
        // On failure the id output is left untouched.
        EXPECT_EQ(id, 12345);
        EXPECT_EQ(waves.heldCount(), 0);
        EXPECT_EQ(openFileCount(), filesBefore);
        // The stretched file is deleted at once rather than left until the suite tears down.
        std::remove(path.c_str());
    }
}

// ---- Slots and ids.

TEST_F(WaveFiles, FullSlotsRefuseAndLeaveEverySlotAsItWas) {
    const std::string path = file(pcm16Wave({1, 2, 3, 4}));
    const int filesBefore = openFileCount();
    std::vector<const WaveRecord*> held(CWaves::slotCount);
    // Ids come from the lowest free slot, so loading one file slotCount times fills slots 0, 1, 2
    // and so on in order.
    for (int expectedId = 0; expectedId < CWaves::slotCount; ++expectedId) {
        int id = -1;
        ASSERT_EQ(waves.loadWave(path.c_str(), &id), WaveOk);
        ASSERT_EQ(id, expectedId);  // the lowest free slot
        held[static_cast<std::size_t>(id)] = waves.getWave(id);
    }
    int id = 12345;
    EXPECT_EQ(waves.loadWave(path.c_str(), &id), WaveErrorNoRoom);
    EXPECT_EQ(id, 12345);
    EXPECT_EQ(waves.heldCount(), CWaves::slotCount);
    for (int slot = 0; slot < CWaves::slotCount; ++slot) {
        // Comparing record pointers shows that the refused load replaced, moved and freed none of
        // the held waves.
        ASSERT_EQ(waves.getWave(slot), held[static_cast<std::size_t>(slot)]) << "slot " << slot;
    }
    EXPECT_EQ(openFileCount(), filesBefore);

    // A freed slot is the next one filled.
    ASSERT_EQ(waves.deleteWave(700), WaveOk);
    ASSERT_EQ(waves.loadWave(path.c_str(), &id), WaveOk);
    EXPECT_EQ(id, 700);
}

TEST_F(WaveFiles, DeleteRefusesBadIds) {
    int id = -1;
    ASSERT_EQ(waves.loadWave(file(pcm16Wave({1, 2})).c_str(), &id), WaveOk);
    // The bad ids are slotCount, negative values, the empty slot after the one loaded, and a value
    // far out of range. Each must be refused without touching the held wave.
    for (int bad : {CWaves::slotCount, -1, -1024, id + 1, 1 << 30}) {
        EXPECT_EQ(waves.deleteWave(bad), WaveErrorBadId) << bad;
    }
    EXPECT_EQ(waves.deleteWave(id), WaveOk);
    // A second delete of the same id fails because its slot is already empty.
    EXPECT_EQ(waves.deleteWave(id), WaveErrorBadId);
    EXPECT_EQ(waves.heldCount(), 0);
}

}  // namespace
