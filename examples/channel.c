// Opens a secured channel, logs in and reads the Redfish service root, as the scripting tool does.
//
//     channel USER PASSWORD

#include <redozuzo/redozuzo.h>

#include <stdio.h>
#include <string.h>

static int Step(const char* name, PELLERR status)
{
    printf("%-9s %s\n", name, status == PELLERR_Success ? "ok" : strerror((int)status));
    return status == PELLERR_Success;
}

static int GetServiceRoot(HCHANNEL channel)
{
    static const char text[] = "GET /redfish/v1 HTTP/1.1\r\nHost: localhost\r\n\r\n";
    uint8_t* request = rest_immediate(sizeof text - 1, "reply", "volatile");
    memcpy(request + size_of_restImmediateRequest(), text, sizeof text - 1);

    char response[4096 + 1] = {0};
    if (!Step("exchange", PellPacketExchange(channel, request, response, sizeof response - 1)))
        return 0;
    const char* reply = response + size_of_restResponseFixed();
    printf("%s\n", reply);
    return strncmp(reply, "HTTP/1.1 200", 12) == 0;
}

/// A channel agrees its key and logs in when it is first used.
static int LogIn(HCHANNEL channel)
{
    if (!Step("ping", PellPing(channel)))
        return 0;
    if (PellIsSecuritySupported() != 1) {
        printf("security  none: this processor is too old\n");
        return 1;
    }
    uint32_t privileges = 0;
    if (!Step("login", PellGetUserPrivileges(&privileges)))
        return 0;
    printf("security  AES-256-GCM, privileges 0x%X\n", (unsigned)privileges);
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s USER PASSWORD\n", argv[0]);
        return 2;
    }
    PellInitialize(NULL);
    HCHANNEL channel = NULL;
    const int ok = Step("user", initiate_credentials(argv[1], argv[2])) && Step("open", PellCreate(&channel)) &&
                   LogIn(channel) && GetServiceRoot(channel) && Step("close", PellClose(channel));
    PellTerminate();
    return ok ? 0 : 1;
}
