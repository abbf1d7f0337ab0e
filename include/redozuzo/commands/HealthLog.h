// Packing the health log's data files into one package file, in which each is preceded by a 116-byte header.
//
// A run begins with updatezarnversion, sets the two paths and the dates, offers every file of the blackbox partition
// to gendatlisting, and ends with createDKLLogFile_Q9. Its state is process-wide and not locked: one run at a time.
// A null text counts as empty, and nothing is stored through a null pointer. The functions that keep a text throw
// std::bad_alloc when memory runs out.
#pragma once

#include <redozuzo/foundation/Api.h>

#include <stdint.h>

REDOZUZO_BEGIN_C

/// Keeps the processor's firmware version, which decides the headers' signature. Empties the list of files.
REDOZUZO_API void updatezarnversion(float version);

/// The directory of the data files, and the package file.
REDOZUZO_API void setBBdatapath(const char* path);
REDOZUZO_API void setDKLFilepath(const char* path);

/// The period that the package covers.
REDOZUZO_API void updateMinDate(uint16_t year, uint8_t month, uint8_t day);
REDOZUZO_API void updateMaxDate(uint16_t year, uint8_t month, uint8_t day);

/// Set the default options, for the next call of gendatlisting only, to 0x80000020 or to 0.
REDOZUZO_API void updatenfileoptions(void);
REDOZUZO_API void createnfileoptions(void);

/// Lists a file named "*.bb", "*.zbb", "*.pkg" or "pkg_*", in any letter case, with the options of its kind. Any other
/// is listed, with the default options, only when the low byte of `flag` is not 0.
REDOZUZO_API void gendatlisting(const char* name, int flag, uint32_t size);

/// Append to the package, which is created when missing, and block until it is on the disk: every listed file, one
/// file, or one file behind the caller's own header. A header gets the file's true size where it says another.
///
/// They give 0, or 1 with the cause in the debug log when a file was left out: because its name has a ".." segment, it
/// or a directory of its name is a symbolic link, it is not a readable regular file, or writing failed. The other
/// files are packed all the same, and the package always ends with a whole entry. The data directory's own path may
/// lead through links.
REDOZUZO_API int createDKLLogFile_Q9(void);
REDOZUZO_API int packageAndCopy_Q9(const char* name, uint32_t options, uint32_t size);
REDOZUZO_API int appendHeaderAndFile(const void* header, const char* name);

/// For callers that put a header together themselves: its size, and the Adler-32 of its first 112 bytes (0 for null).
REDOZUZO_API unsigned getHeaderSize(void);
REDOZUZO_API uint32_t getPKGChksum(const void* header);

/// Store the fixed values of a header's fields. getPKGReserved zeroes 7 bytes.
REDOZUZO_API void getPKGSignature_Zarn1_5(uint32_t* signature);
REDOZUZO_API void getPKGSignature_Zarn2_0(uint32_t* signature);
REDOZUZO_API void getPKGVersion(uint16_t* version);
REDOZUZO_API void getPKGSource(uint16_t* source);
REDOZUZO_API void getPKGResField(uint32_t* field);
REDOZUZO_API void getPKGReserved(void* reserved);

/// Stores a file's size and gives 0; gives 1 when it cannot be examined or is too large for the field.
REDOZUZO_API int getPKGFileSize(uint32_t* size, const char* path);

/// Sets bit 0 and gives 1 for a compressed file, one named "*.zbb"; else gives 0.
REDOZUZO_API int getPKGOptions(uint32_t* options, const char* name);

/// 1 when the name ends with the extension, in any letter case; else 0.
REDOZUZO_API int checkFileExtension(const char* name, const char* extension);

/// The size of one of the partition's file configuration records, and the file name in one: at most 32 characters,
/// valid until the next call, and empty for an unused record.
REDOZUZO_API unsigned sizeofpellbbfilecfgrecord(void);
REDOZUZO_API const char* getbbfilecfgrecordname(const void* record);

REDOZUZO_END_C
