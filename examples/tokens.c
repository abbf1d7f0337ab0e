// The life of a host application, through the C API alone: it registers once on a user's authority, and from then on
// logs in with a token that changes at every login.
//
//     tokens USER PASSWORD SALT

#include <redozuzo/redozuzo.h>

#include <stdio.h>
#include <stdlib.h>

/// Stands for the scripting tool's own id, name or salt.
static const char* const Self = "self_register";

static void Check(const char* step, VQSRV_RC rc)
{
    if (rc != VQSRV_RC_Success) {
        fprintf(stderr, "%s failed: %s (%d)\n", step, VQSRV_GetMessage(rc), rc);
        exit(EXIT_FAILURE);
    }
}

static void Detect(void)
{
    uint32_t type = 0;
    uint32_t securityState = 0;
    Check("Detection", DetectZARN(Self, &type, &securityState));
    Check("Reaching the virtual NIC", ReadyToUse());
    printf("Found a processor of type %u in security state %u\n", (unsigned)type, (unsigned)securityState);
}

static void OpenSession(void)
{
    char* token = NULL;
    char* location = NULL;
    const bool opened = GetSessionID(Self, Self, Self, &token, &location) == 0 && token != NULL && *token != '\0';
    if (opened)
        printf("Logged in without a password: %s\n", location);

    // A real tool now sends the token as X-Auth-Token, and deletes the location when it is done.
    free(token);
    free(location);
    Check("Logging in", opened ? VQSRV_RC_Success : VQSRV_RC_AccessDenied);
}

static void Compare(void)
{
    char** ids = NULL;
    char** names = NULL;
    bool* hasToken = NULL;
    bool* hasAccount = NULL;
    uint32_t count = 0;
    Check("Comparison", CompareAppIds(Self, Self, Self, &ids, &names, &count, &hasToken, &hasAccount));

    printf("%-38s%-10s%-7s%s\n", "Application", "Name", "Token", "Account");
    for (uint32_t i = 0; i < count; ++i)
        printf("%-38s%-10s%-7s%s\n", ids[i], names[i], hasToken[i] ? "yes" : "no", hasAccount[i] ? "yes" : "no");
    FreeCompareAppIds(ids, names, hasToken, hasAccount, (int32_t)count);
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s USER PASSWORD SALT\n", argv[0]);
        return EXIT_FAILURE;
    }
    const char* const user = argv[1];
    const char* const password = argv[2];
    SALT = argv[3];

    Detect();
    Check("Registration", GenerateAppToken(Self, Self, Self, user, password));
    printf("Registered %s\n", HOSTAPP_NAME);
    OpenSession();
    OpenSession();
    Compare();

    Check("Reactivation", ReactivateAppToken(Self, Self, Self, user, password));
    printf("Reactivated the account with a new token\n");
    OpenSession();

    bool stored = true;
    Check("Removal", DeleteAppToken(Self, Self, Self));
    Check("Reading the token file", AppIdExistsinTPM(Self, &stored));
    printf("Removed %s; its token is %s\n", HOSTAPP_NAME, stored ? "still there" : "gone");
    return stored ? EXIT_FAILURE : EXIT_SUCCESS;
}
