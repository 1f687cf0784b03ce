// Downloads over a local web server (127.0.0.1 only): bodies, statuses and
// redirects, form posts and headers, faults of the peer, certificates, the
// proxy, cancelling, and bodies that are web-stream containers.
#include "Runtime/Export/WWW/WWWCurl.h"
#include "Runtime/Export/WWW/WWWURLEscape.h"
#include "Runtime/File/CreateDirectoryRecursive.h"

#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Tests/HttpServer/LocalHttpServer.h"
#include "Tests/Support/ConsoleLineCapture.h"
#include "Tests/Support/HangGuard.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tools/WebStreamWriter/WebStreamWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
typedef std::vector<std::uint8_t> Bytes;

// Lets unique_ptr hold a download: it is given up through Release and never deleted directly.
struct ReleaseWWW
{
    void operator()(WWW* download) const { download->Release(); }
};
typedef std::unique_ptr<WWW, ReleaseWWW> Download;

Download Get(const std::string& url, const WWW::WWWHeaders& headers = WWW::WWWHeaders())
{
    // No post data and a length of -1 mean a plain request without a body. A length of 0, or a
    // positive one without data, is refused.
    return Download(WWW::Create(url.c_str(), nullptr, -1, headers));
}

// Several tests call this straight after Get and rely on these reads to wait for the end of the
// download. The explicit length keeps zero bytes in the body.
std::string Body(WWW& download)
{
    const unsigned char* data = download.GetData();
    return std::string(reinterpret_cast<const char*>(data), download.GetSize());
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    // The temporary stream is flushed and closed at the end of the statement, so the server finds
    // the whole file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The fixed seed gives the same bytes on every run. Noise hardly compresses, so packed files made
// from it stay about as large as their payload.
Bytes NoiseBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes)
        byte = std::uint8_t(random());
    return bytes;
}

class WWWCurlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearProxyEnvironment();
        LocalHttpServer::Options options;
        options.root = m_Folder.Path();
        m_Server.reset(new LocalHttpServer(options));
        ASSERT_TRUE(m_Server->IsRunning()) << "python3 web server did not start";
    }

    // Waits (bounded) for the download to finish, updating the web streams
    // as the frame would.
    static bool WaitDone(WWW& download, double seconds = 60)
    {
        // IsDone is asked before the guard, so a download that finishes just at the limit still
        // counts as done. On a timeout the caller gets false and can fail with its own assertion.
        for (HangGuard guard(seconds); !download.IsDone();)
        {
            if (guard.Expired())
                return false;
            TovixWebStream::UpdateAllTovixWebStreams();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Destroyed after the server, which reads its files from here.
    TempFolder m_Folder;
    std::unique_ptr<LocalHttpServer> m_Server;
};

TEST_F(WWWCurlTest, LargeFileArrivesByteEqualWithProgressRisingToOne)
{
    // 20 MiB, or 20971520 bytes, gives the loop below a chance to take samples while the transfer
    // is still running.
    const Bytes file = NoiseBytes(20u << 20, 7);
    WriteFile(m_Folder / "big.bin", file);
    Download download = Get(m_Server->Url("/files/big.bin"));
    std::vector<float> progress;
    // Leaves on success or on a timeout; the assertion after the loop tells the two apart.
    for (HangGuard guard(120); !download->IsDone() && !guard.Expired();)
    {
        progress.push_back(download->GetProgress());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(download->IsDone());
    // One more sample after the end, since the last one in the loop may have been taken just
    // before it.
    progress.push_back(download->GetProgress());
    EXPECT_EQ("", download->GetError());
    // Has to stop the test on a mismatch, because the comparison below reads file.size() bytes
    // from the download.
    ASSERT_EQ(file.size(), download->GetSize());
    EXPECT_EQ(0, std::memcmp(file.data(), download->GetData(), file.size()));
    // Equal neighbours are allowed: progress may stand still between two samples but never fall.
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i - 1], progress[i]) << "at sample " << i;
    EXPECT_FLOAT_EQ(1.0f, progress.back());
    EXPECT_EQ(0.0, download->GetETA());
    // 0 is libcurl's code for success. The cast is needed because the result is read through the
    // curl class.
    EXPECT_EQ(0, static_cast<WWWCurl&>(*download).GetResult());
}

TEST_F(WWWCurlTest, StatusAndRedirectOutcomes)
{
    struct Case
    {
        const char* path;
        const char* errorStart; // "" for none
        const char* body;
    };
    const Case cases[] = {
        {"/status/404", "404", "status 404 body"},
        {"/status/500", "500", "status 500 body"},
        {"/status/200", "", "status 200 body"},
        {"/redirect/3", "", "arrived"},
        // The answer the body belongs to decides, not the first status of the chain.
        {"/redirect-missing", "404", "status 404 body"},
        // A redirect loop ends with the library's error instead of following for ever.
        {"/redirect-self", "Maximum (20) redirects followed", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        Download download = Get(m_Server->Url(c.path));
        download->BlockUntilDone();
        const std::string error = download->GetError();
        // The empty case needs its own branch: searching for "" finds it at position 0 of any
        // text, so the prefix check below would accept every error.
        if (*c.errorStart == 0)
        {
            EXPECT_EQ("", error);
        }
        else
        {
            EXPECT_EQ(0u, error.find(c.errorStart)) << error;
        }
        // An error status does not discard the body: the 404 and 500 pages stay readable.
        EXPECT_EQ(c.body, Body(*download));
    }
}

TEST_F(WWWCurlTest, NotFoundErrorCarriesTheReasonPhrase)
{
    Download download = Get(m_Server->Url("/status/404"));
    download->BlockUntilDone();
    // The error is the status line from the code onwards. It keeps the carriage return that ended
    // the line, so a comparison with the bare phrase would fail.
    EXPECT_EQ("404 Not Found\r", download->GetError());
}

TEST_F(WWWCurlTest, PeerFaultsEndWithTheTransportErrorAndKeepWhatArrived)
{
    struct Case
    {
        const char* path;
        size_t received;
    };
    // A body cut short, and one whose announced length would not fit in memory.
    const Case cases[] = {{"/cut", 10}, {"/lying", 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        Download download = Get(m_Server->Url(c.path));
        download->BlockUntilDone();
        EXPECT_NE("", download->GetError());
        EXPECT_NE(0, static_cast<WWWCurl&>(*download).GetResult());
        EXPECT_EQ(c.received, download->GetPartialSize());
        // What came before the fault stays readable: 10 letters for the first path and 100 for the
        // second, as many as the partial size reports.
        EXPECT_EQ(std::string(c.received, 'x'), Body(*download));
    }
}

TEST_F(WWWCurlTest, FormPostIsSentWithItsLengthAndWithoutExpect)
{
    const char post[] = "0123456789";
    // The length is passed as 10 because the array has an eleventh byte, the terminator, which
    // must not be sent.
    Download download(WWW::Create(m_Server->Url("/echo").c_str(), post, 10, WWW::WWWHeaders()));
    download->BlockUntilDone();
    const std::string echo = Body(*download);
    EXPECT_EQ("", download->GetError());
    EXPECT_NE(std::string::npos, echo.find("Content-Length: 10\r\n")) << echo;
    EXPECT_EQ(std::string::npos, echo.find("Expect:")) << echo;
    // 14 characters are the four of the blank line that ends the headers plus the ten of the body,
    // so nothing may follow the body. On an echo shorter than that, substr would throw.
    EXPECT_EQ("\r\n\r\n0123456789", echo.substr(echo.size() - 14));
    EXPECT_FLOAT_EQ(1.0f, download->GetUploadProgress());
}

TEST_F(WWWCurlTest, RefusedRequestsAreDoneAtOnceWithTheirError)
{
    struct Case
    {
        const char* post;
        int length;
        const char* error;
    };
    const Case cases[] = {{"", 0, kWWWErrZeroPostData}, {nullptr, 5, kWWWErrNULLPostDataWithPositiveLength}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        Download download(WWW::Create(m_Server->Url("/echo").c_str(), c.post, c.length, WWW::WWWHeaders()));
        // Asked without any waiting: the refusal happens while the download is being created.
        EXPECT_TRUE(download->IsDone());
        EXPECT_EQ(c.error, download->GetError());
        EXPECT_FLOAT_EQ(1.0f, download->GetProgress());
        // -1 is no libcurl code; it shows that no transfer ever ran. The empty access log confirms
        // that the server saw no request.
        EXPECT_EQ(-1, static_cast<WWWCurl&>(*download).GetResult());
        EXPECT_TRUE(m_Server->AccessLog().empty());
    }
}

TEST_F(WWWCurlTest, RequestHeadersAndTheVersionHeaderForLowerCaseHttpOnly)
{
    WWW::WWWHeaders headers;
    headers["X-Custom"] = "value";
    struct Case
    {
        std::string url;
        bool versionHeader;
    };
    std::string upper = m_Server->Url("/echo");
    // Just the first four letters change. libcurl accepts the scheme in either case, so the
    // request still arrives and the version header is the sole difference expected.
    upper.replace(0, 4, "HTTP");
    const Case cases[] = {{m_Server->Url("/echo"), true}, {upper, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        Download download = Get(c.url, headers);
        const std::string echo = Body(*download);
        EXPECT_NE(std::string::npos, echo.find("X-Custom: value\r\n")) << echo;
        // Compares two booleans, so the second row demands that the header is absent.
        EXPECT_EQ(c.versionHeader, echo.find(std::string("X-Tovix-Version: ") + kTovixEngineVersion) != std::string::npos)
            << echo;
        EXPECT_NE(std::string::npos, echo.find("User-Agent: TovixPlayer/")) << echo;
    }
}

TEST_F(WWWCurlTest, ResponseHeaderLinesAreEachFollowedByAnExtraLineEnd)
{
    Download download = Get(m_Server->Url("/two-headers"));
    download->BlockUntilDone();
    const std::string headers = download->GetResponseHeaders();
    EXPECT_EQ(0u, headers.find("HTTP/1.1 200 OK\r\n\r\n")) << headers;
    // Each line keeps its own line end and gets another one, so code reading this text must not
    // take the first blank line for the end of the headers.
    EXPECT_NE(std::string::npos, headers.find("X-One: 1\r\n\r\nX-Two: 2\r\n\r\n")) << headers;
}

TEST_F(WWWCurlTest, CancelStopsARunningTransferAndMarksAFinishedOne)
{
    Download slow = Get(m_Server->Url("/slow"));
    {
        LogMessageCapture log;
        // On a web download still under way this answers false and logs an error instead of
        // waiting; a file URL gets true at once.
        EXPECT_FALSE(slow->HasDownloadedOrMayBlock());
        EXPECT_TRUE(log.Contains("has not completed the download yet", kLogTypeError));
    }
    slow->Cancel();
    // Cancelling is a request, and the transfer may take a moment to stop, hence the bounded wait.
    ASSERT_TRUE(WaitDone(*slow, 10));
    EXPECT_EQ(kWWWErrCancelled, slow->GetError());

    Download done = Get(m_Server->Url("/status/200"));
    done->BlockUntilDone();
    // Cancelling after the end replaces the error but leaves the body in place.
    done->Cancel();
    EXPECT_EQ(kWWWErrCancelled, done->GetError());
    EXPECT_EQ("status 200 body", Body(*done));
}

TEST_F(WWWCurlTest, FileUrlsAreReadAndOtherSchemesRefused)
{
    WriteFile(m_Folder / "local.txt", Bytes{'l', 'o', 'c', 'a', 'l'});
    Download local = Get("file://" + (m_Folder / "local.txt"));
    EXPECT_TRUE(local->HasDownloadedOrMayBlock());
    EXPECT_EQ("local", Body(*local));
    EXPECT_EQ("", local->GetError());

    Download gopher = Get("gopher://127.0.0.1:1/x");
    gopher->BlockUntilDone();
    // Any error text will do here; what counts is that there is one and that no data came.
    EXPECT_NE("", gopher->GetError());
    EXPECT_EQ(0u, gopher->GetSize());
}

// A game builds file URLs from folder names as they are.
TEST_F(WWWCurlTest, FileUrlsOfFoldersWithSpacesLettersBeyondAsciiAndPercentSignsAreRead)
{
    // The percent sign is followed by a space, so it cannot be the start of an escape and has to
    // be escaped itself for the file to be found.
    const std::string folder = m_Folder / "My Games/Été 100% sûr";
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    WriteFile(folder + "/data.txt", Bytes{'f', 'o', 'u', 'n', 'd'});
    Download download = Get("file://" + folder + "/data.txt");
    EXPECT_EQ("found", Body(*download));
    EXPECT_EQ("", download->GetError());
    // Escaping is applied to the request alone; the download goes on reporting the unescaped URL.
    EXPECT_EQ("file://" + folder + "/data.txt", download->GetUrl()) << "the URL as the game gave it";
}

TEST(WWWURLEscape, OnlyWhatAURLMayNotHoldIsEscaped)
{
    // A percent sign stays when two hex digits follow and becomes %25 otherwise: in "50%-off%2"
    // the first is followed by "-o" and the second by a single digit, so both change. Other bytes
    // are escaped one at a time, so the two UTF-8 bytes of é give %C3%A9.
    const struct
    {
        const char* url;
        const char* escaped;
    } cases[] = {
        {"http://host/a b", "http://host/a%20b"},
        {"file:///My Games/\xc3\xa9t\xc3\xa9", "file:///My%20Games/%C3%A9t%C3%A9"},
        {"http://host/100%", "http://host/100%25"},
        {"http://host/50%-off%2", "http://host/50%25-off%252"},
        {"http://host/already%20escaped%C3%A9", "http://host/already%20escaped%C3%A9"},
        {"http://host/p?q=1&r=a+b#frag", "http://host/p?q=1&r=a+b#frag"},
        {"http://host/tab\there\x7f", "http://host/tab%09here%7F"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.escaped, EscapeURLForRequest(c.url)) << c.url;
        // Holds because every escape written has two hex digits after its percent sign, which the
        // next pass leaves alone.
        EXPECT_EQ(c.escaped, EscapeURLForRequest(c.escaped)) << "escaping twice changes nothing: " << c.url;
    }
}

TEST_F(WWWCurlTest, ProxyFromTheEnvironmentIsUsedAndItsCredentialsStayOffTheConsole)
{
    // The local server plays the proxy and answers with the URL it was asked for. The host's
    // .invalid ending is reserved and never resolves, so the body proves that the request went
    // through the proxy.
    const std::string proxy = "user:secret@127.0.0.1:" + std::to_string(m_Server->GetPort());
    setenv("TOVIX_PROXYSERVER", proxy.c_str(), 1);
    ConsoleLineCapture console;
    Download download = Get("http://download-test.invalid/file");
    const std::string body = Body(*download);
    // Comes after the body has been read, when the transfer no longer needs the variable, and
    // before the checks, so that later requests go direct again.
    unsetenv("TOVIX_PROXYSERVER");
    EXPECT_EQ("proxied http://download-test.invalid/file", body);
    EXPECT_TRUE(console.Contains("Setting up proxyserver from TOVIX_PROXYSERVER environment variable. Setting to: "
                                 "127.0.0.1:" + std::to_string(m_Server->GetPort())));
    // The user name and password are cut from the logged address, while the proxy itself was
    // reached with the full setting.
    EXPECT_FALSE(console.Contains("secret"));
}

TEST_F(WWWCurlTest, UntrustedCertificateFailsWithTheLibraryText)
{
    std::string certificate, key;
    ASSERT_TRUE(LocalHttpServer::MakeSelfSignedCertificate(m_Folder.Path(), certificate, key));
    LocalHttpServer::Options options;
    options.certificate = certificate;
    options.key = key;
    // A second server beside the fixture's, this one speaking TLS with a certificate that no
    // authority has signed.
    LocalHttpServer tls(options);
    ASSERT_TRUE(tls.IsRunning());
    Download download = Get(tls.Url("/status/200"));
    download->BlockUntilDone();
    EXPECT_NE(std::string::npos, download->GetError().find("SSL certificate problem")) << download->GetError();
    // The handshake fails before a request is sent, so there is no body at all.
    EXPECT_EQ(0u, download->GetSize());
}

TEST_F(WWWCurlTest, ContainerBodiesGetAWebStreamAndOtherBodiesNever)
{
    const Bytes payload = NoiseBytes(300000, 3);
    struct Case
    {
        const char* name;
        bool compressed;
    };
    // The same payload packed both ways; each has to end with a complete stream.
    const Case cases[] = {{"web.tovix3d", true}, {"raw.tovix3d", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WebStreamLayout layout;
        layout.compressed = c.compressed;
        layout.preset = 1;
        WriteFile(m_Folder / c.name, PackWebStream({{"CAB-one", payload}}, layout));
        Download download = Get(m_Server->Url(std::string("/files/") + c.name));
        // This wait also updates the web streams, which a plain BlockUntilDone would not do for
        // the test.
        ASSERT_TRUE(WaitDone(*download));
        download->BlockUntilDone();
        TovixWebStream* stream = download->GetTovixWebStream();
        // Stops the test here, as the lines below use the pointer.
        ASSERT_NE(nullptr, stream);
        EXPECT_FALSE(stream->HasError()) << stream->GetError();
        EXPECT_TRUE(stream->IsDecompressionComplete());
        EXPECT_EQ("", download->GetError());
        EXPECT_FALSE(download->IsCached());
    }
    WriteFile(m_Folder / "plain.bin", NoiseBytes(1000, 4));
    Download plain = Get(m_Server->Url("/files/plain.bin"));
    plain->BlockUntilDone();
    // Ordinary bytes get no stream even after the download is complete, so callers have to check
    // for null.
    EXPECT_EQ(nullptr, plain->GetTovixWebStream());
}

TEST_F(WWWCurlTest, ContainerCutShortStillEndsWithTheTransportError)
{
    WebStreamLayout layout;
    layout.preset = 1;
    // 2 MiB of noise stays large even when packed, so the file is still big when the server cuts
    // it.
    WriteFile(m_Folder / "cut.tovix3d", PackWebStream({{"CAB-one", NoiseBytes(2u << 20, 5)}}, layout));
    Download download = Get(m_Server->Url("/cutfile/cut.tovix3d"));
    // A stream that waits for bytes that never come must not keep the download from finishing.
    ASSERT_TRUE(WaitDone(*download, 30));
    download->BlockUntilDone();
    // The start of the container did arrive, so the stream exists, and it reports the error just
    // as the download does.
    ASSERT_NE(nullptr, download->GetTovixWebStream());
    EXPECT_TRUE(download->GetTovixWebStream()->HasError());
    EXPECT_NE(std::string::npos, download->GetError().find("URL: ")) << download->GetError();
}
} // namespace
