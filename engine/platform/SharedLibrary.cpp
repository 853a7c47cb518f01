/*
 * Wraps dlopen around one handle, which Open fills, Symbol reads and the destructor closes;
 * addresses from Symbol must not be used after that.
 */
#include "engine/platform/SharedLibrary.h"

#include <dlfcn.h> // dlopen, dlsym

#include <system_error>

namespace engine::platform {

SharedLibrary::~SharedLibrary()
{
    if (handle_) {
        dlclose(handle_);
    }
}

bool SharedLibrary::Open(const std::filesystem::path& file, std::string& error)
{
    if (!file.is_absolute()) {
        error = file.string() + " is not a full path";
        return false;
    }
    // RTLD_NOW resolves undefined symbols here, so a missing one fails in Open.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error = why ? why : "cannot open " + file.string();
        return false;
    }
    return true;
}

void* SharedLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

std::filesystem::path SharedLibrary::ExecutableFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Falls back to the working directory when the link cannot be read.
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

}
