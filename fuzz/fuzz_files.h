// What the file-reading fuzz targets share: a private data directory made
// once per process (drive C:), and the fuzzer's bytes written into it as a
// data file.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files/bulk_files.h"
#include "platform/files/dos.h"

// The host directory of drive C:, created on the first call.
inline const std::string& fuzz_data_dir() {
    static const std::string dir = [] {
        // In memory where the host has it: a run writes, renames and reads real
        // files, and a disk's metadata work would bound the runs a second.
        char shm[] = "/dev/shm/gedan-fuzz-XXXXXX";
        char tmp[] = "/tmp/gedan-fuzz-XXXXXX";
        std::string d = mkdtemp(shm) ? shm : mkdtemp(tmp) ? tmp : "/tmp";
        setenv("GEDAN_HOME", d.c_str(), 1);
        setenv("XDG_DATA_HOME", d.c_str(), 1);
        dos_init();
        replace_skip_sync(true);  // an fsync per run would cap a target at a few hundred runs a second
        return d;
    }();
    return dir;
}

// Writes the bytes as the named file of the data directory; gives its host path.
inline std::string fuzz_put_file(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = fuzz_data_dir() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path;
}

// The bytes of a host file, empty when it is missing.
inline std::string fuzz_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
