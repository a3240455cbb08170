#pragma once

#include <string>

namespace bellwick {

// Who makes Bellwick and where users reach them, as the packager set it at build time. An empty
// value means the build has none: its link is not shown.
struct ProductInfo {
    std::string authorHandle;
    std::string authorUrl;
    std::string websiteUrl;
    std::string supportEmail;
    std::string featureRequestsUrl;
    // The maker of the built-in character voices.
    std::string voicesCredit = "Voices made with Flite, Festival and eSpeak NG";
    std::string voicesUrl = "https://github.com/espeak-ng/espeak-ng";

    static ProductInfo ofThisBuild();
};

// The host of a web address ("bellwick.example" for "https://bellwick.example/x").
std::string domainOf(const std::string& url);

}  // namespace bellwick
