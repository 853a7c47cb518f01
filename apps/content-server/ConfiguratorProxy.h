#pragma once

#include "FaultSwitches.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace contentserver {

// Stands in for the brand's online configurator behind its proxy script:
// answers the five actions from the posted configuration alone, so that the
// same configuration always gets the same link, code, price and PDF.
//
// The code is a hash of the configuration; the server keeps code to
// configuration so that "getCarFromCode" and the follow-up actions find it.
// The price is the sample offer's, summed as the showroom sums it, and given
// unformatted ("29900EUR"). The PDFs are made on request and kept in memory.
// Any thread: several connections may post at once.
class ConfiguratorProxy {
public:
    struct Answer {
        int status { 200 };
        std::string body;
        std::string contentType { "application/json" };
    };

    static constexpr const char* ScriptPath = "/quorvel_api_proxy.php";
    static constexpr const char* PdfFolder = "/configurator-pdf/";
    // A link is this query followed by the configuration's code.
    static constexpr const char* LinkQuery = "?configuration=";

    // `contentFolder` holds the offers (cars_configs/...).
    explicit ConfiguratorProxy(std::filesystem::path contentFolder);

    // The answer to one posted body, with the body faults of `fault` applied (the
    // status and delay faults are the server's); PDF addresses are given under
    // `baseUrl` ("http://127.0.0.1:PORT").
    Answer Post(const std::string& body, const Fault& fault, const std::string& baseUrl);
    // The action a body names, empty when it names none; for picking its faults.
    static std::string ActionOf(const std::string& body);
    // A PDF made for a code, by its request path; false when there is none.
    bool FindPdf(const std::string& path, std::string& pdf);

    // A one-page PDF whose page states `lines`.
    static std::string MakePdf(const std::vector<std::string>& lines);

private:
    std::string Price(const std::string& configuration) const;

    std::filesystem::path contentFolder_;
    std::mutex mutex_;
    // By code: the configuration posted with "generateLink".
    std::map<std::string, std::string> configurations_;
    std::map<std::string, std::string> pdfs_;
};

}
