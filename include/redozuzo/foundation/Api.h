// What every public header needs to declare an export, in C and in C++.
#pragma once

#define REDOZUZO_API __attribute__((visibility("default")))

/// Has the compiler check the arguments from position `first` on against the printf format at position `at`.
#define REDOZUZO_PRINTF(at, first) __attribute__((format(printf, at, first)))

#ifdef __cplusplus
#define REDOZUZO_BEGIN_C extern "C" {
#define REDOZUZO_END_C }
#else
#define REDOZUZO_BEGIN_C
#define REDOZUZO_END_C
#endif
