/*
 * Works out relative addresses between two paths or URLs, and probes whether a file is locked. For
 * an address, both texts are split by Parse into scheme, authority, path and rest. The paths are
 * then compared character by character, and the result is unescaped last, so the comparison sees
 * the escaped forms.
 */
#include "AppManagement/Utils/IO.h"

#include "engine/core/Log.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Utils {

namespace {

struct Address {
    std::string scheme; // lower case
    std::string authority;
    std::string path;
    std::string rest; // query and fragment
};

Address Parse(const std::string& text)
{
    Address a;
    size_t colon = text.find(':');
    // A colon at index 1 does not count, so a drive letter as in "C:/a" is not taken for a scheme.
    bool hasScheme = colon != std::string::npos && colon > 1 && std::isalpha(static_cast<unsigned char>(text[0]));
    for (size_t i = 0; hasScheme && i < colon; ++i) {
        char c = text[i];
        hasScheme = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    }
    std::string remainder = text;
    if (hasScheme) {
        for (size_t i = 0; i < colon; ++i) {
            a.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        }
        remainder = text.substr(colon + 1);
    } else {
        a.scheme = "file"; // a bare absolute path
    }
    if (remainder.rfind("//", 0) == 0) {
        size_t slash = remainder.find('/', 2);
        a.authority = remainder.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        remainder = slash == std::string::npos ? "/" : remainder.substr(slash);
    }
    size_t q = remainder.find_first_of("?#");
    a.path = remainder.substr(0, q);
    if (q != std::string::npos) {
        a.rest = remainder.substr(q);
    }
    return a;
}

// Turns "%20" into a blank. A percent sign without two hex digits after it is copied as it stands,
// so "100%" stays whole.
std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) && std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}

std::optional<std::string> IO::MakeRelativePath(const std::string& fromPath, const std::string& toPath)
{
    if (fromPath.empty()) {
        engine::Log::Error("[IO] MakeRelativePath: fromPath is empty");
        return std::nullopt;
    }
    if (toPath.empty()) {
        engine::Log::Error("[IO] MakeRelativePath: toPath is empty");
        return std::nullopt;
    }
    Address from = Parse(fromPath);
    Address to = Parse(toPath);
    if (from.scheme != to.scheme) {
        return toPath;
    }
    if (from.authority != to.authority) {
        return Unescape(toPath);
    }
    // Common part up to the last "/" both paths share, then one ".." for
    // each directory left in `from`.
    size_t common = 0, lastSlash = 0;
    // For "/a/b/c.txt" and "/a/d/e.txt" lastSlash ends at 3. The "b/c.txt" left in `from` holds
    // one slash, so the result is "../d/e.txt".
    while (common < from.path.size() && common < to.path.size() && from.path[common] == to.path[common]) {
        if (from.path[common] == '/') {
            lastSlash = common + 1;
        }
        ++common;
    }
    // With equal paths just the query and fragment of the target remain, which may be empty.
    if (common == from.path.size() && common == to.path.size()) {
        return Unescape(to.rest);
    }
    std::string relative;
    for (size_t i = lastSlash; i < from.path.size(); ++i) {
        if (from.path[i] == '/') {
            relative += "../";
        }
    }
    relative += to.path.substr(lastSlash) + to.rest;
    return Unescape(relative);
}

bool IO::IsFileLocked(const std::filesystem::path& file)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened, a missing one included, counts as not locked.
    if (fd < 0) {
        return false;
    }
    // LOCK_NB makes the probe return at once instead of waiting. If it does get the lock, the
    // close below gives it up again; errno is read here, before close can change it.
    bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

}
