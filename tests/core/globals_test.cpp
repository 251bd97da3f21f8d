// The game-wide state's reset: after a test has changed every value of the
// record, resetGameGlobals() gives back a freshly started game's record, and
// core/globals.h keeps no game-wide value outside the record, where no reset
// would reach it. Neither check lists the record's fields: the first walks
// the record's bytes, the second the header's declarations.
#include "core/globals.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <new>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const GameGlobals& record) {
    const auto* first = reinterpret_cast<const unsigned char*>(&record);
    return Bytes(first, first + sizeof(GameGlobals));
}

// A record made by its default constructor in storage that held `fill` in
// every byte: what a freshly started game has in its fields, and `fill`
// wherever the constructor writes nothing (the padding between fields).
Bytes constructedOver(unsigned char fill) {
    alignas(GameGlobals) unsigned char storage[sizeof(GameGlobals)];
    std::memset(storage, fill, sizeof storage);
    GameGlobals* record = new (storage) GameGlobals;
    Bytes bytes = bytesOf(*record);
    record->~GameGlobals();
    return bytes;
}

// Which bytes of the record are its fields' own: those that the default
// constructor writes, found as the bytes that come out alike over two
// different fills. The bytes of levelGeometry are left out: its vectors own
// memory, and it is changed and checked through its own members.
std::vector<bool> fieldBytes() {
    const Bytes overZeros = constructedOver(0x00), overOnes = constructedOver(0xFF);
    std::vector<bool> field(sizeof(GameGlobals));
    for (std::size_t i = 0; i < field.size(); ++i) field[i] = overZeros[i] == overOnes[i];
    const std::size_t geometry = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&levelGeometry) -
                                                          reinterpret_cast<const unsigned char*>(&gameGlobals));
    for (std::size_t i = geometry; i < geometry + sizeof(LevelGeometry); ++i) field[i] = false;
    return field;
}

TEST(GameGlobals, ResetGivesBackAFreshGameAfterEveryFieldChanged) {
    const std::vector<bool> field = fieldBytes();
    const Bytes fresh = constructedOver(0x00);
    std::size_t fieldByteCount = 0;
    for (bool isField : field) fieldByteCount += isField ? 1 : 0;
    // Nearly the whole record is plain fields (the rest is padding and the
    // level geometry): the walk below covers them.
    ASSERT_GT(fieldByteCount, sizeof(GameGlobals) - sizeof(LevelGeometry) - 64);

    // Every byte of every field changed (a bool stays a bool), and the level
    // geometry through its members.
    auto* bytes = reinterpret_cast<unsigned char*>(&gameGlobals);
    for (std::size_t i = 0; i < field.size(); ++i)
        if (field[i]) bytes[i] ^= 1;
    levelGeometry.coords = {1.0, 2.0, 3.0};
    levelGeometry.vertices = {1.0f, 2.0f, 3.0f};
    levelGeometry.indices = {0};
    levelGeometry.vertexCount = 1;

    resetGameGlobals();

    const Bytes after = bytesOf(gameGlobals);
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (!field[i]) continue;
        EXPECT_EQ(after[i], fresh[i]) << "byte " << i << " of the record (of " << sizeof(GameGlobals)
                                      << ") is not back to a freshly started game's";
    }
    EXPECT_TRUE(levelGeometry.coords.empty());
    EXPECT_TRUE(levelGeometry.vertices.empty());
    EXPECT_TRUE(levelGeometry.indices.empty());
    EXPECT_EQ(levelGeometry.vertexCount, 0);
}

// The header without its comments.
std::string headerWithoutComments() {
    std::ifstream file(QV_SOURCE_TREE "/core/globals.h");
    std::stringstream header;
    header << file.rdbuf();
    std::string text;
    std::istringstream lines(header.str());
    for (std::string line; std::getline(lines, line);) text += line.substr(0, line.find("//")) + "\n";
    return text;
}

// A game-wide value declared beside the record rather than in it is never
// reset. What globals.h may declare at namespace scope besides the record:
// the code's names for its fields (references to the field of the same
// name), constants, and the model records, which own what start-up loads
// into them and are not part of a game's state.
TEST(GameGlobals, TheHeaderDeclaresNoGameWideValueOutsideTheRecord) {
    const std::string text = headerWithoutComments();
    ASSERT_NE(text.find("struct GameGlobals"), std::string::npos) << "cannot read core/globals.h";

    int names = 0;
    const std::regex alias(R"(inline\s+auto\s*&\s*(\w+)\s*=\s*([^;]*);)");
    for (std::sregex_iterator it(text.begin(), text.end(), alias), end; it != end; ++it) {
        EXPECT_EQ((*it)[2].str(), "gameGlobals." + (*it)[1].str()) << "the name " << (*it)[1] << " stands for";
        ++names;
    }
    EXPECT_GT(names, 0);

    const std::regex externDeclaration(R"(\bextern\s+([^;]*);)");
    for (std::sregex_iterator it(text.begin(), text.end(), externDeclaration), end; it != end; ++it) {
        const std::string declaration = (*it)[1];
        const bool allowed = declaration.rfind("const ", 0) == 0 || declaration.rfind("Sphere ", 0) == 0 ||
                             declaration == "GameGlobals gameGlobals";
        EXPECT_TRUE(allowed) << "extern " << declaration
                             << ": a game-wide value outside gameGlobals, which resetGameGlobals does not reset; "
                             << "make it a field of GameGlobals";
    }

    // Namespace-scope variables defined in the header (inline or static),
    // other than the names above and constants.
    const std::regex definition(R"((^|\n)\s*(inline|static)\s+(?!auto\s*&|constexpr|const\b)[^;({]*(=[^;]*)?;)");
    for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it)
        ADD_FAILURE() << (*it).str() << ": a game-wide value outside gameGlobals; make it a field of GameGlobals";
}

}  // namespace
