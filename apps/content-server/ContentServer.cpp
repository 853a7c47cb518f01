#include "ContentServer.h"

#include <sys/stat.h> // file modification time

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>

namespace contentserver {

namespace {

// How long a stalled body stays silent: longer than any client should wait.
constexpr int StallMs = 600000;
// The headset registry's file, under the content folder.
constexpr const char* RegistryFileName = "registry.sqlite";

// The date form HTTP wants, in GMT. strftime's names are those of the C locale,
// which this program never leaves.
std::string HttpDate(std::time_t seconds)
{
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return std::string(text, length);
}

std::string ContentType(const std::filesystem::path& file)
{
    const auto extension = file.extension().string();
    if (extension == ".json") {
        return "application/json";
    }
    if (extension == ".png") {
        return "image/png";
    }
    if (extension == ".jpg" || extension == ".jpeg") {
        return "image/jpeg";
    }
    if (extension == ".mp4") {
        return "video/mp4";
    }
    return "application/octet-stream";
}

// The body of one answer, read from the file as httplib asks for it.
class FileBody {
public:
    FileBody(const std::filesystem::path& file, bool bad)
        : in_(file, std::ios::binary)
        , bad_(bad)
    {
    }

    bool Read(size_t offset, size_t length, std::string& out)
    {
        out.resize(length);
        if (bad_) {
            static constexpr std::string_view pattern = "#not-json#";
            for (size_t i = 0; i < length; ++i) {
                out[i] = pattern[(offset + i) % pattern.size()];
            }
            return true;
        }
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(out.data(), static_cast<std::streamsize>(length));
        return in_.gcount() == static_cast<std::streamsize>(length);
    }

private:
    std::ifstream in_;
    bool bad_;
};

bool EndsWith(const std::string& text, std::string_view tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsRegistryScript(const std::string& path) { return EndsWith(path, "/loadData.php") || EndsWith(path, "/updateData.php"); }

void AnswerText(httplib::Response& response, int status, const std::string& text)
{
    response.status = status;
    response.set_content(text + "\n", "text/plain");
}

}

ContentServer::ContentServer(ServerConfig config)
    : config_(std::move(config))
    , faults_(config_.faults)
{
}

bool ContentServer::Bind()
{
    if (!root_.Open(config_.root)) {
        std::cerr << "[ContentServer] content folder not found: " << config_.root.string() << std::endl;
        return false;
    }
    registry_.SetFile(config_.root / RegistryFileName);
    log_ = std::make_unique<RequestLog>(config_.requestLog);
    if (!log_->IsOpen()) {
        std::cerr << "[ContentServer] cannot write the request log: " << config_.requestLog.string() << std::endl;
        return false;
    }

    // Logged before routing, so refused and unknown requests show up too. A
    // registry post's body is only read after routing, so its handler logs it,
    // with the body after the path.
    server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        if (request.method != "POST" || !IsRegistryScript(request.path)) {
            log_->Write(request.method, request.path);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.Post(R"(.*/(loadData|updateData)\.php)", [this](const httplib::Request& request, httplib::Response& response) {
        log_->Write(request.method, request.path + " " + request.body);
        ServeRegistry(request, response);
    });
    // httplib answers HEAD through the GET handlers and leaves the body out.
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Serve(request, response);
    });
    proxy_ = std::make_unique<ConfiguratorProxy>(root_.GetFolder());
    server_.Post(ConfiguratorProxy::ScriptPath, [this](const httplib::Request& request, httplib::Response& response) {
        ServeProxy(request, response);
    });
    // Short, so that a stop is not held up by idle kept-alive connections.
    server_.set_keep_alive_timeout(1);
    // Headers and body leave in separate writes; without this, Nagle's
    // algorithm and the client's delayed acknowledgement add ~40 ms to every reply.
    server_.set_tcp_nodelay(true);

    if (config_.port == 0) {
        port_ = server_.bind_to_any_port(config_.bindAddress);
    } else if (server_.bind_to_port(config_.bindAddress, config_.port)) {
        port_ = config_.port;
    }
    if (port_ <= 0) {
        std::cerr << "[ContentServer] cannot listen on " << config_.bindAddress << ":" << config_.port << std::endl;
        return false;
    }
    return true;
}

bool ContentServer::Listen()
{
    return server_.listen_after_bind();
}

void ContentServer::Stop()
{
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopChanged_.notify_all();
    server_.stop();
}

bool ContentServer::Delay(int milliseconds)
{
    std::unique_lock lock(stopMutex_);
    return !stopChanged_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopping_; });
}

bool ContentServer::AnsweredByFault(const Fault& fault, httplib::Response& response)
{
    if (fault.delayMs > 0 && !Delay(fault.delayMs)) {
        AnswerText(response, 503, "stopping");
        return true;
    }
    if (fault.body) {
        response.status = fault.status.value_or(200);
        response.set_content(*fault.body, "text/plain");
        return true;
    }
    if (fault.status) {
        AnswerText(response, *fault.status, "fault switch status " + std::to_string(*fault.status));
        return true;
    }
    return false;
}

void ContentServer::ServeRegistry(const httplib::Request& request, httplib::Response& response)
{
    if (AnsweredByFault(faults_.For(request.path), response)) {
        return;
    }
    const std::string action = request.get_param_value("action");
    std::string answer;
    if (EndsWith(request.path, "/loadData.php")) {
        answer = action == "headsetInfo" ? registry_.HeadsetInfo(request.get_param_value("code")) : "ERROR";
    } else {
        answer = action == "updateHeadsetMR"
            ? registry_.UpdateHeadset(request.get_param_value("relayCode"), request.get_param_value("unityID"))
            : "ERROR";
    }
    response.status = 200;
    response.set_content(answer, answer == "ERROR" ? "text/plain" : "application/json");
}

void ContentServer::Serve(const httplib::Request& request, httplib::Response& response)
{
    const Fault fault = faults_.For(request.path);
    if (AnsweredByFault(fault, response)) {
        return;
    }

    if (std::string pdf; proxy_->FindPdf(request.path, pdf)) {
        response.set_content(fault.badBody ? std::string("#not-json#") : pdf, "application/pdf");
        return;
    }
    const auto lookup = root_.Resolve(request.path);
    if (lookup.status != 200) {
        AnswerText(response, lookup.status, lookup.status == 400 ? "bad path" : "not found");
        return;
    }
    // The registry holds every headset's join code: it is answered only
    // through its two scripts, never as a file (nor its journal).
    if (lookup.file.parent_path() == root_.GetFolder()
        && lookup.file.filename().string().rfind(RegistryFileName, 0) == 0) {
        AnswerText(response, 404, "not found");
        return;
    }
    struct stat info {};
    if (::stat(lookup.file.c_str(), &info) != 0) {
        AnswerText(response, 404, "not found");
        return;
    }
    const auto size = static_cast<size_t>(info.st_size);
    if (!fault.noLastModified) {
        response.set_header("Last-Modified", HttpDate(info.st_mtime));
    }

    // The full length is announced even when the body is cut short, so that the
    // client sees a transfer that ends early rather than a short file.
    const size_t limit = std::min(size, fault.cutAfterBytes.value_or(size));
    const size_t stall = fault.stallAfterBytes.value_or(size);
    auto body = std::make_shared<FileBody>(lookup.file, fault.badBody);
    response.set_content_provider(size, ContentType(lookup.file),
        [this, body, limit, stall](size_t offset, size_t length, httplib::DataSink& sink) {
            if (offset >= stall && offset < limit) {
                Delay(StallMs);
                return false;
            }
            if (offset >= limit) {
                return false; // closes the connection
            }
            std::string chunk;
            if (!body->Read(offset, std::min({ length, limit - offset, stall - offset, size_t(64 * 1024) }), chunk)) {
                return false;
            }
            return sink.write(chunk.data(), chunk.size());
        });
}

void ContentServer::ServeProxy(const httplib::Request& request, httplib::Response& response)
{
    const Fault fault = faults_.For(request.path, request.path + "#" + ConfiguratorProxy::ActionOf(request.body));
    if (AnsweredByFault(fault, response)) {
        return;
    }
    const std::string host = request.get_header_value("Host");
    const std::string base = "http://" + (host.empty() ? config_.bindAddress + ":" + std::to_string(port_) : host);
    auto answer = proxy_->Post(request.body, fault, base);
    response.status = answer.status;
    response.set_content(answer.body, answer.contentType);
}

}
