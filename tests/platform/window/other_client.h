// Another X client on the same display, as a screen lock or a hotkey tool
// is: it takes the keyboard from every other client, and gives it back.
// Kept apart from the tests' own sources, which must not see Xlib's macros.
#pragma once

namespace other_client {

// True once this client holds the keyboard (within 2 s).
bool grabKeyboard();
// Lets go of it and closes the connection.
void releaseKeyboard();

}  // namespace other_client
