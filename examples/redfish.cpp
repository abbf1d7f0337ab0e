// Logs in to the Redfish service and prints what it says about the server.
//
//     redfish USER PASSWORD SERVER      SERVER is "pell:" (the channel), "vnic:" (the virtual NIC) or a URL

#include <redozuzo/redfish/Client.hpp>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s USER PASSWORD SERVER\n", argv[0]);
        return 2;
    }

    redfish::Client client; // its session ends with it
    redfish::Response response;
    VQSRV_RC rc = client.SetServerName(argv[3]);
    if (rc == VQSRV_RC_Success)
        rc = client.Login(argv[1], argv[2]);
    if (rc == VQSRV_RC_Success)
        rc = client.Transaction("GET", "/redfish/v1/Systems/1", nullptr, nullptr, 0, &response);
    if (rc != VQSRV_RC_Success) {
        std::fprintf(stderr, "%s %s\n", argv[3], redfish::GetErrorMessage(rc));
        return 1;
    }

    std::printf("%s %d %s\n", argv[3], response.status, response.body.c_str());
    return 0;
}
