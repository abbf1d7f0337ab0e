// The HTTP client against libcurl and against bare OpenSSL, all on kept-alive TLS connections to one server. The
// server does as little as it can, so that the clients' own work shows.

#include "simulator/Listener.h"
#include "support/Ratio.h"

#include <redozuzo/redfish/HTTP.hpp>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <array>
#include <string>

namespace {

struct Exchange {
    const char* path;
    std::string requestBody;
    std::size_t responseSize;
};

const Exchange SmallGet{"/small", "", 1024};
const Exchange LargePost{"/small", std::string(64 << 10, 'x'), 1024};
const Exchange HugeGet{"/huge", "", 16 << 20};

std::string ResponseTo(const Exchange& exchange)
{
    return "HTTP/1.1 200 OK\r\nConnection: Keep-Alive\r\nContent-Type: application/json\r\nOData-Version: 4.0\r\n"
           "Content-Length: " +
           std::to_string(exchange.responseSize) + "\r\n\r\n" + std::string(exchange.responseSize, ' ');
}

std::string ServerAddress()
{
    static const std::string s_Small = ResponseTo(SmallGet);
    static const std::string s_Huge = ResponseTo(HugeGet);
    static const sim::Listener s_Server({}, [](const sim::Peer& peer) {
        std::string request;
        while (peer.ReadRequest(request) && peer.Write(request.starts_with("GET /huge") ? s_Huge : s_Small)) {
        }
    });
    return s_Server.Address() + ":" + std::to_string(s_Server.Port());
}

bench::Work Ours(const Exchange& exchange)
{
    vqsrv::URL url;
    url.Parse(ServerAddress().c_str());
    const auto client = std::make_shared<vqsrv::HttpClient>();
    client->Connect(&url);

    const vqsrv::HttpRequest request{
        exchange.requestBody.empty() ? "GET" : "POST", exchange.path, {}, vqstl::CStrA(exchange.requestBody)};
    return [client, request, &exchange] {
        vqsrv::HttpResponse response;
        return client->SendRequest(&request) == VQSRV_RC_Success &&
               client->ReceiveResponse(&response) == VQSRV_RC_Success && response.body.size() == exchange.responseSize;
    };
}

std::size_t Collect(char* bytes, std::size_t /*one*/, std::size_t count, void* body)
{
    static_cast<std::string*>(body)->append(bytes, count);
    return count;
}

bench::Work Curl(const Exchange& exchange)
{
    const auto curl = sim::Own(curl_easy_init(), curl_easy_cleanup);
    curl_easy_setopt(curl.get(), CURLOPT_URL, ("https://" + ServerAddress() + exchange.path).c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROXY, "");
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
    if (!exchange.requestBody.empty()) {
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, exchange.requestBody.data());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(exchange.requestBody.size()));
    }
    return [curl, &exchange] {
        std::string body;
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
        return curl_easy_perform(curl.get()) == CURLE_OK && body.size() == exchange.responseSize;
    };
}

/// Writes a prepared request and reads as many bytes as it knows will come, parsing nothing.
bench::Work BareOpenSsl(const Exchange& exchange)
{
    const auto context = sim::Own(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    const auto connection = sim::Own(BIO_new_ssl_connect(context.get()), BIO_free_all);
    BIO_set_conn_hostname(connection.get(), ServerAddress().c_str());
    BIO_set_conn_mode(connection.get(), BIO_SOCK_NODELAY);

    const std::string request = std::string("GET ") + exchange.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    return [connection, request, expected = ResponseTo(exchange).size()] {
        bool succeeded = BIO_puts(connection.get(), request.c_str()) > 0;
        std::array<char, 16 << 10> piece;
        for (std::size_t total = 0, count = 0; succeeded && total < expected; total += count)
            succeeded = BIO_read_ex(connection.get(), piece.data(), piece.size(), &count) == 1;
        return succeeded;
    };
}

void GetAgainstCurl(benchmark::State& state)
{
    bench::Compare(state, 1.0, 100, Ours(SmallGet), Curl(SmallGet));
}

void GetAgainstBareOpenSsl(benchmark::State& state)
{
    bench::Compare(state, 1.25, 100, Ours(SmallGet), BareOpenSsl(SmallGet));
}

void Post64KiBAgainstCurl(benchmark::State& state)
{
    bench::Compare(state, 1.10, 20, Ours(LargePost), Curl(LargePost));
}

void Get16MiBAgainstCurl(benchmark::State& state)
{
    bench::Compare(state, 1.10, 1, Ours(HugeGet), Curl(HugeGet));
}

BENCHMARK(GetAgainstCurl)->Iterations(200);
BENCHMARK(GetAgainstBareOpenSsl)->Iterations(200);
BENCHMARK(Post64KiBAgainstCurl)->Iterations(200);
BENCHMARK(Get16MiBAgainstCurl)->Iterations(15);

} // namespace
