// The reader program for the guard's tests: the real reader, except that
// before each file it notes the try next to the file ("<file>.tries", one
// line per try), and that it misbehaves on cue:
//   - in a reader that has read other files, every further file first finds
//     all but 2 MiB of the memory budget held (a reader worn by its past);
//   - "...stall.fbx" waits for ever (a reader stuck on its file);
//   - "...slow.fbx" takes 1 s; a worn reader then crashes on it;
//   - a file whose name holds "spawn" first makes the reader start a child
//     that waits for ever (its process id goes to "<file>.child"), as a
//     reader of another make might leave helpers behind.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/fbx/fbx_reading.h"

namespace {

std::uint64_t budget = 0;
int files = 0;
void* volatile held = nullptr;

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void beforeFile(const std::string& path) {
    std::ofstream(path + ".tries", std::ios::app) << "try\n";
    if (path.find("spawn") != std::string::npos) {
        const pid_t child = fork();
        if (child == 0)
            for (;;) pause();
        std::ofstream(path + ".child") << child << "\n";
    }
    const bool worn = ++files > 1;
    if (endsWith(path, "stall.fbx"))
        for (;;) pause();
    if (endsWith(path, "slow.fbx")) {
        usleep(1000000);
        if (worn) std::abort();
        return;
    }
    constexpr std::uint64_t spare = 2u << 20;
    if (worn && !held && budget > spare) held = std::malloc(budget - spare);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) budget = std::strtoull(argv[2], nullptr, 10);
    fbx::setReaderFileHook(beforeFile);
    return fbx::runReader(argc, argv);
}
