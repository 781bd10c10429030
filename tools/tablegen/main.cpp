// tablegen: packs the JSON tables authors edit into the table streams the game
// loads, and dumps a table stream back to JSON.
//   tablegen pack TABLE in.json out.bytes
//   tablegen dump in.bytes
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "TableJson.h"

namespace {

int Usage() {
    std::string names;
    for (const auto& n : tablegen::TableNames()) names += (names.empty() ? "" : ", ") + n;
    std::cerr << "usage: tablegen pack TABLE in.json out.bytes\n"
                 "       tablegen dump in.bytes\n"
                 "TABLE is one of: "
              << names << "\n";
    return 2;
}

// Sized first: a growing buffer would hold up to three times the file.
std::vector<uint8_t> ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : std::streamoff(-1);
    if (size < 0) {
        // A pipe, say: no size to take first.
        in.clear();
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) throw std::runtime_error("cannot read");
    return bytes;
}

// Through a temporary, so an interrupted build never leaves half a table.
void WriteAll(const std::string& file, const std::vector<uint8_t>& bytes) {
    const std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) throw std::runtime_error("cannot write");
    }
    std::filesystem::rename(tmp, file);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "pack") {
        std::string current = args[2];
        try {
            std::ifstream in(args[2]);
            if (!in) throw std::runtime_error("cannot open");
            nlohmann::json records = nlohmann::json::parse(in);
            auto bytes = tablegen::Pack(args[1], records);
            current = args[3];
            WriteAll(args[3], bytes);
        } catch (const std::exception& e) {
            std::cerr << "tablegen: " << current << ": " << e.what() << "\n";
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        try {
            tablegen::DumpTo(ReadAll(args[1]), std::cout);
            std::cout << "\n";
        } catch (const std::exception& e) {
            std::cerr << "tablegen: " << args[1] << ": " << e.what() << "\n";
            return 1;
        }
        return 0;
    }
    return Usage();
}
