// One-time initialisation.
#pragma once

#include <redozuzo/foundation/Api.h>

#include <pthread.h>

REDOZUZO_BEGIN_C

/// Runs `init` once per `once` object, however many threads call; the others wait for it. The caller owns the
/// object, set to PTHREAD_ONCE_INIT. Gives the result of pthread_once, 0 for success.
REDOZUZO_API int OneTimeInit(pthread_once_t* once, void (*init)(void));

REDOZUZO_END_C
