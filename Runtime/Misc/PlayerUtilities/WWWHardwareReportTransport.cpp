#include "Runtime/Misc/PlayerUtilities/WWWHardwareReportTransport.h"

#include "Runtime/Export/WWW/WWW.h"

WWW* WWWHardwareReportTransport::Post(const std::string& url, const std::string& body, const std::string& contentType)
{
    WWW::WWWHeaders headers;
    headers["Content-Type"] = contentType;
    // An empty body would be refused as a zero-sized post: send a plain request then.
    return WWW::Create(url.c_str(), body.empty() ? nullptr : body.data(), body.empty() ? -1 : int(body.size()),
                       headers);
}

void WWWHardwareReportTransport::Release(WWW* download)
{
    if (download != nullptr)
        download->Release();
}

HardwareReportTransport& GetWWWHardwareReportTransport()
{
    static WWWHardwareReportTransport transport;
    return transport;
}
