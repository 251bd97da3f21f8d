// The OpenAL library file the game loads by name. Apart from openal.h so that
// code outside the platform layer can name it without the OpenAL headers.
#pragma once

// The soname of OpenAL Soft.
constexpr const char* openalLibraryFile = "libopenal.so.1";
