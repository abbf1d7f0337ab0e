// Requests that make the management processor present its own partitions to the host as USB media.
//
// Each builder fills a static packet of its own, of size_of_embeddedMediaRequest() bytes and with a fresh sequence
// number, for the caller to send with PellPacketExchange. The packet holds until that builder's next call. Nothing
// here blocks, and nothing is locked: one thread at a time.
#pragma once

#include <redozuzo/foundation/Api.h>

#include <stdint.h>

REDOZUZO_BEGIN_C

/// The partition that holds the health log.
REDOZUZO_API uint8_t* blackbox_media_mount(void);
REDOZUZO_API uint8_t* bb_media_unmount(void);

REDOZUZO_API uint8_t* brevant_media_mount(void);
REDOZUZO_API uint8_t* brevant_media_unmount(void);

REDOZUZO_API uint8_t* vid_media_mount(void);
REDOZUZO_API uint8_t* vid_media_unmount(void);

REDOZUZO_API uint8_t* tolmer_media_mount(void);
REDOZUZO_API uint8_t* tolmer_media_unmount(void);

REDOZUZO_API uint8_t* flat_media_mount(void);

/// An unmount that names no partition.
REDOZUZO_API uint8_t* media_unmount(void);

REDOZUZO_END_C
