// Writes the seeds of the help reader's fuzz target into a folder: the help
// file as built and its damaged copies.
//   helpreader_seeds HELP_FILE FOLDER

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "helpdamage.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: helpreader_seeds HELP_FILE FOLDER\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string chm { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    const auto copies = velmaro::test::DamagedCopies(chm);
    if (copies.empty()) {
        std::fprintf(stderr, "helpreader_seeds: %s is no sound help file\n", argv[1]);
        return 1;
    }
    const std::filesystem::path folder = argv[2];
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::string &name, const std::string &bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    write("sound.chm", chm);
    for (const auto &copy : copies)
        write(copy.label + ".chm", copy.bytes);
    return 0;
}
