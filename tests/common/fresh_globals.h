// The base of every fixture that works on the game-wide globals: they hold a
// freshly started game's values (resetGameGlobals) before the fixture's
// members are made, and again once the fixture is gone, so nothing of one
// test (a value, a pointer to its fakes) reaches the next.
#pragma once

#include <gtest/gtest.h>

#include "core/globals.h"

class FreshGlobalsTest : public ::testing::Test {
protected:
    FreshGlobalsTest() { resetGameGlobals(); }
    ~FreshGlobalsTest() override { resetGameGlobals(); }
};
