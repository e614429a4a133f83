#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("talvor_qz v%s\n", TALVOR_VERSION);
            return 0;
        }
    }
    std::printf("No disc image was given: pass its path with --disc or set TALVOR_DISC.\n");
    return 0;
}
