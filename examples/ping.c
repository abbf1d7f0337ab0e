// Logs in to the management processor over a secured channel and pings it.
//
//     ping USER PASSWORD

#include <redozuzo/redozuzo.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s USER PASSWORD\n", argv[0]);
        return 2;
    }

    PellInitialize(NULL);
    HCHANNEL channel = NULL;
    PELLERR status = initiate_credentials(argv[1], argv[2]);
    if (status == PELLERR_Success)
        status = PellCreate(&channel);
    if (status == PELLERR_Success)
        status = PellPing(channel); // the first use agrees a key and logs in
    PellTerminate();                // logs out and closes what is still open

    puts(status == PELLERR_Success ? "The processor answers" : strerror((int)status));
    return status == PELLERR_Success ? 0 : 1;
}
