#pragma once
// The hardware report's posts as plain downloads: the form body with its
// content type, the answer left unread. The report's transport unless a
// test installs another.

#include "Runtime/Misc/PlayerUtilities/ReportHardware.h"

class WWWHardwareReportTransport : public HardwareReportTransport
{
public:
    WWW* Post(const std::string& url, const std::string& body, const std::string& contentType) override;
    void Release(WWW* download) override;
};

HardwareReportTransport& GetWWWHardwareReportTransport();
