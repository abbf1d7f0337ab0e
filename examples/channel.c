// Opens a channel, pings the processor and reads the Redfish service root, as the scripting tool does.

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

int main(void)
{
    PellInitialize(NULL);
    HCHANNEL channel = NULL;
    const int ok = Step("open", PellCreate(&channel)) && Step("ping", PellPing(channel)) && GetServiceRoot(channel) &&
                   Step("close", PellClose(channel));
    PellTerminate();
    return ok ? 0 : 1;
}
