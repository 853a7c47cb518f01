/*
 * Runs a private nginx over a given folder as a child process and gives back the requests it
 * logged. Start writes a configuration for a free port, spawns the binary and polls until a
 * connection succeeds, trying again if the port was taken meanwhile. It sets the port and folder
 * that GetBaseUrl and ReadLog build on, so it comes before them. A positive pid_ means a child is
 * owned, and Stop or the destructor ends it.
 */
#include "NginxProcess.h"

#include "ContentServerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A port the kernel reports free on the loopback; nginx binds it a moment later.
int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // The port in the zeroed address is 0, which asks the kernel to choose one; getsockname then
    // reads the choice back. If either call fails, port stays 0, which Start takes as failure.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

bool Accepts(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// A file that cannot be opened reads as an empty string, so error messages can append the log
// without checking that it exists.
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every path nginx writes lies in the scratch folder, so it runs beside any
// system instance and leaves nothing behind. The log format is the content
// server's request log, so the two compare line by line.
std::string Configuration(const fs::path& root, const fs::path& folder, int port)
{
    const std::string f = folder.string();
    std::ostringstream c;
    // In the foreground, the spawned process stays the nginx master, so pid_ is the process to
    // wait for and to signal.
    c << "daemon off;\n"
      << "worker_processes 1;\n"
      << "pid " << f << "/nginx.pid;\n"
      << "error_log " << f << "/error.log info;\n"
      << "events { worker_connections 64; }\n"
      << "http {\n"
      << "    default_type application/octet-stream;\n"
      << "    types { application/json json; image/png png; }\n"
      << "    log_format requests '$request_method $uri';\n"
      << "    access_log " << f << "/access.log requests;\n"
      << "    client_body_temp_path " << f << "/temp/body;\n"
      << "    proxy_temp_path " << f << "/temp/proxy;\n"
      << "    fastcgi_temp_path " << f << "/temp/fastcgi;\n"
      << "    uwsgi_temp_path " << f << "/temp/uwsgi;\n"
      << "    scgi_temp_path " << f << "/temp/scgi;\n"
      << "    server {\n"
      << "        listen 127.0.0.1:" << port << ";\n"
      << "        root " << root.string() << ";\n"
      << "    }\n"
      << "}\n";
    return c.str();
}

}

NginxProcess::~NginxProcess()
{
    if (pid_ > 0) {
        Stop();
    }
}

fs::path NginxProcess::Binary()
{
    std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : "";
    // These folders are often absent from an ordinary user's PATH. With PATH "/usr/bin", the
    // search goes /usr/bin, /usr/sbin, /usr/local/sbin, and the first executable nginx wins.
    dirs += ":/usr/sbin:/usr/local/sbin";
    std::istringstream in(dirs);
    for (std::string dir; std::getline(in, dir, ':');) {
        if (!dir.empty() && access((fs::path(dir) / "nginx").c_str(), X_OK) == 0) {
            return fs::path(dir) / "nginx";
        }
    }
    return {};
}

// Returns an empty string once nginx accepts connections, otherwise the reason it does not. It
// overwrites pid_, so an earlier child must be stopped first.
std::string NginxProcess::Start(const fs::path& root, const fs::path& folder)
{
    const auto binary = Binary();
    if (binary.empty()) {
        return "nginx is not installed: scripts/install-deps.sh installs it";
    }
    folder_ = folder;
    std::error_code ec;
    fs::create_directories(folder / "temp", ec);
    // A port taken between the probe and nginx's bind is tried again with another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = FreePort();
        if (port_ <= 0) {
            return "no free loopback port";
        }
        const auto conf = folder / "nginx.conf";
        std::ofstream(conf) << Configuration(root, folder, port_);
        std::vector<std::string> args { binary.string(), "-p", folder.string(), "-c", conf.string(), "-e", (folder / "error.log").string() };
        std::vector<char*> argv;
        // The pointers lead into the strings of args, which must stay unchanged until the spawn.
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            return "cannot start " + binary.string();
        }
        pid_ = pid;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            // The exit is checked before the port: if another process took the port, Accepts would
            // succeed against that one. Once reaped, the pid may be reused, so pid_ is cleared and
            // never signalled again.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            if (Accepts(port_)) {
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Still positive here means the ten seconds ran out with nginx alive, which another port
        // would not cure.
        if (pid_ > 0) {
            Stop();
            return "nginx did not accept connections on port " + std::to_string(port_) + ":\n" + ReadAll(folder / "error.log");
        }
        if (ReadAll(folder / "error.log").find("Address already in use") == std::string::npos) {
            break;
        }
    }
    return "nginx exited before serving:\n" + ReadAll(folder / "error.log");
}

bool NginxProcess::Stop()
{
    if (pid_ <= 0) {
        return false;
    }
    // QUIT lets the worker finish what it serves and write its log.
    const int status = engine::testing::StopChild(pid_, SIGQUIT);
    pid_ = -1;
    // True means the child exited by itself, whatever its code; death by a signal gives false.
    return status != -1 && WIFEXITED(status);
}

std::string NginxProcess::GetBaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

// Lines look like "GET /colors.json", without the query string. With no log file the list is
// empty.
std::vector<std::string> NginxProcess::ReadLog() const
{
    std::vector<std::string> lines;
    std::ifstream in(folder_ / "access.log");
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}
