#pragma once

#include <filesystem>
#include <string>

namespace engine::platform {

// A native library opened by full path, closed when the owner goes. Opening
// never searches the system's library folders: a caller names the file.
class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // False, with `error` saying why, when the file does not open.
    bool Open(const std::filesystem::path& file, std::string& error);
    bool IsOpen() const { return handle_ != nullptr; }
    // The address of an exported entry point; null when there is none.
    void* Symbol(const char* name) const;

    // The folder of the running program.
    static std::filesystem::path ExecutableFolder();
    // "lib" + name + ".so" on this platform.
    static std::string FileName(const std::string& name) { return "lib" + name + ".so"; }

private:
    void* handle_ { nullptr };
};

}
