#include <redozuzo/foundation/InitOnce.h>

int OneTimeInit(pthread_once_t* once, void (*init)())
{
    return pthread_once(once, init);
}
