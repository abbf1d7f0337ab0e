// The process-wide debug log. It is silent until _DebugPrintInitialize is called.
//
// Two environment variables, named after the application id ("VQS" by default), have the last word:
//   <id>DEBUGLOG    the log file; "none", "nul", "null" or "/dev/null" switches the log off
//   <id>DEBUGLEVEL  the highest level logged: a number, or E (2), W (4), T (6), I (8) or S (10); 15 otherwise
//
// Every function may be called from any thread, reports no failure and leaves errno as it was.
#pragma once

#include <redozuzo/foundation/Api.h>

#include <stdarg.h>

REDOZUZO_BEGIN_C

/// Ends any running log and switches logging on; the file is opened by the first entry. A null argument keeps the
/// default: "VQS", "/tmp/server.debug.log" and "Debug Log". The texts must stay valid until _DebugPrintTerminate.
/// The variables' names use the first 53 characters of the id. A file name above 4095 characters is refused, and so
/// is a symbolic link in the file's place that belongs to neither root nor the user that the process runs as.
REDOZUZO_API void _DebugPrintInitialize(const char* appId, const char* logFile, const char* heading);

/// Closes the file, switches logging off and restores the defaults.
REDOZUZO_API void _DebugPrintTerminate(void);

/// Whether a message is wanted. Bits 0 to 3 of `code` are its level, bits 8 to 13 its category; the library's own
/// messages are of category 0.
REDOZUZO_API int _DebugPrintEnabled(int code);

/// Sets the highest level of the category in `code` and gives the previous one. Code -1 sets all and gives 0.
REDOZUZO_API int _DebugPrintSetMaxLevel(int code, int level);

/// Has no effect on the log: this platform has no debugger output.
REDOZUZO_API void _DebugPrintDisableDebuggerOutput(void);

/// Write one time-stamped entry of at most 1022 characters, whatever the level. The format supplies the line end.
REDOZUZO_API void _DebugPrint(const char* format, ...) REDOZUZO_PRINTF(1, 2);
REDOZUZO_API void _DebugPrintV(const char* format, va_list arguments) REDOZUZO_PRINTF(1, 0);

/// Writes one entry for every 16 bytes: offset, hexadecimal bytes and printable characters.
REDOZUZO_API void _DebugPrintHexDump(const void* data, int length);

REDOZUZO_END_C
