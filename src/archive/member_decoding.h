// The one way a member's packed data is decoded: from the input layer to the
// output layer, by the work done ahead or the fast decoders where this build has
// them, else by the clear decoders. A decoder's failure becomes its message here.
#pragma once

#include <cstdint>

#include "decode/clear_stream.h"
#include "decode/decoder_io.h"

namespace kel {

// The ring the members of an archive share as their history.
extern RingByte g_ring[kRingSize];

// False: the clear decoders decode every member (checks, and tests).
extern bool g_fast_decoders;

// The catalog message of a decoder's failure: 101 for a damaged code, 103 for an
// archive that ends inside the member or a member whose code runs on past its
// packed bytes (damaged data either way).
int16_t decode_error_message(DecodeError error);

// Decodes the current member (the header read last, the input at its packed
// bytes) of the method (1 to 4) through write_output, and counts down the
// member's compressed_left by the packed bytes taken. A failure is a fatal message.
void decode_member(uint16_t method, int32_t original_size);

}  // namespace kel
