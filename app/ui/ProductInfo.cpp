/*
 * Fills the product details from build-time macros and reduces a web address to its host.
 */
#include "ui/ProductInfo.h"

namespace bellwick {

ProductInfo ProductInfo::ofThisBuild() {
    ProductInfo info;
    info.authorHandle = BELLWICK_AUTHOR_HANDLE;
    info.authorUrl = BELLWICK_AUTHOR_URL;
    info.websiteUrl = BELLWICK_WEBSITE_URL;
    info.supportEmail = BELLWICK_SUPPORT_EMAIL;
    info.featureRequestsUrl = BELLWICK_FEATURE_REQUESTS_URL;
    return info;
}

std::string domainOf(const std::string& url) {
    std::string host = url;
    if (auto scheme = host.find("://"); scheme != std::string::npos) host.erase(0, scheme + 3);
    if (auto end = host.find_first_of("/?#"); end != std::string::npos) host.erase(end);
    if (host.rfind("www.", 0) == 0) host.erase(0, 4);
    return host;
}

}  // namespace bellwick
