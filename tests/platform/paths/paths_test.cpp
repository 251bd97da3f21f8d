// Opening game files: backslashes map to the host's separator, and reading
// takes regular files only, without blocking on a pipe or reading a device.
#include "platform/paths/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "unopenable_files.h"

namespace {

class GameFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qv_paths_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string dir;
};

TEST(HostPath, BackslashesBecomeSlashes) {
    EXPECT_EQ(hostPath("Common\\Map01\\level.fbx"), "Common/Map01/level.fbx");
    EXPECT_EQ(hostPath("plain.vert"), "plain.vert");
}

TEST_F(GameFiles, ARegularFileOpensAndReadsWhole) {
    std::string path = write("a.bin", "hello");
    std::FILE* file = openGameFile(path, "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(readGameFile(path, 5, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
}

TEST_F(GameFiles, AnEmptyRegularFileReadsAsNoBytes) {
    std::vector<unsigned char> bytes{1, 2};
    EXPECT_TRUE(readGameFile(write("empty", ""), 10, bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(GameFiles, AFileOverTheLimitIsRefusedBeforeItIsRead) {
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(readGameFile(write("big", "123456"), 5, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(gameFileFailure(), "larger than 5 bytes");
}

TEST_F(GameFiles, AMissingFileSaysSo) {
    std::vector<unsigned char> bytes;
    EXPECT_EQ(openGameFile(dir + "/none", "rb"), nullptr);
    EXPECT_EQ(gameFileFailure(), "no such file");
    EXPECT_FALSE(readGameFile(dir + "/none", 10, bytes));
}

// What is not a regular file is refused at once for reading: a pipe with no
// writer (which a plain open would wait on for ever), a device that never
// ends, a folder, and a link to any of them.
TEST_F(GameFiles, WhatIsNotARegularFileIsRefusedAtOnce) {
    std::string pipe = dir + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string link = dir + "/zero_link";
    ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
    for (const std::string& path : {pipe, std::string("/dev/zero"), link, dir}) {
        SCOPED_TRACE(path);
        errno = 0;
        EXPECT_EQ(openGameFile(path, "rb"), nullptr);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(gameFileFailure(), "not a regular file");
        std::vector<unsigned char> bytes;
        EXPECT_FALSE(readGameFile(path, 1u << 20, bytes));
    }
}

// Every way a name can fail to open, through both ways of reading: the cause
// in words, and whether it was only that the name is not there (the one case
// a reader may call "not found").
TEST_F(GameFiles, EachCauseIsNamedAndOnlyAbsenceIsMissing) {
    const std::string path = dir + "/sub/file.bin";
    for (const UnopenableCase& c : unopenableCases()) {
        SCOPED_TRACE(c.name);
        restoreFolderOf(path);
        makeUnopenable(c, path, "bytes");
        std::vector<unsigned char> bytes;
        std::FILE* file = nullptr;
        bool read = true;
        std::string openFailure, readFailure;
        bool openMissing = false, readMissing = false;
        {
            UnopenableScope scope(c);
            file = openGameFile(path, "rb");
            openFailure = gameFileFailure();
            openMissing = gameFileMissing();
            read = readGameFile(path, 100, bytes);
            readFailure = gameFileFailure();
            readMissing = gameFileMissing();
        }
        EXPECT_EQ(file, nullptr);
        if (file != nullptr) std::fclose(file);
        EXPECT_FALSE(read);
        EXPECT_EQ(openFailure, c.cause);
        EXPECT_EQ(readFailure, c.cause);
        EXPECT_EQ(openMissing, c.kind == Unopenable::Missing);
        EXPECT_EQ(readMissing, c.kind == Unopenable::Missing);
    }
    // A failure after a missing file is not taken for one.
    restoreFolderOf(path);
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(readGameFile(dir + "/none", 5, bytes));
    EXPECT_TRUE(gameFileMissing());
    EXPECT_FALSE(readGameFile(write("sub/big", "123456"), 5, bytes));
    EXPECT_FALSE(gameFileMissing());
}

TEST_F(GameFiles, ALinkToARegularFileIsRead) {
    std::string target = write("target", "xyz");
    std::string link = dir + "/link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(readGameFile(link, 3, bytes));
}

TEST_F(GameFiles, WritingStillCreatesFiles) {
    std::FILE* file = openGameFile(dir + "/new", "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    struct stat info {};
    EXPECT_EQ(stat((dir + "/new").c_str(), &info), 0);
}

}  // namespace
