#include "RequestLog.h"

#include <cstdio>
#include <string>

namespace contentserver {

RequestLog::RequestLog(const std::filesystem::path& file)
    : out_(file, std::ios::out | std::ios::trunc | std::ios::binary)
{
}

void RequestLog::Write(std::string_view method, std::string_view path)
{
    // A decoded path may hold control characters (%0A); they are written escaped
    // again so that one request stays one line.
    std::string line(method);
    line += ' ';
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            line += escaped;
        } else {
            line += static_cast<char>(c);
        }
    }
    line += '\n';

    std::lock_guard lock(mutex_);
    out_ << line;
    out_.flush();
}

}
