// The OpenAL entry-point table and the device list, against a stand-in
// library whose devices each test sets up (al_stub.h).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "al_stub.h"
#include "platform/openal/openal.h"
#include "sound/sound.h"
#include "sound/waves.h"

namespace {

// Copied field by field into a StubDevice by stub(); the tests give these positionally in this
// order, so {"Broken", "Broken", false} means a device that does not open.
struct DeviceSetup {
    const char* listName;
    const char* reportedName;
    bool opens = true;
    bool contextWorks = true;
    int sourceLimit = 32;
    bool offersCapture = false;
    bool offersOffset = false;
    // The -1 default keeps alcCreateContext from ever running out on this device.
    int contextsAllowed = -1;  // contexts before it refuses one (-1: no limit)
};

// The stand-in's control block, reset to the given devices.
StubControl* stub(const char* libraryFile, const std::vector<DeviceSetup>& devices, const char* defaultName = "") {
    // RTLD_NODELETE keeps the library mapped after dlclose, so the control pointer stays valid and
    // the code under test, loading the same file, sees this same block.
    void* library = dlopen(libraryFile, RTLD_NOW | RTLD_NODELETE);
    if (library == nullptr) return nullptr;
    auto control = reinterpret_cast<StubControl* (*)()>(dlsym(library, "qvStubControl"))();
    dlclose(library);
    *control = StubControl{};
    control->enumeration = true;
    // -1 means no current context; left at 0 from the reset it would name device 0.
    control->currentDevice = -1;
    // snprintf cuts each name to 63 characters plus its terminator.
    std::snprintf(control->defaultName, stubNameSize, "%s", defaultName);
    for (const DeviceSetup& setup : devices) {
        // Devices take positions in the order given, and those positions are what defaultIndex and
        // currentDevice count in.
        StubDevice& device = control->devices[control->deviceCount++];
        std::snprintf(device.listName, stubNameSize, "%s", setup.listName);
        std::snprintf(device.reportedName, stubNameSize, "%s", setup.reportedName);
        device.opens = setup.opens;
        device.contextWorks = setup.contextWorks;
        device.contextsAllowed = setup.contextsAllowed;
        device.sourceLimit = setup.sourceLimit;
        device.offersCapture = setup.offersCapture;
        device.offersOffset = setup.offersOffset;
    }
    return control;
}

// The complete build, with every entry point present.
StubControl* fullStub(const std::vector<DeviceSetup>& devices, const char* defaultName = "") {
    return stub(QV_ALSTUB_FILE, devices, defaultName);
}

// Every device and context the enumeration opened is closed again.
void expectAllClosed(const StubControl& control) {
    for (int index = 0; index < control.deviceCount; ++index) {
        EXPECT_EQ(control.devices[index].openNow, 0) << control.devices[index].listName;
        // A live source left here means a probe did not delete every source it generated.
        EXPECT_EQ(control.devices[index].liveSources, 0) << control.devices[index].listName;
    }
    EXPECT_EQ(control.contextsNow, 0);
    // Holds only if the code made no context current before destroying its contexts, since
    // destroying does not clear it.
    EXPECT_EQ(control.currentDevice, -1);
}

TEST(AudioEntryPoints, AllSixtyFiveFoundByName) {
    ASSERT_NE(fullStub({}), nullptr);
    AudioEntryPoints table;
    // A null table is refused outright.
    EXPECT_FALSE(loadAudioEntryPoints(nullptr, QV_ALSTUB_FILE));
    ASSERT_TRUE(loadAudioEntryPoints(&table, QV_ALSTUB_FILE));
    EXPECT_NE(openalModule, nullptr);
    // The static_assert below makes the table exactly audioEntryPointCount pointers, so indexing
    // it as an array reaches each entry once.
    const void* const* entries = reinterpret_cast<const void* const*>(&table);
    static_assert(sizeof(AudioEntryPoints) == audioEntryPointCount * sizeof(void*), "one pointer per entry");
    for (int index = 0; index < audioEntryPointCount; ++index) {
        EXPECT_NE(entries[index], nullptr) << "entry " << index;
    }
    // The last entry must point at the library's own export, found through the module handle the
    // loader keeps.
    EXPECT_EQ(reinterpret_cast<void*>(table.alcGetEnumValue), dlsym(openalModule, "alcGetEnumValue"));
}

TEST(AudioEntryPoints, MissingLibraryFailsQuietly) {
    AudioEntryPoints table;
    ::testing::internal::CaptureStderr();
    // A library that is not there fails with nothing written to stderr.
    EXPECT_FALSE(loadAudioEntryPoints(&table, "/nonexistent/libopenal.so.1"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(table.alEnable, nullptr);
}

TEST(AudioEntryPoints, MissingEntryNamesItAndStops) {
    // The partial build, set up with a device, so any failure below comes from the missing entry
    // point and not from the device list.
    ASSERT_NE(stub(QV_ALSTUB_PARTIAL_FILE, {{"Speakers", "Speakers"}}), nullptr);
    AudioEntryPoints table;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(loadAudioEntryPoints(&table, QV_ALSTUB_PARTIAL_FILE));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to retrieve 'alcGetEnumValue' function address\n");
    // Loading stops at the missing entry; the ones before it stay filled.
    EXPECT_NE(table.alcGetProcAddress, nullptr);  // those before it stay filled
    EXPECT_EQ(table.alcGetEnumValue, nullptr);

    ::testing::internal::CaptureStderr();
    // Building the list on that library prints the same one line and lists no device.
    AudioDeviceList list(QV_ALSTUB_PARTIAL_FILE);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to retrieve 'alcGetEnumValue' function address\n");
    EXPECT_TRUE(list.devices.empty());
}

TEST(AudioDeviceList, RecordsWhatEachDeviceReports) {
    // Speakers holds 40 sources and offers both extensions; Headphones holds 7 and offers none;
    // Headphones is the default.
    StubControl* control = fullStub({{"Speakers", "Speakers", true, true, 40, true, true},
                                     {"Headphones", "Headphones", true, true, 7, false, false}},
                                    "Headphones");
    ASSERT_NE(control, nullptr);
    {
        AudioDeviceList list(QV_ALSTUB_FILE);
        ASSERT_EQ(list.devices.size(), 2u);
        const ALDEVICEINFO& speakers = list.devices[0];
        EXPECT_EQ(speakers.name, "Speakers");
        // Both versions come from alcGetIntegerv, which reports 1.1.
        EXPECT_EQ(speakers.majorVersion, 1);
        EXPECT_EQ(speakers.minorVersion, 1);
        EXPECT_EQ(speakers.maxSources, 40u);
        ASSERT_NE(speakers.extensions, nullptr);
        // Device extensions are listed before the context's.
        EXPECT_EQ(*speakers.extensions, (std::vector<std::string>{"ALC_EXT_CAPTURE", "AL_EXT_OFFSET"}));
        EXPECT_TRUE(speakers.usable);
        EXPECT_EQ(list.devices[1].maxSources, 7u);
        ASSERT_NE(list.devices[1].extensions, nullptr);
        EXPECT_TRUE(list.devices[1].extensions->empty());
        // The default is found by name among the listed devices; the selection starts at the first
        // record.
        EXPECT_EQ(list.defaultIndex, 1);
        EXPECT_EQ(list.selectionIndex, 0);
        EXPECT_NE(openalModule, nullptr);
        // Checked while the list is still alive: probing has already closed every device and
        // context.
        expectAllClosed(*control);
    }
    // Leaving the scope destroys the list, which lets go of the module.
    EXPECT_EQ(openalModule, nullptr);  // the list released its hold
}

TEST(AudioDeviceList, SameReportedNameGivesOneRecord) {
    StubControl* control = fullStub({{"Backend A", "OpenAL Soft"}, {"Backend B", "OpenAL Soft"}, {"Other", "Other"}});
    ASSERT_NE(control, nullptr);
    AudioDeviceList list(QV_ALSTUB_FILE);
    ASSERT_EQ(list.devices.size(), 2u);
    EXPECT_EQ(list.devices[0].name, "OpenAL Soft");
    EXPECT_EQ(list.devices[1].name, "Other");
    // Backend B is still opened and probed, but its reported name repeats the first record's, so
    // it adds no record; records take the reported name, not the listed one.
    EXPECT_EQ(control->devices[1].openCalls, 1);  // opened, probed, closed, no record
    expectAllClosed(*control);
}

TEST(AudioDeviceList, DevicesThatFailAreSkippedButCounted) {
    // Broken does not open, No context opens but gives no context, and Nameless reports an empty
    // name; only Good makes a record.
    StubControl* control = fullStub(
        {{"Broken", "Broken", false}, {"No context", "No context", true, false}, {"Nameless", ""}, {"Good", "Good"}},
        "Good");
    ASSERT_NE(control, nullptr);
    AudioDeviceList list(QV_ALSTUB_FILE);
    ASSERT_EQ(list.devices.size(), 1u);
    EXPECT_EQ(list.devices[0].name, "Good");
    // Good is record 0 but fourth among the listed names, so the default index is 3.
    EXPECT_EQ(list.defaultIndex, 3);  // positions count every listed name
    // The device without a context was still opened once and closed again.
    EXPECT_EQ(control->devices[1].openCalls, 1);
    expectAllClosed(*control);
}

TEST(AudioDeviceList, EmptyWithoutEnumerationOrNames) {
    StubControl* control = fullStub({{"Speakers", "Speakers"}});
    ASSERT_NE(control, nullptr);
    // Without ALC_ENUMERATION_EXT no device is opened at all.
    control->enumeration = false;
    {
        AudioDeviceList list(QV_ALSTUB_FILE);
        EXPECT_TRUE(list.devices.empty());
        EXPECT_EQ(control->devices[0].openCalls, 0);
    }
    ASSERT_NE(fullStub({}), nullptr);
    AudioDeviceList empty(QV_ALSTUB_FILE);
    EXPECT_TRUE(empty.devices.empty());
    // With no names listed the default index stays 0.
    EXPECT_EQ(empty.defaultIndex, 0);
}

TEST(AudioDeviceList, SourceCountIsCappedAt256) {
    struct Case {
        int limit;
        bool groupDeleteFails;
        unsigned expected;
        int deleteCalls;  // one group delete, or one per source
    };
    // Read as limit, group delete failing, sources recorded, delete calls: a limit of 1000 records
    // 256 with one group delete; 0 records 0 and deletes nothing; with group deletes failing, 5
    // takes 5 single deletes and 1000 takes 256, while 1 needs only one since a one-name delete
    // still succeeds.
    const Case cases[] = {{1000, false, 256, 1}, {256, false, 256, 1}, {255, false, 255, 1},  {0, false, 0, 0},
                          {1, true, 1, 1},       {5, true, 5, 5},      {1000, true, 256, 256}};
    for (const Case& each : cases) {
        SCOPED_TRACE(::testing::Message() << "limit " << each.limit << " group delete fails " << each.groupDeleteFails);
        StubControl* control = fullStub({{"Speakers", "Speakers", true, true, each.limit}});
        ASSERT_NE(control, nullptr);
        control->groupDeleteFails = each.groupDeleteFails;
        AudioDeviceList list(QV_ALSTUB_FILE);
        ASSERT_EQ(list.devices.size(), 1u);
        EXPECT_EQ(list.devices[0].maxSources, each.expected);
        EXPECT_EQ(control->deleteCalls, each.deleteCalls);
        expectAllClosed(*control);
    }
}

TEST(InitAudioDevice, OpensOnlyTheFirstRecordOnce) {
    // Broken comes first and does not open, so First is the first record.
    StubControl* control = fullStub({{"Broken", "Broken", false}, {"First", "First"}, {"Second", "Second"}});
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(initAudioDevice(QV_ALSTUB_FILE));
    EXPECT_NE(soundEntryPoints(), nullptr);
    // First is opened by the enumeration and closed, then opened again and kept; Second is only
    // probed.
    EXPECT_EQ(control->devices[1].openCalls, 2);  // enumeration, then the game's own
    EXPECT_EQ(control->devices[1].openNow, 1);
    EXPECT_EQ(control->devices[2].openCalls, 1);
    EXPECT_EQ(control->devices[2].openNow, 0);
    EXPECT_EQ(control->contextsNow, 1);
    // The kept context is current on First, device position 1.
    EXPECT_EQ(control->currentDevice, 1);
}

TEST(InitAudioDevice, FailsWithoutDevicesOrContext) {
    ASSERT_NE(fullStub({}), nullptr);
    EXPECT_FALSE(initAudioDevice(QV_ALSTUB_FILE));
    EXPECT_EQ(soundEntryPoints(), nullptr);

    // The context works while the list probes it, then fails for the game.
    StubControl* control = fullStub({{"Flaky", "Flaky"}});
    ASSERT_NE(control, nullptr);
    // The list probes while the context still works; this list stays alive while initAudioDevice
    // runs below.
    AudioDeviceList probe(QV_ALSTUB_FILE);
    ASSERT_EQ(probe.devices.size(), 1u);
    control->devices[0].contextWorks = false;
    // With the context now refused, initialization fails and closes the device it opened.
    EXPECT_FALSE(initAudioDevice(QV_ALSTUB_FILE));
    EXPECT_EQ(control->devices[0].openNow, 0);
}

TEST(InitAudio, NoDeviceMeansOneLineAndSilence) {
    ASSERT_NE(fullStub({}), nullptr);
    ::testing::internal::CaptureStdout();
    initAudio(QV_ALSTUB_FILE);
    // stdout is flushed so the captured text holds both lines.
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Failed to initialize OpenAL\nNo sound: OpenAL finds no sound device; the game plays in silence.\n");
    // With no sound device, no wave loader is made.
    EXPECT_EQ(waveLoader, nullptr);

    // Listed while the list probes it, then refusing the game its context.
    StubControl* flaky = fullStub({{"Flaky", "Flaky"}});
    ASSERT_NE(flaky, nullptr);
    // The list's probe uses up the one context, so the game's own request is refused and the
    // message names the device instead.
    flaky->devices[0].contextsAllowed = 1;
    ::testing::internal::CaptureStdout();
    initAudio(QV_ALSTUB_FILE);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Failed to initialize OpenAL\nNo sound: the sound device does not open; the game plays in silence.\n");

    StubControl* control = fullStub({{"Speakers", "Speakers"}});
    ASSERT_NE(control, nullptr);
    ::testing::internal::CaptureStdout();
    initAudio(QV_ALSTUB_FILE);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(waveLoader, nullptr);
    // Success prints nothing and leaves a wave loader holding no waves.
    EXPECT_EQ(waveLoader->heldCount(), 0);
}

}  // namespace
